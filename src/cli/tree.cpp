#include "cli/tree.h"

#include "base/gofmt.h"
#include "cli/goduration.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <map>
#include <memory>
#include <span>

namespace korvane::cli {

std::string Command::Name() const { return use.substr(0, use.find(' ')); }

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
        return **d == std::chrono::nanoseconds(0) ? "" : base::FormatDuration(**d);
    }
    return "";
}

Walk WalkArgs(const Command& root, const Args& argv) {
    Walk w;
    w.path.push_back(&root);
    std::vector<const Flag*> flags;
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
            if (word.find('=') != std::string::npos) continue;  // --name=value
            bool isLong = word[1] == '-';
            for (const Flag* f : flags) {
                bool named = isLong ? word.substr(2) == f->name : (word.size() == 2 && word[1] == f->shorthand);
                if (!named || !f->TakesValue()) continue;
                if (i + 1 == argv.size()) w.wantsValue = f;  // its value is still to come
                ++i;
                break;
            }
            continue;
        }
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

namespace {

// The CLI11 side of one parse: an App per command, and storage for values that need converting afterwards.
struct Parser {
    CLI::App root;
    std::map<const CLI::App*, const Command*> commands;
    std::vector<std::unique_ptr<bool>> helpFlags;
    std::map<const CLI::App*, bool*> help;
    struct PendingDuration {
        std::string text;
        std::chrono::nanoseconds* target;
        std::string name;
        CLI::Option* option;
    };
    std::vector<std::unique_ptr<PendingDuration>> durations;
    std::map<const CLI::App*, Args*> positional;
    std::vector<std::unique_ptr<Args>> positionalStore;
    bool version = false;

    void addFlag(CLI::App& app, const Flag& f) {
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
            app.add_option(names, **l)->delimiter(',')->allow_extra_args(false);
            return;
        }
        opt->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }

    // Builds the parser for `cmd` and, below it, only for the commands `path` names: building CLI11's
    // whole tree took longer than anything else a short command does.
    void build(CLI::App& app, const Command& cmd, std::vector<const Flag*> inherited,
               std::span<const Command* const> path) {
        commands[&app] = &cmd;
        app.set_help_flag();
        app.allow_extras();
        for (const Flag& f : cmd.persistent) inherited.push_back(&f);
        for (const Flag* f : inherited) addFlag(app, *f);
        for (const Flag& f : cmd.flags) addFlag(app, f);
        helpFlags.push_back(std::make_unique<bool>(false));
        help[&app] = helpFlags.back().get();
        app.add_flag("-h,--help", *helpFlags.back());
        if (!cmd.version.empty()) app.add_flag("-v,--version", version);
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
        if (const Command* raw = rootCmd.Find(argv[0]); raw && raw->rawArgs) {
            return Invocation{.path = {&rootCmd, raw}, .args = Args(argv.begin() + 1, argv.end())};
        }
    }
    Parser p;
    const Walk walk = WalkArgs(rootCmd, argv);
    p.build(p.root, rootCmd, {}, std::span(walk.path).subspan(1));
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
    for (const CLI::App* app = &p.root; app;) {
        const Command* cmd = p.commands.at(app);
        inv.path.push_back(cmd);
        if (*p.help.at(app)) inv.help = true;
        if (auto it = p.positional.find(app); it != p.positional.end()) {
            inv.args.insert(inv.args.end(), it->second->begin(), it->second->end());
        }
        for (const std::string& r : app->remaining(false)) extras.push_back(r);
        auto subs = app->get_subcommands();
        app = subs.empty() ? nullptr : subs.front();
    }
    inv.version = p.version;

    for (const std::string& r : extras) {
        if (r == "--") continue;
        if (r.size() > 1 && r[0] == '-') {
            if (r[1] == '-') return base::Errorf("unknown flag: {}", r.substr(0, r.find('=')));
            return base::Errorf("unknown shorthand flag: '{}' in {}", r[1], r);
        }
        inv.args.push_back(r);
    }
    for (auto& d : p.durations) {
        if (d->option->count() == 0) continue;
        auto parsed = ParseDuration(d->text);
        if (!parsed) {
            return base::Errorf("invalid argument {} for {} flag: {}", base::Quote(d->text),
                                base::Quote("--" + d->name), parsed.error());
        }
        *d->target = *parsed;
    }
    if (inv.help || inv.version) return inv;

    const Command& leaf = inv.Leaf();
    if (!inv.args.empty()) {
        if (!leaf.commands.empty() || leaf.maxArgs == 0) return unknownCommand(inv.args[0], inv.CommandPath());
        if (leaf.maxArgs > 0 && static_cast<int>(inv.args.size()) > leaf.maxArgs) {
            return base::Errorf("accepts at most {} arg(s), received {}", leaf.maxArgs, inv.args.size());
        }
    }
    return inv;
}

}  // namespace korvane::cli
