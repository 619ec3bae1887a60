/*
 * Holds the command tree's lookups and a light pre-walk of the argument vector that needs no
 * CLI11. WalkArgs follows subcommand names and skips flag values, using the flags of each command
 * entered, to find the command path, the positional words and a value-taking flag left at the very
 * end. Parse uses that path to build only the parsers it needs.
 */
#include "cli/tree.h"

#include "base/gofmt.h"

namespace korvane::cli {

// The first word of use, e.g. "set [SETTING VALUE]" gives "set".
std::string Command::Name() const { return use.substr(0, use.find(' ')); }

// Searches direct children only, each child's name before its aliases, returning the first match
// in order.
const Command* Command::Find(std::string_view name) const {
    for (const Command& c : commands) {
        if (c.Name() == name) return &c;
        for (const std::string& a : c.aliases) {
            if (a == name) return &c;
        }
    }
    return nullptr;
}

std::string Invocation::CommandPath() const {
    std::string out;
    for (const Command* c : path) {
        if (!out.empty()) out += ' ';
        out += c->Name();
    }
    return out;
}

bool Flag::TakesValue() const { return !std::holds_alternative<bool*>(value); }

// Indices follow the variant's order. A bool flag has no type name.
std::string_view Flag::TypeName() const {
    switch (value.index()) {
        case 1: return "string";
        case 2: return "duration";
        case 3: return "strings";
        default: return "";
    }
}

std::string Flag::DefaultText() const {
    if (auto* s = std::get_if<std::string*>(&value)) return **s;
    if (auto* d = std::get_if<std::chrono::nanoseconds*>(&value)) {
        // A zero duration shows no default.
        return **d == std::chrono::nanoseconds(0) ? "" : base::FormatDuration(**d);
    }
    return "";
}

Walk WalkArgs(const Command& root, const Args& argv) {
    Walk w;
    w.path.push_back(&root);
    std::vector<const Flag*> flags;
    // Entering a command adds its persistent and own flags, so flags of every command on the path
    // are recognised.
    auto enter = [&](const Command& c) {
        for (const Flag& f : c.persistent) flags.push_back(&f);
        for (const Flag& f : c.flags) flags.push_back(&f);
    };
    enter(root);
    bool flagsEnded = false;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& word = argv[i];
        if (flagsEnded) {
            w.args.push_back(word);
            continue;
        }
        if (word == "--") {
            flagsEnded = true;
            continue;
        }
        if (word.size() > 1 && word[0] == '-') {
            // --name=value carries its own value, so the next word is not skipped.
            if (word.find('=') != std::string::npos) continue;  // --name=value
            bool isLong = word[1] == '-';
            for (const Flag* f : flags) {
                // A short word must be exactly two characters, so combined forms like "-ab" match
                // no flag and take no value.
                bool named = isLong ? word.substr(2) == f->name : (word.size() == 2 && word[1] == f->shorthand);
                if (!named || !f->TakesValue()) continue;
                // A value-taking flag as the last word is recorded, and the skip past the end
                // leaves the loop.
                if (i + 1 == argv.size()) w.wantsValue = f;  // its value is still to come
                ++i;
                break;
            }
            continue;
        }
        // Subcommands are looked up only before the first positional word, so a later word that
        // names a command stays an argument.
        const Command* sub = w.args.empty() ? w.path.back()->Find(word) : nullptr;
        if (sub) {
            w.path.push_back(sub);
            enter(*sub);
        } else {
            w.args.push_back(word);
        }
    }
    return w;
}

}  // namespace korvane::cli
