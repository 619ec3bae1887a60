// kvctl: drives the Korvane service from a terminal, one command per run.
#include "cli/execute.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
    // Left in place when main returns: ending it would make the exit wait until its watcher thread has been
    // scheduled once more, on a busy machine the longest wait of a short command.
    static const auto* interrupt = new korvane::platform::SignalContext();
    korvane::cli::Args args(argv + 1, argv + argc);
    return korvane::cli::Execute(interrupt->Context(), args);
}
