// kvctl: drives the Korvane service from a terminal, one command per run.
#include "cli/execute.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
    korvane::platform::SignalContext interrupt;
    korvane::cli::Args args(argv + 1, argv + argc);
    return korvane::cli::Execute(interrupt.Context(), args);
}
