/*
 * Renders the command tree as a roff manual page. nodes flattens the visible tree depth first into
 * one Node per command path, each carrying the flags visible there. ManPage writes the root's
 * name, synopsis and description, then one entry per non-root node with its arguments, help,
 * aliases and own visible flags. It ends with the root's flags as options and fixed exit status
 * and environment sections. Texts pass through esc so that backslashes, hyphens, em dashes and
 * leading dots or quotes are read literally.
 */
#include "cli/manpage.h"

#include "cli/complete.h"

#include <fmt/format.h>

namespace korvane::cli {

namespace {

// The visible tree flattened, for the manual page: one node per command path.
struct Node {
    std::string path;                  // "kvctl connect"
    std::vector<const Flag*> flags;    // own and inherited, help and version included
    std::vector<const Command*> subs;  // visible subcommands
};

// path is the chain of commands from the root; each child is pushed before recursing and popped
// after, so visibleFlags sees the ancestors whose flags are inherited.
void flatten(std::vector<const Command*>& path, const std::string& parent, std::vector<Node>& out) {
    const Command& c = *path.back();
    Node n;
    n.path = parent.empty() ? c.Name() : parent + " " + c.Name();
    n.flags = visibleFlags(path);
    for (const Command& s : c.commands) {
        if (!s.hidden) n.subs.push_back(&s);
    }
    out.push_back(n);
    for (const Command* s : n.subs) {
        path.push_back(s);
        flatten(path, n.path, out);
        path.pop_back();
    }
}

std::vector<Node> nodes(const Command& root) {
    std::vector<Node> out;
    std::vector<const Command*> path{&root};
    flatten(path, "", out);
    return out;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains the searched
    // text, like "\\" to "\\e", is not replaced again.
    for (size_t i = 0; (i = s.find(from, i)) != std::string::npos; i += to.size()) s.replace(i, from.size(), to);
    return s;
}

}  // namespace

std::string ManPage(const Command& root) {
    auto all = nodes(root);
    auto esc = [](std::string s) {
        // Backslashes are replaced first, since doing it later would double the backslashes the
        // other replacements add.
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
    // The title is the quoted root name with its hyphens removed, so a name "a-b" gives ".TH
    // \"ab\" 1".
    std::string out = fmt::format(".TH {} 1\n.SH NAME\n{} \\- {}\n.SH SYNOPSIS\n.B {}\n[\\fIcommand\\fR] [\\fIflags\\fR]\n",
                                  fmt::format("\"{}\"", replaceAll(root.Name(), "-", "")), esc(root.Name()),
                                  esc(root.shortHelp), esc(root.Name()));
    out += ".SH DESCRIPTION\n.nf\n" + esc(root.longHelp) + "\n.fi\n.SH COMMANDS\n";
    for (const Node& n : all) {
        if (n.path == root.Name()) continue;
        const Command* cmd = nullptr;
        // A node's command is found by matching each parent path plus subcommand name against the
        // node's path; the last match wins.
        for (const Node& p : all) {
            for (const Command* s : p.subs) {
                if (p.path + " " + s->Name() == n.path) cmd = s;
            }
        }
        if (!cmd) continue;
        // rest is the path without the root's name and the space after it. args is the use text
        // after the command's name, so "help [command]" gives " [command]".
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
        // Only the command's own visible flags are listed here, not the inherited ones.
        for (const Flag& f : cmd->flags) {
            if (f.hidden) continue;
            out += ".RS\n.TP\n.B ";
            if (f.shorthand) out += fmt::format("\\-{}, ", f.shorthand);
            out += "\\-\\-" + esc(f.name) + "\n" + esc(f.help) + "\n.RE\n";
        }
    }
    out += ".SH OPTIONS\n";
    // all.front() is the root's node, whose visible flags, help and version included, become the
    // global options.
    for (const Flag* f : all.front().flags) {
        out += ".TP\n.B ";
        if (f->shorthand) out += fmt::format("\\-{}, ", f->shorthand);
        out += "\\-\\-" + esc(f->name) + "\n" + esc(f->help) + "\n";
    }
    out += ".SH EXIT STATUS\n0 on success or when interrupted; 1 on failure; 2 when no service answers at the "
           "endpoint.\n";
    out += ".SH ENVIRONMENT\n.TP\n.B KORVANE_ENDPOINT\ncontrol\\-plane endpoint to try instead of each layout's own\n"
           ".TP\n.B KORVANE_ROOT\na development installation: configuration, state, logs and the endpoint all "
           "under this directory\n"
           ".TP\n.B KORVANE_TOKEN\ncontrol\\-plane token for a tcp endpoint\n.TP\n.B NO_COLOR\n"
           "no colour on a terminal\n.TP\n.B CLICOLOR_FORCE\ncolour on a terminal even with NO_COLOR when set to 1\n";
    return out;
}

}  // namespace korvane::cli
