/*
 * Runs one command line end to end. run builds the command tree and parses argv. It then prints
 * the version or help when asked, or when the chosen command has no action, and otherwise calls
 * that command's run. Execute flushes standard output and turns the returned error into an exit
 * status, with printFailure writing the friendly wording of the error to err.
 */
#include "cli/execute.h"

#include "cli/commands.h"
#include "cli/friendly.h"
#include "cli/parse.h"
#include "cli/usage.h"
#include "ipc/endpoint.h"
#include "ipc/errors.h"
#include "version/version.h"

namespace korvane::cli {

namespace {

void printFailure(ui::Stream& err, const base::Error& e) {
    ui::Printer p = ui::New(err);
    std::string text = friendly(e);
    p.Blank();
    size_t start = 0;
    // The first line of the friendly text gets the failure glyph and each later line is dimmed.
    // For example, "Korvane isn't running.\nStart it with: x" prints a Fail result line, then a
    // dim hint line.
    for (bool first = true;; first = false) {
        size_t nl = text.find('\n', start);
        // When no newline is left, a count of npos makes substr take the rest of the text.
        std::string_view line = std::string_view(text).substr(start, nl == std::string::npos ? nl : nl - start);
        if (first) {
            p.Result(ui::Symbol::Fail, line);
        } else {
            p.Line(p.Dim(line));
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    p.Blank();
}

base::Error run(const base::Context& ctx, const Args& argv, Env& env, ui::Stream& out) {
    std::unique_ptr<Command> root = newRootCmd(env);
    auto inv = Parse(*root, argv);
    if (!inv) return inv.error();
    // The version is printed only when the parsed path holds a single command, so --version after
    // a subcommand goes on to that command.
    if (inv->version && inv->path.size() == 1) {
        out.Write(version::Long("kvctl") + "\n");
        return {};
    }
    const Command& leaf = inv->Leaf();
    if (inv->help || !leaf.run) {
        out.Write(Help(*inv));
        return {};
    }
    return leaf.run(ctx, inv->args);
}

}  // namespace

int Execute(const base::Context& ctx, const Args& argv, ui::Stream& out, ui::Stream& err) {
    Env env(ui::New(out));
    base::Error e = run(ctx, argv, env, out);
    out.Flush();
    if (!e) return 0;
    // An interrupt ends the command quietly, whatever error the interrupted call came back with.
    if (ctx.Done() || base::Is(e, base::Canceled)) return 0;
    printFailure(err, e);
    // An unreachable service is told apart with status 2; every other shown failure gives 1.
    return base::Is(e, ipc::ErrUnreachable) ? 2 : 1;
}

int Execute(const base::Context& ctx, const Args& argv) { return Execute(ctx, argv, ui::Stdout(), ui::Stderr()); }

}  // namespace korvane::cli
