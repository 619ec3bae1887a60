/*
 * Builds the help command, whose completion and action both walk the tree from root through Find
 * by the given names. Both lambdas capture root and out by reference, so these must outlive the
 * returned command.
 */
#include "cli/commands.h"
#include "cli/complete.h"
#include "cli/usage.h"

namespace korvane::cli {

Command newHelpCmd(const Command& root, ui::Stream& out) {
    Command c{.use = "help [command]",
              .shortHelp = "Help about any command",
              .longHelp = "Help provides help for any command in the application.\n"
                          "Simply type kvctl help [path to command] for full details.",
              .maxArgs = -1};
    // Completion offers the subcommands of the command the names lead to; any unknown name on the
    // way yields no candidates.
    c.complete = [&root](const base::Context&, const Args& args) {
        const Command* at = &root;
        for (const std::string& name : args) {
            if (!(at = at->Find(name))) return std::vector<Candidate>{};
        }
        return commandCandidates(*at);
    };
    c.run = [&root, &out](const base::Context&, const Args& args) -> base::Error {
        Invocation inv;
        inv.path.push_back(&root);
        for (const std::string& name : args) {
            const Command* next = inv.path.back()->Find(name);
            // An unknown topic prints a notice followed by the root's help, and still returns no
            // error.
            if (!next) {
                Invocation top;
                top.path.push_back(&root);
                out.Write("Unknown help topic [`" + name + "`]\n" + Help(top));
                return {};
            }
            inv.path.push_back(next);
        }
        out.Write(Help(inv));
        return {};
    };
    return c;
}

}  // namespace korvane::cli
