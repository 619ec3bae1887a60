// Writes kvctl's manual page, made from its command tree, to standard output (run at build time).
#include "cli/commands.h"
#include "cli/manpage.h"

#include <cstdio>

int main() {
    using namespace korvane::cli;
    ui::Buffer unused;
    Env env(ui::Printer(unused, ui::Caps{}));
    std::unique_ptr<Command> root = newRootCmd(env);
    std::string page = ManPage(*root);
    std::fwrite(page.data(), 1, page.size(), stdout);
    return 0;
}
