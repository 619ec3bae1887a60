/*
 * Works out completion candidates from the command tree. Complete replays every word but the last
 * through WalkArgs to find the command reached, then gathers flags, subcommands or that command's
 * own values, and keeps those that begin with the last word. The hidden __complete command prints
 * the result one candidate per line, the value and then a tab and its description, for the shell
 * scripts to read.
 */
#include "cli/complete.h"

#include "base/ascii.h"
#include "cli/commands.h"

namespace korvane::cli {

namespace {

// The implicit help and version flags, offered beside the tree's own flags; neither binds a
// variable.
const Flag kHelp{"help", 'h', "help for this command", false, static_cast<bool*>(nullptr)};
const Flag kVersion{"version", 'v', "print the version", false, static_cast<bool*>(nullptr)};

}  // namespace

std::vector<const Flag*> visibleFlags(std::span<const Command* const> path) {
    std::vector<const Flag*> out;
    for (const Command* c : path) {
        for (const Flag& f : c->persistent) {
            if (!f.hidden) out.push_back(&f);
        }
    }
    // Only the last command's own flags apply here; path must not be empty, since back() is read.
    for (const Flag& f : path.back()->flags) {
        if (!f.hidden) out.push_back(&f);
    }
    out.push_back(&kHelp);
    if (!path.back()->version.empty()) out.push_back(&kVersion);
    return out;
}

std::vector<Candidate> commandCandidates(const Command& c) {
    std::vector<Candidate> out;
    for (const Command& sub : c.commands) {
        if (!sub.hidden) out.push_back({sub.Name(), sub.shortHelp});
    }
    return out;
}

std::vector<Candidate> Complete(const base::Context& ctx, const Command& root, const Args& words) {
    std::string_view word = words.empty() ? std::string_view() : std::string_view(words.back());
    // With no words at all, the word being completed is empty and the walk starts from the root
    // with nothing consumed.
    Walk w = WalkArgs(root, words.empty() ? Args{} : Args(words.begin(), words.end() - 1));
    const Command& leaf = *w.path.back();
    std::vector<Candidate> all;
    // After a flag that expects a value, or under a command that takes its words raw (as
    // __complete does), nothing is offered.
    if (w.wantsValue || leaf.rawArgs) {
        // No value of a flag is known in advance.
    } else if (word.starts_with("-")) {
        for (const Flag* f : visibleFlags(w.path)) all.push_back({"--" + f->name, f->help});
    } else {
        // Subcommands are offered only before the first positional argument. Values are offered
        // only while another argument fits: connect has maxArgs 1, so after "DE" it offers nothing
        // more. A negative maxArgs means no limit.
        if (w.args.empty()) all = commandCandidates(leaf);
        bool room = leaf.maxArgs < 0 || static_cast<int>(w.args.size()) < leaf.maxArgs;
        if (leaf.complete && room) {
            for (Candidate& c : leaf.complete(ctx, w.args)) all.push_back(std::move(c));
        }
    }
    std::vector<Candidate> out;
    for (Candidate& c : all) {
        // An empty word keeps every candidate.
        if (base::HasPrefixFold(c.value, word)) out.push_back(std::move(c));
    }
    return out;
}

Command newCompleteCmd(const Command& root, ui::Stream& out) {
    Command c{.use = "__complete [WORD...]",
              .shortHelp = "Print what may complete the last word (used by the completion scripts)",
              .hidden = true,
              .maxArgs = -1,
              .rawArgs = true};
    c.run = [&root, &out](const base::Context& ctx, const Args& words) -> base::Error {
        std::string lines;
        for (const Candidate& cand : Complete(ctx, root, words)) {
            lines += cand.value;
            if (!cand.about.empty()) lines += "\t" + cand.about;
            lines += "\n";
        }
        out.Write(lines);
        return {};
    };
    return c;
}

}  // namespace korvane::cli
