// The command tree of kvctl: commands with their use lines, aliases, help texts, flags and argument rules.
// Parsing (parse.h), help (usage.h), shell completion and the manual page are all made from this one tree.
#pragma once

#include "base/context.h"
#include "base/error.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane::cli {

using Args = std::vector<std::string>;

struct Flag {
    std::string name;    // long name, without the dashes
    char shorthand = 0;  // one-letter form, or 0
    std::string help;
    bool hidden = false;
    // Where the value goes: a switch, a text, a duration ("30s") or a list (repeated or comma-separated).
    std::variant<bool*, std::string*, std::chrono::nanoseconds*, std::vector<std::string>*> value;

    // Whether the flag is followed by a value (every flag but a switch).
    bool TakesValue() const;
    // The flag's value type as help shows it ("", "string", "duration", "strings").
    std::string_view TypeName() const;
    // The current value as help shows a default, or "" for a zero value.
    std::string DefaultText() const;
};

// One offer of shell completion: the word, and what it means (shown by the shells that show descriptions).
struct Candidate {
    std::string value;
    std::string about{};

    bool operator==(const Candidate&) const = default;
};

struct Command {
    std::string use{};  // "connect [COUNTRY]": the name, then what the arguments are
    std::vector<std::string> aliases{};
    std::string shortHelp{}, longHelp{};
    bool hidden = false;
    int maxArgs = 0;                  // how many arguments are accepted; -1 for any number
    std::vector<Flag> flags{};        // this command's own flags
    std::vector<Flag> persistent{};   // flags of this command and every command below it
    std::vector<Command> commands{};  // subcommands, in the order help lists them
    std::string version{};            // the text --version prints (root only); empty for none
    std::function<base::Error(const base::Context&, const Args&)> run{};  // null: the command shows its help
    // The values the next argument may take, given the arguments before it (shell completion); null: none.
    std::function<std::vector<Candidate>(const base::Context&, const Args&)> complete{};
    // Every word after the command is an argument, flags included: nothing is parsed.
    bool rawArgs = false;

    // The first word of the use line.
    std::string Name() const;
    const Command* Find(std::string_view nameOrAlias) const;
};

// The result of parsing a command line against the tree.
struct Invocation {
    std::vector<const Command*> path;  // the root, then every subcommand named
    Args args;
    bool help = false;     // -h or --help was given
    bool version = false;  // --version or -v was given on the root

    const Command& Leaf() const { return *path.back(); }
    // "kvctl debug probe"
    std::string CommandPath() const;
};

// Where the words of a command line lead, read as Parse reads them: at each level the first word that is
// neither a flag nor a flag's value and names a subcommand there selects it; every other such word, and
// every word after "--", is an argument.
struct Walk {
    std::vector<const Command*> path;  // the root, then every subcommand named
    Args args;
    const Flag* wantsValue = nullptr;  // the last word is this flag, which still wants its value
};
Walk WalkArgs(const Command& root, const Args& argv);

}  // namespace korvane::cli
