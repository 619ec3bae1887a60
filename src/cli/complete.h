// Shell completion worked out by kvctl itself: the scripts that `kvctl completion SHELL` prints hand the
// words typed so far to the hidden `__complete` command and offer what it prints, so every shell completes
// the same commands, flags and values, including values only the service knows.
#pragma once

#include "base/context.h"
#include "cli/tree.h"

#include <chrono>
#include <span>
#include <vector>

namespace korvane::cli {

// How long completion waits for the service before it falls back to what it knows without it.
inline constexpr std::chrono::seconds kCompletionWait{1};

// What may stand in place of the last of `words` (the words after the program's name; the last one is the
// word being completed, empty when a new word is begun): flags when it starts with "-", otherwise the
// visible subcommands and the values the command's `complete` offers. Only those that begin with the word
// are kept, ignoring the case of ASCII letters.
std::vector<Candidate> Complete(const base::Context& ctx, const Command& root, const Args& words);

// The visible subcommands of `c`, with their short help.
std::vector<Candidate> commandCandidates(const Command& c);

// The flags a user may give at the end of `path` (the root first): the persistent flags of the commands on
// it, the last command's own flags, and help (and version on the root). Hidden flags are left out.
std::vector<const Flag*> visibleFlags(std::span<const Command* const> path);

}  // namespace korvane::cli
