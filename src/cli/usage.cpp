/*
 * Builds the help text for the leaf command of an invocation. It holds the description, the usage
 * lines, the aliases, the visible subcommands, then the local flags and the inherited ones. Each
 * flag block is sorted by name and aligned by flagUsages.
 */
#include "cli/usage.h"

#include <fmt/format.h>

#include <algorithm>

namespace korvane::cli {

namespace {

// Flag lines: "  -f, --force           skip the confirmation prompt", the help texts in one column.
std::string flagUsages(std::vector<const Flag*> flags) {
    // `flags` is taken by value, so sorting by long name leaves the caller's list untouched.
    std::sort(flags.begin(), flags.end(), [](const Flag* a, const Flag* b) { return a->name < b->name; });
    std::vector<std::pair<std::string, std::string>> lines;
    size_t width = 0;
    for (const Flag* f : flags) {
        // Without a shorthand, six spaces take the place of "  -y, " so that "--" starts at the
        // same column: "  -y, --yes" and "      --check".
        std::string left = f->shorthand ? fmt::format("  -{}, --{}", f->shorthand, f->name) : "      --" + f->name;
        if (!f->TypeName().empty()) left += " " + std::string(f->TypeName());
        std::string right = f->help;
        if (std::string def = f->DefaultText(); !def.empty()) {
            // Only string defaults are quoted: (default "x") versus (default 5). An empty
            // DefaultText adds nothing.
            right += f->TypeName() == "string" ? fmt::format(" (default \"{}\")", def) : fmt::format(" (default {})", def);
        }
        width = std::max(width, left.size());
        lines.emplace_back(std::move(left), std::move(right));
    }
    std::string out;
    // Each left part is padded to the widest one plus three spaces. With widths 11 and 17, the
    // shorter gets 9 spaces and the longer gets 3.
    for (auto& [left, right] : lines) out += left + std::string(width - left.size() + 3, ' ') + right + "\n";
    return out;
}

}  // namespace

std::string Help(const Invocation& inv) {
    const Command& cmd = inv.Leaf();
    const std::string path = inv.CommandPath();
    std::string out;
    const std::string& about = cmd.longHelp.empty() ? cmd.shortHelp : cmd.longHelp;
    if (!about.empty()) out += about + "\n\n";

    // The flags: this command's own (with its persistent ones, help and version) and those it inherits.
    Flag helpFlag{"help", 'h', "help for " + cmd.Name(), false, static_cast<bool*>(nullptr)};
    Flag versionFlag{"version", 'v', "version for " + cmd.Name(), false, static_cast<bool*>(nullptr)};
    std::vector<const Flag*> local, inherited;
    for (const auto& list : {&cmd.persistent, &cmd.flags}) {
        for (const Flag& f : *list) {
            if (!f.hidden) local.push_back(&f);
        }
    }
    local.push_back(&helpFlag);
    if (!cmd.version.empty()) local.push_back(&versionFlag);
    // Every command on the path except the leaf adds its visible persistent flags as Global Flags.
    // The leaf's own persistent flags are listed as local.
    for (size_t i = 0; i + 1 < inv.path.size(); ++i) {
        for (const Flag& f : inv.path[i]->persistent) {
            if (!f.hidden) inherited.push_back(&f);
        }
    }
    // The command path minus the leaf's name, with the separator before it kept, so the usage line
    // can show cmd.use in place of the bare name.
    std::string parent = path.substr(0, path.size() - cmd.Name().size());
    bool hasSubs = std::any_of(cmd.commands.begin(), cmd.commands.end(), [](const Command& c) { return !c.hidden; });

    out += "Usage:\n";
    if (cmd.run) out += "  " + parent + cmd.use + " [flags]\n";
    if (hasSubs) out += "  " + path + " [command]\n";
    if (!cmd.aliases.empty()) {
        out += "\nAliases:\n  " + cmd.Name();
        for (const std::string& a : cmd.aliases) out += ", " + a;
        out += "\n";
    }
    if (hasSubs) {
        // Names are padded to at least 11 columns, or to the longest name, hidden commands
        // included.
        size_t pad = 11;
        for (const Command& c : cmd.commands) pad = std::max(pad, c.Name().size());
        out += "\nAvailable Commands:\n";
        for (const Command& c : cmd.commands) {
            if (!c.hidden) out += fmt::format("  {:<{}} {}\n", c.Name(), pad, c.shortHelp);
        }
    }
    out += "\nFlags:\n" + flagUsages(local);
    if (!inherited.empty()) out += "\nGlobal Flags:\n" + flagUsages(inherited);
    if (hasSubs) out += fmt::format("\nUse \"{} [command] --help\" for more information about a command.\n", path);
    return out;
}

}  // namespace korvane::cli
