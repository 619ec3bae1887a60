/*
 * Builds the bash, zsh, fish and PowerShell completion scripts as text with the root's name filled
 * in, and the completion command whose subcommands print them. Every script offers only the value
 * part of each line that __complete prints; zsh, fish and PowerShell also show the description
 * after the tab. The scripts go through fmt::format, so every literal brace in the shell text is
 * doubled and {0} stands for the program's name.
 */
#include "cli/completion.h"

#include "cli/commands.h"

#include <fmt/format.h>

namespace korvane::cli {

// Each script asks the program itself, `__complete` followed by the words before the cursor and the word
// being completed (empty when a new word is begun), and offers the lines it prints: a value, then a tab
// and what it means. The program is called as the user named it, so a kvctl outside PATH completes too.

std::string BashCompletion(const Command& root) {
    // The slice ${COMP_WORDS[@]:1:COMP_CWORD} takes the words after the program up to and
    // including the one at the cursor, so an empty current word is passed as an empty argument.
    // ${line%%$'\t'*} cuts each line at its first tab, leaving only the value.
    return fmt::format(
        "# bash completion for {0}\n"
        "_{0}() {{\n"
        "    local line\n"
        "    COMPREPLY=()\n"
        "    while IFS= read -r line; do\n"
        "        [[ -n $line ]] && COMPREPLY+=(\"${{line%%$'\\t'*}}\")\n"
        "    done < <(\"${{COMP_WORDS[0]}}\" __complete \"${{COMP_WORDS[@]:1:COMP_CWORD}}\" 2>/dev/null)\n"
        "}}\n"
        "complete -F _{0} {0}\n",
        root.Name());
}

std::string ZshCompletion(const Command& root) {
    // words[2,CURRENT] is the same slice in zsh's one-based array, and (@f) splits the output into
    // lines. compadd -U skips zsh's own prefix matching, since __complete has already filtered; -d
    // shown with -l lists each value beside its description, one per line.
    return fmt::format(
        "#compdef {0}\n"
        "# zsh completion for {0}\n"
        "_{0}() {{\n"
        "    local line value\n"
        "    local -a lines values shown\n"
        "    lines=(\"${{(@f)$(\"${{words[1]}}\" __complete \"${{(@)words[2,CURRENT]}}\" 2>/dev/null)}}\")\n"
        "    for line in \"${{lines[@]}}\"; do\n"
        "        [[ -z $line ]] && continue\n"
        "        value=${{line%%$'\\t'*}}\n"
        "        values+=(\"$value\")\n"
        "        if [[ $line == *$'\\t'* ]]; then shown+=(\"$value  -- ${{line#*$'\\t'}}\"); else shown+=(\"$value\"); fi\n"
        "    done\n"
        "    (( ${{#values}} )) && compadd -U -l -d shown -a values\n"
        "}}\n"
        "compdef _{0} {0}\n",
        root.Name());
}

std::string FishCompletion(const Command& root) {
    // commandline -opc gives the tokens before the cursor and commandline -ct the token being
    // completed, so __complete gets the same words as from the other shells. fish splits each
    // printed line at its tab into value and description itself, and -f keeps file names from
    // being offered.
    return fmt::format(
        "# fish completion for {0}\n"
        "function __{0}_complete\n"
        "    set -l words (commandline -opc)\n"
        "    $words[1] __complete $words[2..-1] (commandline -ct) 2>/dev/null\n"
        "end\n"
        "complete -c {0} -f -a '(__{0}_complete)'\n",
        root.Name());
}

std::string PowerShellCompletion(const Command& root) {
    // Only command elements that start before the cursor are passed. Each output line is split at
    // its first tab, and a line without a description uses its value as the tooltip too.
    return fmt::format(
        "# PowerShell completion for {0}\n"
        "Register-ArgumentCompleter -Native -CommandName '{0}' -ScriptBlock {{\n"
        "    param($wordToComplete, $commandAst, $cursorPosition)\n"
        "    $words = @()\n"
        "    foreach ($element in ($commandAst.CommandElements | Select-Object -Skip 1)) {{\n"
        "        if ($element.Extent.StartOffset -ge $cursorPosition) {{ break }}\n"
        "        $words += $element.Extent.Text\n"
        "    }}\n"
        "    if ($wordToComplete -eq '') {{\n"
        "        # A new word is begun. Windows PowerShell and the legacy argument passing drop an empty\n"
        "        # argument unless it is written as a pair of quotes.\n"
        "        $legacy = $PSVersionTable.PSVersion -lt [version]'7.3' -or $PSNativeCommandArgumentPassing -eq 'Legacy'\n"
        "        $words += $(if ($legacy) {{ '\"\"' }} else {{ '' }})\n"
        "    }}\n"
        "    $program = $commandAst.CommandElements[0].Extent.Text\n"
        "    & $program __complete @words 2>$null | ForEach-Object {{\n"
        "        $value, $about = $_ -split \"`t\", 2\n"
        "        if (-not $about) {{ $about = $value }}\n"
        "        [System.Management.Automation.CompletionResult]::new($value, $value, 'ParameterValue', $about)\n"
        "    }}\n"
        "}}\n",
        root.Name());
}

Command newCompletionCmd(const Command& root, ui::Stream& out) {
    Command c{.use = "completion",
              .shortHelp = "Generate the autocompletion script for the specified shell",
              .longHelp = "Generate the autocompletion script for kvctl for the specified shell.\n"
                          "See each sub-command's help for details on how to use the generated script."};
    // Each shell's name, the usage text appended to its subcommand's long help, and the function
    // that produces its script.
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
        // The script is built when the subcommand runs, reading the root's name then; root and out
        // are captured by reference, so both must outlive the command tree.
        sub.run = [&root, &out, script = s.script](const base::Context&, const Args&) -> base::Error {
            out.Write(script(root));
            return {};
        };
        c.commands.push_back(std::move(sub));
    }
    return c;
}

}  // namespace korvane::cli
