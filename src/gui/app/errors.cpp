#include "gui/app/errors.h"

#include "discover/failure.h"
#include "gui/app/website.h"
#include "ipc/endpoint.h"
#include "ipc/records.h"
#include "platform/privatedir.h"
#include "platform/texts.h"

#include <array>
#include <utility>

namespace korvane::gui::app {

namespace {

std::string twoLines(std::string_view first) {
    return fmt::format("{}\n{}or reinstall Korvane to repair its permissions.", first, platform::SignOutAndBackIn());
}

std::string forCode(const ipc::Error& e) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> fixed{{
        {ipc::code::Conflict, "Korvane is busy with another request. Try again in a moment."},
        {ipc::code::NoUpdate, "You're already on the newest version."},
        {ipc::code::RateLimited, "Too many requests. Wait a moment and try again."},
        {ipc::code::EngineError, "Couldn't bring the tunnel up. Check Settings for details."},
        {ipc::code::LoginDenied, "The sign-in was declined in the browser."},
        {ipc::code::NotSignedIn, "You're not signed in."},
        {ipc::code::LoginExpired, "That sign-in request expired. Start a new one."},
        {ipc::code::InternalError, "Something went wrong inside Korvane."},
        {ipc::code::UpstreamError, "Can't reach Korvane right now. Check your internet connection."},
        {ipc::code::DaemonStopping, "Korvane is shutting down."},
        {ipc::code::NoNodesAvailable, "No servers are available right now. Try again in a moment."},
    }};
    for (const auto& [code, sentence] : fixed) {
        if (e.Code == code) return std::string(sentence);
    }
    if (e.Code == ipc::code::Unauthorized) return twoLines("This app doesn't have permission to control Korvane.");
    if (e.Code == ipc::code::UpdateFailed) {
        return fmt::format("The update couldn't be installed. Download the latest version from {}.", Website());
    }
    return capitalise(e.Message);
}

}  // namespace

std::string Friendly(const base::Error& err) {
    switch (discover::Classify(err)) {
        case discover::Failure::None: return {};
        case discover::Failure::AccessDenied:
            return twoLines("Korvane's background service is running, but this account isn't allowed to control it.");
        case discover::Failure::Unreachable: return std::string(text::NotRunning);
        case discover::Failure::Service: return forCode(*base::As<ipc::Error>(err));
        case discover::Failure::UnsafeDir:
            return fmt::format("Korvane won't use a folder that another account can change ({}). {}", err,
                               platform::UnsafeDirAdvice());
        case discover::Failure::Other: break;
    }
    return capitalise(err.Text());
}

std::string FriendlyState(std::string_view text) {
    if (text.empty()) return {};
    switch (discover::ClassifyState(text)) {
        case discover::StateFailure::SessionExpired: return "Your session expired. Sign in again.";
        case discover::StateFailure::NoNodes: return "No servers were available.";
        case discover::StateFailure::Network: return "Couldn't reach the network.";
        case discover::StateFailure::Other: break;
    }
    return "The connection failed.";
}

std::string capitalise(std::string_view text) { return discover::Capitalise(text); }

}  // namespace korvane::gui::app
