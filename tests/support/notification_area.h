// A stand-in notification area for tests: a private session bus (dbus-run-session) with a fake
// StatusNotifierWatcher that records the items registering and reads them as a host would
// (tests/support/watcher.py describes its commands).
//
//   auto area = testsupport::NotificationArea::Start();
//   platform::Setenv("DBUS_SESSION_BUS_ADDRESS", (*area)->Address());
//   nlohmann::json p = (*area)->Ask("props");   // {"tip": …, "pixel": [a, r, g, b], "menu": […]}
#pragma once

#include "base/error.h"

#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace korvane::testsupport {

class NotificationArea {
public:
    static base::Result<std::unique_ptr<NotificationArea>> Start();
    // Ends the watcher and its bus.
    ~NotificationArea();
    NotificationArea(const NotificationArea&) = delete;
    NotificationArea& operator=(const NotificationArea&) = delete;

    // The private bus's address, for DBUS_SESSION_BUS_ADDRESS.
    const std::string& Address() const { return address_; }
    // Sends one command and returns its answer; {"error": …} when none came within 10 seconds.
    nlohmann::json Ask(const std::string& command);
    // Asks until check holds for the answer or the time is up; the last answer.
    nlohmann::json AskUntil(const std::string& command, const std::function<bool(const nlohmann::json&)>& check,
                            std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    NotificationArea() = default;
    std::string readLine(std::chrono::milliseconds limit);

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffered_, address_;
};

}  // namespace korvane::testsupport
