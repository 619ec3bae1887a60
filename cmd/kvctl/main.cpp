// kvctl: drives the Korvane service from a terminal, one command per run.
#include "cli/execute.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
    // Never destroyed: ending it would make the exit wait for its watcher thread to be scheduled once more,
    // and the end of the process ends that thread anyway. Held in a static, so leak checkers still reach it.
    static const auto* interrupt = new korvane::platform::SignalContext();
    korvane::cli::Args args(argv + 1, argv + argc);
    return korvane::cli::Execute(interrupt->Context(), args);
}
