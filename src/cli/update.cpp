/*
 * Implements the update command. It asks the service for its update state, then either reports
 * that state or installs. Installing goes through applyUpdate, which calls ApplyUpdate under a
 * 20-minute call deadline behind a Downloading spinner. When the service restarts itself,
 * waitForRestart polls with fresh clients until a version answers. In JSON mode the state or
 * result is printed as JSON and there is no prompt or spinner; applyUpdate returns right after its
 * JSON, so waitForRestart is never reached there.
 */
#include "cli/commands.h"
#include "cli/jsonout.h"
#include "cli/ui/spinner.h"

namespace korvane::cli {

using ui::Symbol;

namespace {

// Deadline for the whole ApplyUpdate call, so a slow download or install still gets its answer.
constexpr auto kInstallTime = std::chrono::minutes(20);

void printRestartHint(const Env& e, std::string_view command) {
    // An empty restart command means there is no hint to give, so nothing at all is printed.
    if (command.empty()) return;
    e.out.Line(e.out.Dim("Finish it by restarting Korvane:"));
    e.out.Blank();
    e.out.Raw("    " + std::string(command));
    e.out.Blank();
}

void printNotRunning(const Env& e, const ipc::UpdateState& u) {
    e.out.Result(Symbol::Notice, fmt::format("Version {} is installed but not running yet", u.Latest));
}

// "Update available", the installed and latest versions, and one dimmed line on what to expect.
void printAvailable(const Env& e, const ipc::UpdateState& u, std::string_view note) {
    const ui::Printer& p = e.out;
    p.Result(Symbol::Notice, "Update available");
    p.Blank();
    p.Field("Installed", u.Current);
    p.Field("Latest", p.Bold(u.Latest));
    p.Blank();
    p.Line(p.Dim(note));
    p.Blank();
}

void printUpdateOffer(const Env& e, const ipc::UpdateState& u) {
    e.out.Blank();
    printAvailable(e, u, "Korvane restarts to finish, so the VPN disconnects for a moment.");
}

void printUpdateCheck(const Env& e, const ipc::UpdateState& u) {
    const ui::Printer& p = e.out;
    p.Blank();
    if (u.RestartPending) {
        printNotRunning(e, u);
        p.Line(p.Dim("Finish it with: kvctl update"));
        p.Blank();
    } else if (u.Status == ipc::update::Available) {
        printAvailable(e, u, "Install it with: kvctl update");
    } else if (u.Status == ipc::update::Current) {
        p.Result(Symbol::Ok, "Korvane is up to date " + p.Dim("(" + u.Current + ")"));
        p.Blank();
    } else {
        p.Result(Symbol::Notice, "Couldn't check for updates");
        p.Line(p.Dim("Check your internet connection and try again."));
        p.Blank();
    }
}

// Asks the service afresh (discovery, a new client) for its version, under a deadline of its own.
base::Result<std::string> probeVersion(const base::Context& ctx, const Env& e, std::chrono::nanoseconds limit) {
    auto client = e.client(ctx);
    if (!client) return client.error();
    auto [pctx, cancel] = base::WithTimeout(ctx, limit);
    base::CancelOnExit guard(cancel);
    auto st = client->Status(pctx);
    if (!st) return st.error();
    if (st->Version.empty()) return base::New("no version reported yet");
    return st->Version;
}

base::Error applyUpdate(const base::Context& ctx, const Env& e, bool force) {
    auto call = e.call(ctx, kInstallTime);
    if (!call) return call.error();
    // Stays null in JSON mode so no progress line mixes with the JSON. Stop runs before any result
    // is printed, so the progress line is erased first.
    std::unique_ptr<ui::Spinner> spinner;
    if (!e.json) {
        e.out.Blank();
        spinner = e.out.Spinner("Downloading");
    }
    auto r = call->client.ApplyUpdate(call->ctx, ipc::UpdateApplyRequest{force, true});
    if (spinner) spinner->Stop();
    if (!r) return r.error();
    if (e.json) {
        printJSON(e.out.Writer(), *r);
        return {};
    }
    // When the service restarts itself, the wait checks that State.Latest is the version that
    // comes back. Otherwise the update is installed but the old process still runs, and the
    // restart hint is shown.
    if (r->Restarting) return waitForRestart(ctx, e, r->State.Latest, r->RestartCommand);
    printNotRunning(e, r->State);
    printRestartHint(e, r->RestartCommand);
    return {};
}

base::Error finishPendingRestart(const base::Context& ctx, const Env& e, const ipc::UpdateState& u) {
    if (e.json) {
        printJSON(e.out.Writer(), u);
        return {};
    }
    e.out.Blank();
    printNotRunning(e, u);
    e.out.Blank();
    auto yes = confirm(ctx, e, "Restart Korvane now? The VPN will disconnect briefly.");
    if (!yes) return yes.error();
    // A no at the prompt becomes the error "aborted".
    if (!*yes) return base::New("aborted");
    // Sends force = true, the same request update makes for --force.
    return applyUpdate(ctx, e, true);
}

struct UpdateFlags {
    bool check = false, yes = false, force = false;
};

base::Error update(const base::Context& ctx, const Env& e, const UpdateFlags& f) {
    auto checked = e.request(ctx, [](const ipc::Client& c, const base::Context& r) { return c.CheckUpdate(r); });
    if (!checked) return checked.error();
    const ipc::UpdateState& u = *checked;
    // With --check and --json the state is printed as it came, before any install path is
    // considered.
    if (f.check && e.json) {
        printJSON(e.out.Writer(), u);
        return {};
    }
    // Installs only when not just checking and there is something to do: --force, an available
    // version, or a restart still pending. Example: Status Current with RestartPending false and
    // no --force falls through to the report below.
    if (!f.check && (f.force || u.Status == ipc::update::Available || u.RestartPending)) {
        // A pending restart without --force goes to its own prompt, which finishes the restart
        // instead of offering a download.
        if (u.RestartPending && !f.force) return finishPendingRestart(ctx, e, u);
        // In JSON mode the offer and the prompt are both skipped, so --json installs without
        // asking, just as --yes does.
        if (!e.json) {
            printUpdateOffer(e, u);
            if (!f.yes) {
                auto yes = confirm(ctx, e, "Install it now?");
                if (!yes) return yes.error();
                if (!*yes) return base::New("aborted");
            }
        }
        return applyUpdate(ctx, e, f.force);
    }
    // Reached with --check, or when nothing is available. JSON gets the raw state; text gets the
    // summary.
    if (e.json) {
        printJSON(e.out.Writer(), u);
        return {};
    }
    printUpdateCheck(e, u);
    return {};
}

}  // namespace

// First sleeps w.first, then probes with a w.poll deadline per attempt and sleeps w.every after
// each failure, until a probe reports a version or w.limit passes. A context that ends during a
// sleep returns its error. Running out of time is not an error, only a notice.
base::Error waitForRestart(const base::Context& ctx, const Env& e, std::string_view expected,
                           std::string_view restartCommand, const RestartWait& w) {
    auto spinner = e.out.Spinner("Restarting Korvane");
    const auto deadline = base::SteadyClock::now() + w.limit;
    if (base::Error err = ctx.Sleep(w.first)) return err;
    while (base::SteadyClock::now() < deadline) {
        auto version = probeVersion(ctx, e, w.poll);
        if (version) {
            spinner->Stop();
            e.out.Blank();
            // An empty expected version accepts whatever version answers.
            if (!expected.empty() && expected != *version) {
                e.out.Result(Symbol::Notice,
                             fmt::format("Version {} is installed, but {} is still running", expected, *version));
                printRestartHint(e, restartCommand);
            } else {
                e.out.Result(Symbol::Ok, "Updated to " + *version);
                e.out.Blank();
            }
            return {};
        }
        if (base::Error err = ctx.Sleep(w.every)) return err;
    }
    spinner->Stop();
    e.out.Blank();
    e.out.Result(Symbol::Notice, "Korvane was updated but has not come back yet");
    e.out.Line(e.out.Dim("Check on it with: kvctl status"));
    e.out.Blank();
    return {};
}

Command newUpdateCmd(Env& e) {
    auto f = std::make_shared<UpdateFlags>();
    Command c{.use = "update",
              .shortHelp = "Install the latest version of Korvane",
              .longHelp = "Checks for a newer version and installs it.\n"
                          "\n"
                          "Korvane restarts to finish, so the VPN disconnects for a moment. You\n"
                          "are asked before anything is downloaded \u2014 use --check to look without\n"
                          "being offered the install."};
    c.flags = {{"check", 0, "only say whether an update is available", false, &f->check},
               {"yes", 'y', "install without asking", false, &f->yes},
               {"force", 0, "reinstall even if this is already the latest version", true, &f->force}};
    // The flags were parsed into the shared UpdateFlags that this lambda holds. `e` is captured by
    // reference, so the Env must outlive the command.
    c.run = [&e, f](const base::Context& ctx, const Args&) { return update(ctx, e, *f); };
    return c;
}

}  // namespace korvane::cli
