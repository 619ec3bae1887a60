/*
 * Turns an argument vector into an Invocation by building a CLI11 App tree that mirrors only the
 * command path WalkArgs finds, parsing with it, then walking the chosen Apps to collect the path,
 * help requests, positionals and leftover words. Most flag values are written by CLI11 straight
 * into the variables the Flags point at. Durations are captured as text and converted after a
 * successful parse. Leftovers are allowed through CLI11 and checked here, so every error uses the
 * wording listed in parse.h. A command marked rawArgs bypasses all of this.
 */
#include "cli/parse.h"

#include "base/duration.h"
#include "base/gofmt.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <map>
#include <memory>
#include <span>

namespace korvane::cli {

namespace {

// The CLI11 side of one parse: an App per command, and storage for values that need converting afterwards.
struct Parser {
    CLI::App root;
    // Maps each built App back to its Command, for the walk after parsing.
    std::map<const CLI::App*, const Command*> commands;
    // Owns one help bool per App. unique_ptr keeps each address fixed for CLI11 while the vector
    // grows.
    std::vector<std::unique_ptr<bool>> helpFlags;
    std::map<const CLI::App*, bool*> help;
    // Holds a duration flag's raw word until it is converted. target is written only when the
    // option was given.
    struct PendingDuration {
        std::string text;
        std::chrono::nanoseconds* target;
        std::string name;
        CLI::Option* option;
    };
    std::vector<std::unique_ptr<PendingDuration>> durations;
    std::map<const CLI::App*, Args*> positional;
    // Owns the positional storage of each App, for the same address-stability reason as helpFlags.
    std::vector<std::unique_ptr<Args>> positionalStore;
    bool version = false;

    void addFlag(CLI::App& app, const Flag& f) {
        // For example, shorthand 't' and name "timeout" give "-t,--timeout". A shorthand of 0
        // gives only the long form.
        std::string names = f.shorthand ? fmt::format("-{},--{}", f.shorthand, f.name) : "--" + f.name;
        CLI::Option* opt = nullptr;
        if (auto* b = std::get_if<bool*>(&f.value)) {
            opt = app.add_flag(names, **b);
        } else if (auto* s = std::get_if<std::string*>(&f.value)) {
            opt = app.add_option(names, **s);
        } else if (auto* d = std::get_if<std::chrono::nanoseconds*>(&f.value)) {
            auto p = std::make_unique<PendingDuration>(PendingDuration{"", *d, f.name, nullptr});
            p->option = app.add_option(names, p->text);
            opt = p->option;
            durations.push_back(std::move(p));
        } else if (auto* l = std::get_if<std::vector<std::string>*>(&f.value)) {
            // Lists split on commas and keep every occurrence, so this branch returns before the
            // take-last policy is applied.
            app.add_option(names, **l)->delimiter(',')->allow_extra_args(false);
            return;
        }
        // When a scalar flag is repeated, the last value wins.
        opt->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }

