#include "cli/friendly.h"

#include "discover/failure.h"
#include "ipc/endpoint.h"
#include "ipc/records.h"
#include "platform/privatedir.h"
#include "platform/texts.h"
#include "service/service.h"

namespace korvane::cli {

namespace {

constexpr std::string_view kSeeDebug = "Run `kvctl debug` for the details, or check the logs.";

std::string twoLines(std::string_view a, std::string_view b) {
    std::string out(a);
    out.append("\n").append(b);
    return out;
}

std::string byCode(const ipc::Error& e) {
    namespace code = ipc::code;
    const std::string& c = e.Code;
    if (c == code::Conflict) return "Korvane is busy with another request. Try again in a moment.";
    if (c == code::RateLimited) return "Too many requests. Wait a moment and try again.";
    if (c == code::Unauthorized) {
        return twoLines("You don't have permission to control Korvane.", platform::RunAsAdministrator());
    }
    if (c == code::EngineError) return twoLines("Couldn't bring the tunnel up.", kSeeDebug);
    if (c == code::LoginDenied) return "The sign-in was declined in the browser.";
    if (c == code::LoginExpired) return "That sign-in request expired. Run: kvctl login";
    if (c == code::NotSignedIn) return "You're not signed in. Run: kvctl login";
    if (c == code::InternalError) return twoLines("Something went wrong inside Korvane.", kSeeDebug);
    if (c == code::UpstreamError) return "Can't reach Korvane right now. Check your internet connection.";
    if (c == code::DaemonStopping) return "Korvane is shutting down.";
    if (c == code::NoNodesAvailable) return "No servers are available right now. Try again in a moment.";
    // bad_request, not_supported and every other code: the service's own message.
    return capitalise(e.Message);
}

}  // namespace

std::string capitalise(std::string_view text) { return discover::Capitalise(text); }

std::string friendlyState(std::string_view lastError) {
    switch (discover::ClassifyState(lastError)) {
        case discover::StateFailure::SessionExpired: return "Your session expired. Run: kvctl login";
        case discover::StateFailure::NoNodes: return "No servers were available.";
        case discover::StateFailure::Network: return "Couldn't reach the network.";
        case discover::StateFailure::Other: break;
    }
    return "Couldn't connect \u2014 run `kvctl debug` for details.";
}

std::string startHint() {
    std::string hint = service::Hint(service::OpStart);
    if (hint.empty()) return std::string(platform::StartFromServices());
    return "Start it with: " + hint;
}

std::string friendlyWith(const base::Error& err, std::string_view hint) {
    switch (discover::Classify(err)) {
        case discover::Failure::None: return "";
        case discover::Failure::AccessDenied:
            return twoLines("Korvane is running, but you don't have permission to control it.",
                            platform::RunAsAdministrator());
        case discover::Failure::Unreachable: return twoLines("Korvane isn't running.", hint);
        case discover::Failure::Service: return byCode(*base::As<ipc::Error>(err));
        case discover::Failure::UnsafeDir: return twoLines(capitalise(err.Text()), platform::UnsafeDirAdvice());
        case discover::Failure::Other: break;
    }
    return capitalise(err.Text());
}

std::string friendly(const base::Error& err) {
    bool unreachable = discover::Classify(err) == discover::Failure::Unreachable;
    return friendlyWith(err, unreachable ? startHint() : std::string());
}

}  // namespace korvane::cli
