/*
 * Assembles kvctl's command tree: the root with persistent flags bound to fields of Env, each
 * user-facing command built from Env, and finally the help, completion and hidden-completion
 * commands, which take the finished root. Also defines the status command, which asks the daemon
 * for its status through Env::request and prints it as JSON or as the formatted block.
 */
#include "cli/commands.h"
#include "cli/jsonout.h"
#include "cli/status.h"
#include "version/version.h"

namespace korvane::cli {

std::unique_ptr<Command> newRootCmd(Env& e) {
    auto root = std::make_unique<Command>();
    root->use = "kvctl";
    root->shortHelp = "Korvane VPN";
    root->longHelp =
        "Sign in, choose where to appear, and turn the VPN on and off.\n"
        "\n"
        "  kvctl login\n"
        "  kvctl connect DE\n"
        "  kvctl status\n"
        "  kvctl disconnect";
    root->version = version::String();
    // Persistent flags are registered on every command below the root by the parser, so all
    // commands share these Env fields.
    root->persistent = {
        {"json", 0, "print raw JSON instead of formatted output", false, &e.json},
        {"endpoint", 0, "control-plane endpoint to use instead of discovering one", true, &e.endpoint},
        {"token", 0, "control-plane token (tcp transport only)", true, &e.token},
        {"timeout", 0, "per-request timeout", true, &e.timeout},
    };
    // Built in place: a braced list would copy every command, help texts and all, on every run.
    for (Command (*build)(Env&) : {newStatusCmd, newConnectCmd, newDisconnectCmd, newLocationsCmd, newLoginCmd,
                                   newLogoutCmd, newSetCmd, newUpdateCmd, newAccountCmd, newWatchCmd, newDebugCmd}) {
        root->commands.push_back(build(e));
    }
    // The parser's own commands come last; they describe the finished tree, which no longer moves.
    Command help = newHelpCmd(*root, e.out.Writer());
    Command completion = newCompletionCmd(*root, e.out.Writer());
    Command complete = newCompleteCmd(*root, e.out.Writer());
    root->commands.push_back(std::move(completion));
    root->commands.push_back(std::move(help));
    root->commands.push_back(std::move(complete));
    return root;
}

Command newStatusCmd(Env& e) {
    Command c{.use = "status", .shortHelp = "Show whether the VPN is on"};
    c.run = [&e](const base::Context& ctx, const Args&) {
        // Errors from the request go straight back without printing anything.
        return showStatus(e, e.request(ctx, [](const ipc::Client& c, const base::Context& r) { return c.Status(r); }));
    };
    return c;
}

// Prints the raw record with --json, otherwise the formatted block. A failed result is returned as
// the error.
base::Error showStatus(const Env& e, const base::Result<ipc::Status>& st) {
    if (!st) return st.error();
    if (e.json) {
        printJSON(e.out.Writer(), *st);
    } else {
        printStatus(e.out, &*st);
    }
    return {};
}

}  // namespace korvane::cli