    // Builds the parser for `cmd` and, below it, only for the commands `path` names: building CLI11's
    // whole tree took longer than anything else a short command does.
    void build(CLI::App& app, const Command& cmd, std::vector<const Flag*> inherited,
               std::span<const Command* const> path) {
        commands[&app] = &cmd;
        // CLI11's built-in help is removed so that -h only sets a per-App bool, which Parse turns
        // into inv.help after the whole line is read.
        app.set_help_flag();
        // Unknown flags and extra words go to remaining() instead of throwing, and are reported
        // later as "unknown flag".
        app.allow_extras();
        // inherited is a copy, so persistent flags added here reach this command and those below
        // it, but never its siblings. Each App registers them anew.
        for (const Flag& f : cmd.persistent) inherited.push_back(&f);
        for (const Flag* f : inherited) addFlag(app, *f);
        for (const Flag& f : cmd.flags) addFlag(app, f);
        helpFlags.push_back(std::make_unique<bool>(false));
        help[&app] = helpFlags.back().get();
        app.add_flag("-h,--help", *helpFlags.back());
        // Only a command with a version string (the root) gets -v.
        if (!cmd.version.empty()) app.add_flag("-v,--version", version);
        // A non-zero maxArgs, negative included, adds a positional sink. 0 means words left over
        // become extras.
        if (cmd.maxArgs != 0) {
            positionalStore.push_back(std::make_unique<Args>());
            positional[&app] = positionalStore.back().get();
            app.add_option("args", *positionalStore.back());
        }
        if (!cmd.commands.empty()) {
            // At most one subcommand per level: a later word that names a sibling command is an argument.
            app.require_subcommand(0, 1);
        }
        if (!path.empty()) {
            const Command& sub = *path.front();
            // Only the next command on the path is added, so at most one subcommand exists per
            // level.
            CLI::App* s = app.add_subcommand(sub.Name());
            for (const std::string& a : sub.aliases) s->alias(a);
            build(*s, sub, inherited, path.subspan(1));
        }
    }
};

std::string flagName(std::string_view what) {
    // CLI11 names an option by its longest name, "--endpoint", in its messages.
    return std::string(what.substr(0, what.find(':')));
}

base::Error unknownCommand(const std::string& word, const std::string& path) {
    return base::Errorf("unknown command {} for {}\nRun '{} --help' for usage.", base::Quote(word),
                        base::Quote(path), path);
}

}  // namespace

base::Result<Invocation> Parse(const Command& rootCmd, const Args& argv) {
    if (!argv.empty()) {
        // A rawArgs command gets every word after its name untouched, flags included, with no flag
        // parsing at all.
        if (const Command* raw = rootCmd.Find(argv[0]); raw && raw->rawArgs) {
            return Invocation{.path = {&rootCmd, raw}, .args = Args(argv.begin() + 1, argv.end())};
        }
    }
    Parser p;
    const Walk walk = WalkArgs(rootCmd, argv);
    // The root itself is p.root, so the path given to build starts at its first subcommand.
    p.build(p.root, rootCmd, {}, std::span(walk.path).subspan(1));
    // CLI11's vector overload of parse consumes arguments from the back, so the words are passed
    // reversed to keep their order.
    std::vector<std::string> reversed(argv.rbegin(), argv.rend());
    try {
        p.root.parse(reversed);
    } catch (const CLI::ArgumentMismatch& e) {
        return base::Errorf("flag needs an argument: {}", flagName(e.what()));
    } catch (const CLI::ConversionError& e) {
        // "Could not convert: --fastest = maybe"
        std::string_view what = e.what();
        auto colon = what.find(": ");
        auto eq = what.find(" = ");
        // For "Could not convert: --fastest = maybe", name is "--fastest" and the value is
        // "maybe".
        if (colon != std::string_view::npos && eq != std::string_view::npos && eq > colon) {
            std::string_view name = what.substr(colon + 2, eq - colon - 2);
            return base::Errorf("invalid argument {} for {} flag: want true or false",
                                base::Quote(what.substr(eq + 3)), base::Quote(name));
        }
        return base::New(std::string(what));
    } catch (const CLI::ParseError& e) {
        return base::New(e.what());
    }

    Invocation inv;
    Args extras;
    // Follows the single chosen subcommand at each level until one has none.
    for (const CLI::App* app = &p.root; app;) {
        const Command* cmd = p.commands.at(app);
        inv.path.push_back(cmd);
        if (*p.help.at(app)) inv.help = true;
        if (auto it = p.positional.find(app); it != p.positional.end()) {
            inv.args.insert(inv.args.end(), it->second->begin(), it->second->end());
        }
        // Only this App's own leftovers. Nested ones are gathered when the loop reaches that App.
        for (const std::string& r : app->remaining(false)) extras.push_back(r);
        auto subs = app->get_subcommands();
        app = subs.empty() ? nullptr : subs.front();
    }
    inv.version = p.version;

    for (const std::string& r : extras) {
        if (r == "--") continue;
        if (r.size() > 1 && r[0] == '-') {
            // For example "--x=1" gives "unknown flag: --x", and "-xy" gives "unknown shorthand
            // flag: 'x' in -xy".
            if (r[1] == '-') return base::Errorf("unknown flag: {}", r.substr(0, r.find('=')));
            return base::Errorf("unknown shorthand flag: '{}' in {}", r[1], r);
        }
        inv.args.push_back(r);
    }
    for (auto& d : p.durations) {
        // Flags that were not given are skipped, so their variables keep their defaults.
        if (d->option->count() == 0) continue;
        auto parsed = base::ParseDuration(d->text);
        if (!parsed) {
            return base::Errorf("invalid argument {} for {} flag: {}", base::Quote(d->text),
                                base::Quote("--" + d->name), parsed.error());
        }
        *d->target = *parsed;
    }
    // Help and version requests skip the argument checks, so "kvctl bogus --help" still shows
    // help.
    if (inv.help || inv.version) return inv;

    const Command& leaf = inv.Leaf();
    if (!inv.args.empty()) {
        // Leftover words under a command that has subcommands or takes no arguments are reported
        // as an unknown command named by the first word.
        if (!leaf.commands.empty() || leaf.maxArgs == 0) return unknownCommand(inv.args[0], inv.CommandPath());
        // A negative maxArgs means no upper limit.
        if (leaf.maxArgs > 0 && static_cast<int>(inv.args.size()) > leaf.maxArgs) {
            return base::Errorf("accepts at most {} arg(s), received {}", leaf.maxArgs, inv.args.size());
        }
    }
    return inv;
}

}  // namespace korvane::cli
