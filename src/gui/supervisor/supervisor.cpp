/*
 * Ensure first tries discovery through Host. When that fails it sorts the error: an unsafe folder
 * blocks at once, and an access denial leads to one elevated "install --start". Any other failure
 * asks the daemon program for its service state, runs the matching setup command with approval,
 * and then polls discovery until it answers or 20 s pass. All operating-system work, time
 * included, goes through the shared Host, so tests can script it. The only state kept between
 * calls is `repaired`, which limits access repairs to one between successful discoveries. Most
 * failure paths send a "blocked" sentence before returning.
 */
#include "gui/supervisor/supervisor.h"

#include "base/ascii.h"
#include "base/gofmt.h"
#include "platform/path.h"
#include "platform/privatedir.h"
#include "platform/process.h"
#include "platform/texts.h"

#include <algorithm>

namespace korvane::gui::supervisor {

// Sentinels are compared by identity with base::Is, so callers can still recognise them after
// wrapping.
const base::Error ErrDaemonNotFound = base::Sentinel("korvaned was not found beside this application or on PATH");
const base::Error ErrApprovalDeclined = base::Sentinel("administrator approval was declined");

namespace {

using namespace std::chrono_literals;

// With kFindEvery this allows 80 sleeps before the deadline, plus one more discovery after it.
constexpr auto kDaemonWait = 20s;       // how long the endpoint may take to come up after setup
constexpr auto kFindEvery = 250ms;      // discovery interval while waiting
constexpr auto kStatusLimit = 10s;      // `service status` is abandoned after this
// Cancellation of a running setup is noticed only between polls, so it takes effect within about
// this interval.
constexpr auto kProcessPoll = 250ms;    // how often the setup process is checked (and cancellation noticed)

namespace msg {
constexpr std::string_view Searching = "Looking for the Korvane background service…";
constexpr std::string_view InstallingAccess =
    "Setting up access to the Korvane background service. Approve the prompt to continue.";
constexpr std::string_view Installing = "Setting up the Korvane background service. Approve the prompt to continue.";
constexpr std::string_view Starting = "Starting the Korvane background service. Approve the prompt to continue.";
constexpr std::string_view Waiting = "Connecting to the Korvane background service…";
constexpr std::string_view Missing = "Korvane's background service is missing. Reinstall the app.";
constexpr std::string_view NeedsAccess =
    "Korvane needs administrator approval once, to let this account control the VPN. Without it the app can't "
    "reach its background service.";
constexpr std::string_view Unreadable = "Korvane's background service isn't running. Restart the app to set it up.";
constexpr std::string_view NeedsInstall =
    "Korvane needs administrator approval once, to install its background service. Without it the app can't "
    "build a tunnel.";
}  // namespace msg

// Puts the error's text in parentheses, followed by the platform's advice on fixing the folder.
std::string unsafeFolder(const base::Error& err) {
    return fmt::format("Korvane won't use a folder that another account can change ({}). {}", err,
                       platform::UnsafeDirAdvice());
}

// The format has no blank before "or", so the platform phrase must supply its own trailing
// punctuation and blank. The test expects "Sign out and back in, or reinstall".
std::string refusedAgain() {
    return fmt::format(
        "Korvane's background service is running, but this account isn't allowed to control it. {}or reinstall "
        "Korvane.",
        platform::SignOutAndBackIn());
}

}  // namespace

Supervisor::Supervisor(std::string endpoint, std::shared_ptr<Host> h) : Endpoint(std::move(endpoint)), host(std::move(h)) {}

base::Result<discover::Found> Supervisor::Probe(const base::Context& ctx) { return host->Find(ctx, Endpoint); }

base::Result<discover::Found> Supervisor::Ensure(const base::Context& ctx, const Progress& progress) {
    // Lets a null Progress through, and always passes an empty error, as the Progress contract
    // promises.
    auto report = [&](std::string_view phase, std::string_view message) {
        if (progress) progress(phase, message, base::Error());
    };
    report("searching", msg::Searching);
    auto found = host->Find(ctx, Endpoint);
    if (found) {
        // A success clears `repaired`, so a refusal seen later may be repaired once more.
        repaired = false;
        return found;
    }
    // Discovery cut short by cancellation looks like "nothing answers"; do not go on to set anything up.
    if (auto err = ctx.Err()) return err;
    const base::Error findErr = found.error();
    // The denial is recorded now but acted on only after the program is located, because the
    // repair runs that program.
    const bool denied = base::Is(findErr, discover::ErrAccessDenied);
    if (base::Is(findErr, platform::ErrUnsafeDir)) {
        // Another account controls the folder the service would listen in: setting the service up again
        // cannot help, and nothing there may be trusted.
        report("blocked", unsafeFolder(findErr));
        return findErr;
    }

    // The program is located before either branch, since both the access repair and the status
    // query run it.
    auto program = daemonBinary();
    if (!program) {
        report("blocked", msg::Missing);
        return program.error();
    }

    if (denied) {
        // Still set means the previous repair did not lead to a successful discovery. This returns
        // the original discovery error without prompting again.
        if (repaired) {
            report("blocked", refusedAgain());
            return findErr;
        }
        repaired = true;
        report("installing", msg::InstallingAccess);
        if (auto err = runElevated(ctx, *program, {"install", "--start"})) {
            report("blocked", msg::NeedsAccess);
            return err;
        }
        // A repair skips the status query and goes straight to waiting.
        return await(ctx, report);
    }

    auto state = serviceStatus(ctx, *program);
    if (!state) {
        report("blocked", msg::Unreadable);
        return state.error();
    }
    base::Error err;
    switch (*state) {
    case serviceState::serviceNotInstalled:
        report("installing", msg::Installing);
        err = runElevated(ctx, *program, {"install", "--start"});
        break;
    // A service that is running but does not answer needs no command, only waiting.
    case serviceState::serviceRunning:
        break;  // it runs but does not answer yet
    case serviceState::serviceStopped:
    // Output that names no state is treated like stopped, so a start is attempted.
    case serviceState::serviceUnrecognised:
        report("starting", msg::Starting);
        err = runElevated(ctx, *program, {"service", "start"});
        break;
    }
    if (err) {
        report("blocked", msg::NeedsInstall);
        return err;
    }
    return await(ctx, report);
}

base::Result<discover::Found> Supervisor::await(const base::Context& ctx,
                                                const std::function<void(std::string_view, std::string_view)>& report) {
    report("waiting", msg::Waiting);
    auto found = waitForDaemon(ctx, Endpoint);
    if (found) repaired = false;
    return found;
}

base::Result<discover::Found> Supervisor::waitForDaemon(const base::Context& ctx, std::string_view endpoint) {
    // The deadline is checked only after a failed Find, so one try always comes after it. With 250
    // ms steps, Finds run at 0, 0.25 … 20.0 s (20.0 is not past the deadline) and then at 20.25 s,
    // giving 82 calls in all.
    const auto deadline = host->Now() + kDaemonWait;
    for (;;) {
        auto found = host->Find(ctx, endpoint);
        if (found) return found;
        if (host->Now() > deadline) {
            // An access denial is returned without the time-out wording, so its text stays that of
            // the discovery error.
            if (base::Is(found.error(), discover::ErrAccessDenied)) return found.error();
            return base::Wrap(found.error(), "{}: it did not start within {}", found.error(),
                              base::FormatDuration(kDaemonWait));
        }
        // Sleep returns the context's error when ctx ends, which ends the wait.
        if (auto err = host->Sleep(ctx, kFindEvery)) return err;
    }
}

base::Result<serviceState> Supervisor::serviceStatus(const base::Context& ctx, const std::string& program) {
    auto out = host->RunHidden(ctx, program, {"service", "status"}, kStatusLimit);
    serviceState state = parseServiceStatus(out.text);
    // A recognisable state wins even over a failed run. For example, "Running" with "exit status
    // 3" still gives serviceRunning. Only unrecognised output together with an error becomes an
    // error; unrecognised output with no error is returned as serviceUnrecognised.
    if (state != serviceState::serviceUnrecognised || !out.err) return state;
    return base::Wrap(out.err, "read the background service's state: {}", out.err);
}

base::Result<std::string> Supervisor::daemonBinary() {
    const std::string name(platform::DaemonProgram());
    // The copy beside the running program is preferred: /app/korvane-gui leads to /app/korvaned.
    // PATH is searched only when that file is absent, is a directory, or the executable's path is
    // unknown.
    if (auto exe = host->Executable()) {
        // The platform's own separators ("\\" and "/" on Windows, "/" elsewhere), and UTF-8 kept as it is.
        std::string beside = platform::PathText(platform::FilePath(*exe).parent_path() / name);
        if (host->IsFile(beside)) return beside;
    }
    if (auto onPath = host->LookPath(name)) return *onPath;
    return ErrDaemonNotFound;
}

base::Error Supervisor::runElevated(const base::Context& ctx, const std::string& program,
                                    const std::vector<std::string>& args) {
    auto process = host->StartElevated(program, args);
    if (!process) {
        // A declined prompt becomes the bare sentinel, so its text is just "administrator approval
        // was declined". Any other error is wrapped.
        if (base::Is(process.error(), platform::ErrElevationDeclined)) return ErrApprovalDeclined;
        return base::Wrap(process.error(), "ask for administrator approval: {}", process.error());
    }
    // A null process has already finished. There is no exit status to read, so it counts as
    // success.
    if (!*process) return {};
    if (auto err = waitProcess(ctx, **process)) return err;
    auto code = (*process)->ExitCode();
    if (!code) {
        // The exit status can itself signal a decline, so it maps to the same sentinel as a
        // declined start.
        if (base::Is(code.error(), platform::ErrElevationDeclined)) return ErrApprovalDeclined;
        return base::Wrap(code.error(), "read the setup result: {}", code.error());
    }
    // Any non-zero exit is a failure, reported with its code, e.g. "(exit 5)".
    if (*code != 0) return base::Errorf("setting up the background service failed (exit {})", *code);
    return {};
}

base::Error Supervisor::waitProcess(const base::Context& ctx, Host::Elevated& process) {
    for (;;) {
        // The context is checked before every Exited query, so a cancelled context returns before
        // the next poll of the process.
        if (auto err = ctx.Err()) return err;
        auto exited = process.Exited();
        if (!exited) return base::Wrap(exited.error(), "wait for the setup to finish: {}", exited.error());
        if (*exited) return {};
        if (auto err = host->Sleep(ctx, kProcessPoll)) return err;
    }
}

serviceState parseServiceStatus(std::string_view text) {
    const std::string t = base::AsciiLower(text);
    auto has = [&](std::string_view s) { return t.find(s) != std::string::npos; };
    // Order matters. "not running" contains "running", so the not-installed check must come first:
    // "Not Installed; running" gives not installed. "unit failed" counts as stopped. Only ASCII
    // letters are lowered.
    if (has("not installed") || has("not-installed")) return serviceState::serviceNotInstalled;
    if (has("running")) return serviceState::serviceRunning;
    if (has("stopped") || has("failed")) return serviceState::serviceStopped;
    return serviceState::serviceUnrecognised;
}

std::string quoteArgs(const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i > 0) out += ' ';
        // Arguments with no blank or double quote are added as they are. An empty argument
        // therefore adds nothing, and {"", "x"} gives " x".
        if (a.find_first_of(" \"") == std::string::npos) {
            out += a;
            continue;
        }
        out += '"';
        for (char c : a) {
            // Only double quotes are escaped. Backslashes pass through untouched: C:\dir\x stays
            // as it is.
            if (c == '"') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out;
}

}  // namespace korvane::gui::supervisor
