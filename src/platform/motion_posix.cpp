// The settings portal of the session bus: org.gnome.desktop.interface enable-animations, read at start and
// followed through its SettingChanged signal.
#include "platform/motion.h"

#include <sdbus-c++/sdbus-c++.h>

#include <mutex>
#include <optional>
#include <thread>

namespace korvane::platform {

namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettings[] = "org.freedesktop.portal.Settings";
constexpr char kNamespace[] = "org.gnome.desktop.interface";
constexpr char kKey[] = "enable-animations";

// Read answers the value inside one more variant than SettingChanged carries it.
std::optional<bool> boolIn(const sdbus::Variant& v) {
    if (v.containsValueOfType<bool>()) return v.get<bool>();
    if (v.containsValueOfType<sdbus::Variant>()) return boolIn(v.get<sdbus::Variant>());
    return std::nullopt;
}

class PortalWatch final : public ReduceMotionWatch {
public:
    explicit PortalWatch(std::function<void(bool)> onChange) : onChange_(std::move(onChange)) {
        thread_ = std::thread([this] { run(); });
    }

    ~PortalWatch() override {
        {
            std::lock_guard lock(mu_);
            stopping_ = true;
            if (conn_) conn_->leaveEventLoop();  // also ends a loop not yet entered
        }
        thread_.join();
    }

private:
    void run() {
        try {
            {
                std::lock_guard lock(mu_);
                if (stopping_) return;
                conn_ = sdbus::createSessionBusConnection();
            }
            proxy_ = sdbus::createProxy(*conn_, kPortal, kPath);
            proxy_->uponSignal("SettingChanged")
                .onInterface(kSettings)
                .call([this](const std::string& ns, const std::string& key, const sdbus::Variant& value) {
                    if (ns != kNamespace || key != kKey) return;
                    changed_ = true;  // newer than whatever the first read answers
                    if (auto on = boolIn(value)) report(!*on);
                });
            proxy_->finishRegistration();
            // Asked without waiting: a portal that starts slowly, or never answers, holds nothing up.
            proxy_->callMethodAsync("Read")
                .onInterface(kSettings)
                .withArguments(std::string(kNamespace), std::string(kKey))
                .uponReplyInvoke([this](const sdbus::Error* err, const sdbus::Variant& value) {
                    if (err || changed_) return;
                    if (auto on = boolIn(value)) report(!*on);
                });
            conn_->enterEventLoop();
        } catch (const sdbus::Error&) {
            // No session bus or no portal: motion stays as it is.
        }
    }

    // Runs on the loop's thread only.
    void report(bool reduce) {
        if (last_ == reduce) return;
        last_ = reduce;
        onChange_(reduce);
    }

    std::function<void(bool)> onChange_;
    std::mutex mu_;
    bool stopping_ = false;
    std::unique_ptr<sdbus::IConnection> conn_;
    std::unique_ptr<sdbus::IProxy> proxy_;
    bool changed_ = false;
    std::optional<bool> last_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<ReduceMotionWatch> WatchReduceMotion(std::function<void(bool reduce)> onChange) {
    return std::make_unique<PortalWatch>(std::move(onChange));
}

}  // namespace korvane::platform
