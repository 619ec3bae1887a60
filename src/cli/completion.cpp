#include "cli/completion.h"

#include "cli/commands.h"

#include <fmt/format.h>

#include <functional>

namespace korvane::cli {

namespace {

// The visible tree flattened: one node per command path, with what can follow it.
struct Node {
    std::string path;                  // "kvctl connect"
    std::vector<std::string> names;    // name and aliases
    std::string shortHelp;
    std::vector<const Flag*> flags;    // own and inherited, help and version included
    std::vector<const Command*> subs;  // visible subcommands
    std::vector<std::vector<std::string>> chain;  // names and aliases of each command below the root
};

const Flag kHelp{"help", 'h', "help for this command", false, static_cast<bool*>(nullptr)};
const Flag kVersion{"version", 'v', "print the version", false, static_cast<bool*>(nullptr)};

void flatten(const Command& c, const std::string& parent, std::vector<const Flag*> inherited, std::vector<Node>& out,
             std::vector<std::vector<std::string>> chain = {}) {
    Node n;
    n.path = parent.empty() ? c.Name() : parent + " " + c.Name();
    n.names.push_back(c.Name());
    n.names.insert(n.names.end(), c.aliases.begin(), c.aliases.end());
    n.shortHelp = c.shortHelp;
    if (!parent.empty()) chain.push_back(n.names);
    n.chain = chain;
    for (const Flag& f : c.persistent) {
        if (!f.hidden) inherited.push_back(&f);
    }
    n.flags = inherited;
    for (const Flag& f : c.flags) {
        if (!f.hidden) n.flags.push_back(&f);
    }
    n.flags.push_back(&kHelp);
    if (!c.version.empty()) n.flags.push_back(&kVersion);
    for (const Command& s : c.commands) {
        if (!s.hidden) n.subs.push_back(&s);
    }
    out.push_back(n);
    for (const Command* s : n.subs) flatten(*s, n.path, inherited, out, chain);
}

std::vector<Node> nodes(const Command& root) {
    std::vector<Node> out;
    flatten(root, "", {}, out);
    return out;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    for (size_t i = 0; (i = s.find(from, i)) != std::string::npos; i += to.size()) s.replace(i, from.size(), to);
    return s;
}

std::string parentOf(const std::string& path) { return path.substr(0, path.rfind(' ')); }

// One line per way of naming a command after its parent: line(words as typed, the command's path).
std::string perName(const std::vector<Node>& all, const std::function<std::string(std::string, const std::string&)>& line) {
    std::string out;
    for (size_t i = 1; i < all.size(); ++i) {
        for (const std::string& name : all[i].names) out += line(parentOf(all[i].path) + " " + name, all[i].path);
    }
    return out;
}

}  // namespace

std::string BashCompletion(const Command& root) {
    auto all = nodes(root);
    std::string words;
    std::string moves = perName(all, [](const std::string& typed, const std::string& path) {
        return fmt::format("            \"{}\") cmdpath=\"{}\" ;;\n", typed, path);
    });
    for (const Node& n : all) {
        std::string list;
        for (const Command* s : n.subs) list += s->Name() + " ";
        for (const Flag* f : n.flags) list += "--" + f->name + " ";
        words += fmt::format("        \"{}\") words=\"{}\" ;;\n", n.path, list.substr(0, list.size() - 1));
    }
    return fmt::format(
        "# bash completion for {0}\n"
        "_{0}() {{\n"
        "    local cur=${{COMP_WORDS[COMP_CWORD]}} cmdpath={0} words=\"\" i w\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        w=${{COMP_WORDS[i]}}\n"
        "        [[ $w == -* ]] && continue\n"
        "        case \"$cmdpath $w\" in\n"
        "{1}"
        "        esac\n"
        "    done\n"
        "    case \"$cmdpath\" in\n"
        "{2}"
        "    esac\n"
        "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
        "}}\n"
        "complete -F _{0} {0}\n",
        root.Name(), moves, words);
}

std::string ZshCompletion(const Command& root) {
    auto all = nodes(root);
    auto q = [](std::string_view s) { return "'" + replaceAll(std::string(s), "'", "'\\''") + "'"; };
    auto qd = [](std::string_view name, std::string_view help) {
        return "'" + replaceAll(std::string(name), ":", "\\:") + ":" + replaceAll(std::string(help), "'", "'\\''") + "'";
    };
    std::string lists;
    std::string moves = perName(all, [&](const std::string& typed, const std::string& path) {
        return fmt::format("            {}) cmdpath={} ;;\n", q(typed), q(path));
    });
    for (const Node& n : all) {
        std::string cmds, flags;
        for (const Command* s : n.subs) cmds += " " + qd(s->Name(), s->shortHelp);
        for (const Flag* f : n.flags) flags += " " + qd("--" + f->name, f->help);
        lists += fmt::format("        {}) cmds=({}); flags=({}) ;;\n", q(n.path), cmds, flags);
    }
    return fmt::format(
        "#compdef {0}\n"
        "# zsh completion for {0}\n"
        "_{0}() {{\n"
        "    local cmdpath={0} w\n"
        "    local -a cmds flags\n"
        "    for w in ${{words[2,CURRENT-1]}}; do\n"
        "        [[ $w == -* ]] && continue\n"
        "        case \"$cmdpath $w\" in\n"
        "{1}"
        "        esac\n"
        "    done\n"
        "    case \"$cmdpath\" in\n"
        "{2}"
        "    esac\n"
        "    if [[ $PREFIX == -* ]]; then\n"
        "        _describe -t options 'flag' flags\n"
        "    else\n"
        "        _describe -t commands 'command' cmds\n"
        "    fi\n"
        "}}\n"
        "compdef _{0} {0}\n",
        root.Name(), moves, lists);
}

std::string FishCompletion(const Command& root) {
    auto all = nodes(root);
    auto q = [](std::string_view s) { return "'" + replaceAll(replaceAll(std::string(s), "\\", "\\\\"), "'", "\\'") + "'"; };
    std::string out = fmt::format("# fish completion for {0}\ncomplete -c {0} -f\n", root.Name());
    for (const Node& n : all) {
        // The condition that the command line is at this node: its words seen, none of its children's.
        std::string cond = n.chain.empty() ? "__fish_use_subcommand" : "";
        for (const auto& names : n.chain) {
            if (!cond.empty()) cond += "; and ";
            cond += "__fish_seen_subcommand_from";
            for (const std::string& name : names) cond += " " + name;
        }
        if (!n.chain.empty() && !n.subs.empty()) {
            cond += "; and not __fish_seen_subcommand_from";
            for (const Command* s : n.subs) {
                cond += " " + s->Name();
                for (const std::string& a : s->aliases) cond += " " + a;
            }
        }
        for (const Command* s : n.subs) {
            out += fmt::format("complete -c {} -n {} -a {} -d {}\n", root.Name(), q(cond), s->Name(), q(s->shortHelp));
        }
        for (const Flag* f : n.flags) {
            std::string line = fmt::format("complete -c {} -n {}", root.Name(), q(cond));
            if (f->shorthand) line += fmt::format(" -s {}", f->shorthand);
            line += fmt::format(" -l {}", f->name);
            if (f->TakesValue()) line += " -r";
            out += line + fmt::format(" -d {}\n", q(f->help));
        }
    }
    return out;
}

std::string PowerShellCompletion(const Command& root) {
    auto all = nodes(root);
    auto q = [](std::string_view s) { return "'" + replaceAll(std::string(s), "'", "''") + "'"; };
    std::string items;
    std::string moves = perName(all, [&](const std::string& typed, const std::string& path) {
        return fmt::format("            {} {{ $path = {} }}\n", q(typed), q(path));
    });
    for (const Node& n : all) {
        std::string list;
        for (const Command* s : n.subs) list += " " + q(s->Name() + "|" + s->shortHelp) + ",";
        for (const Flag* f : n.flags) list += " " + q("--" + f->name + "|" + f->help) + ",";
        if (!list.empty()) list.pop_back();
        items += fmt::format("        {} {{ @({}) }}\n", q(n.path), list);
    }
    return fmt::format(
        "# PowerShell completion for {0}\n"
        "Register-ArgumentCompleter -Native -CommandName '{0}' -ScriptBlock {{\n"
        "    param($wordToComplete, $commandAst, $cursorPosition)\n"
        "    $path = '{0}'\n"
        "    foreach ($element in ($commandAst.CommandElements | Select-Object -Skip 1)) {{\n"
        "        if ($element.Extent.EndOffset -ge $cursorPosition) {{ break }}\n"
        "        $w = $element.ToString()\n"
        "        if ($w.StartsWith('-')) {{ continue }}\n"
        "        switch (\"$path $w\") {{\n"
        "{1}"
        "        }}\n"
        "    }}\n"
        "    $items = switch ($path) {{\n"
        "{2}"
        "    }}\n"
        "    foreach ($item in $items) {{\n"
        "        $name, $about = $item -split '\\|', 2\n"
        "        if ($name -like \"$wordToComplete*\") {{\n"
        "            [System.Management.Automation.CompletionResult]::new($name, $name, 'ParameterValue', $about)\n"
        "        }}\n"
        "    }}\n"
        "}}\n",
        root.Name(), moves, items);
}

std::string ManPage(const Command& root) {
    auto all = nodes(root);
    auto esc = [](std::string s) {
        s = replaceAll(std::move(s), "\\", "\\e");
        s = replaceAll(std::move(s), "-", "\\-");
        s = replaceAll(std::move(s), "\u2014", "\\(em");
        // A line starting with "." or "'" would be read as a request.
        std::string out;
        size_t start = 0;
        for (size_t nl;; start = nl + 1) {
            nl = s.find('\n', start);
            std::string line = s.substr(start, nl == std::string::npos ? nl : nl - start);
            if (!line.empty() && (line[0] == '.' || line[0] == '\'')) line = "\\&" + line;
            out += line;
            if (nl == std::string::npos) break;
            out += "\n";
        }
        return out;
    };
    std::string out = fmt::format(".TH {} 1\n.SH NAME\n{} \\- {}\n.SH SYNOPSIS\n.B {}\n[\\fIcommand\\fR] [\\fIflags\\fR]\n",
                                  fmt::format("\"{}\"", replaceAll(root.Name(), "-", "")), esc(root.Name()),
                                  esc(root.shortHelp), esc(root.Name()));
    out += ".SH DESCRIPTION\n.nf\n" + esc(root.longHelp) + "\n.fi\n.SH COMMANDS\n";
    for (const Node& n : all) {
        if (n.path == root.Name()) continue;
        const Command* cmd = nullptr;
        for (const Node& p : all) {
            for (const Command* s : p.subs) {
                if (p.path + " " + s->Name() == n.path) cmd = s;
            }
        }
        if (!cmd) continue;
        std::string rest = n.path.substr(root.Name().size() + 1);
        std::string args = cmd->use.substr(cmd->Name().size());
        out += ".TP\n.B " + esc(rest) + esc(args) + "\n";
        const std::string& about = cmd->longHelp.empty() ? cmd->shortHelp : cmd->longHelp;
        out += ".nf\n" + esc(about) + "\n.fi\n";
        if (cmd->aliases.size()) {
            std::string list;
            for (const std::string& a : cmd->aliases) list += (list.empty() ? "" : ", ") + a;
            out += "Also called: " + esc(list) + ".\n";
        }
        for (const Flag& f : cmd->flags) {
            if (f.hidden) continue;
            out += ".RS\n.TP\n.B ";
            if (f.shorthand) out += fmt::format("\\-{}, ", f.shorthand);
            out += "\\-\\-" + esc(f.name) + "\n" + esc(f.help) + "\n.RE\n";
        }
    }
    out += ".SH OPTIONS\n";
    for (const Flag* f : all.front().flags) {
        out += ".TP\n.B ";
        if (f->shorthand) out += fmt::format("\\-{}, ", f->shorthand);
        out += "\\-\\-" + esc(f->name) + "\n" + esc(f->help) + "\n";
    }
    out += ".SH EXIT STATUS\n0 on success or when interrupted; 1 on failure; 2 when no service answers at the "
           "endpoint.\n";
    out += ".SH ENVIRONMENT\n.TP\n.B KORVANE_TOKEN\ncontrol\\-plane token for a tcp endpoint\n.TP\n.B NO_COLOR\n"
           "no colour on a terminal\n.TP\n.B CLICOLOR_FORCE\ncolour on a terminal even with NO_COLOR when set to 1\n";
    return out;
}

Command newCompletionCmd(const Command& root, ui::Stream& out) {
    Command c{.use = "completion",
              .shortHelp = "Generate the autocompletion script for the specified shell",
              .longHelp = "Generate the autocompletion script for kvctl for the specified shell.\n"
                          "See each sub-command's help for details on how to use the generated script."};
    struct Shell {
        const char* name;
        const char* howTo;
        std::string (*script)(const Command&);
    };
    static const Shell shells[] = {
        {"bash", "To load completions in your current shell session:\n\n\tsource <(kvctl completion bash)",
         BashCompletion},
        {"zsh", "To load completions in your current shell session:\n\n\tsource <(kvctl completion zsh)",
         ZshCompletion},
        {"fish", "To load completions in your current shell session:\n\n\tkvctl completion fish | source",
         FishCompletion},
        {"powershell",
         "To load completions in your current shell session:\n\n\tkvctl completion powershell | Out-String | "
         "Invoke-Expression",
         PowerShellCompletion},
    };
    for (const Shell& s : shells) {
        Command sub{.use = s.name, .shortHelp = fmt::format("Generate the autocompletion script for {}", s.name),
                    .longHelp = fmt::format("Generate the autocompletion script for the {} shell.\n\n{}", s.name, s.howTo)};
        sub.run = [&root, &out, script = s.script](const base::Context&, const Args&) -> base::Error {
            out.Write(script(root));
            return {};
        };
        c.commands.push_back(std::move(sub));
    }
    return c;
}

}  // namespace korvane::cli
