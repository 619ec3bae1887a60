// The supervisor's machine: the same code on every platform, over the platform seam.
#include "gui/supervisor/supervisor.h"

#include "platform/process.h"

#include <filesystem>

namespace korvane::gui::supervisor {

namespace {

// Owns a platform ElevatedProcess and forwards both queries unchanged, adapting it to the
// Host::Elevated interface the supervisor polls.
class elevated final : public Host::Elevated {
public:
    explicit elevated(std::unique_ptr<platform::ElevatedProcess> p) : p_(std::move(p)) {}
    base::Result<bool> Exited() override { return p_->Exited(); }
    base::Result<int> ExitCode() override { return p_->ExitCode(); }

private:
    std::unique_ptr<platform::ElevatedProcess> p_;
};

class systemHost final : public Host {
public:
    systemHost(std::string elevator, std::string executable)
        : elevator_(std::move(elevator)), executable_(std::move(executable)) {}

    // Passes the endpoint straight to discovery. An empty endpoint is left for discovery to
    // resolve.
    base::Result<discover::Found> Find(const base::Context& ctx, std::string_view endpoint) override {
        return discover::Find(ctx, endpoint);
    }
    base::Result<std::string> Executable() override {
        // A non-empty path given at construction replaces the running program's path. The
        // supervisor looks for the daemon beside whichever path this returns.
        if (!executable_.empty()) return executable_;
        return platform::Executable();
    }
    base::Result<std::string> LookPath(std::string_view name) override { return platform::LookPath(name); }
    bool IsFile(const std::string& path) override {
        std::error_code ec;
        auto status = std::filesystem::status(path, ec);
        // The error-code overload never throws. Any status error, such as a missing or unreadable
        // path, counts as "not a file", and directories are rejected.
        return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
    }
    Output RunHidden(const base::Context& ctx, const std::string& program, const std::vector<std::string>& args,
                     std::chrono::nanoseconds limit) override {
        // Copies the platform result into Host::Output, keeping the combined output text and the
        // run's error side by side.
        auto out = platform::RunHidden(ctx, program, args, limit);
        return {std::move(out.text), std::move(out.err)};
    }
    base::Result<std::unique_ptr<Elevated>> StartElevated(const std::string& program,
                                                          const std::vector<std::string>& args) override {
        // The elevator name is passed through unchanged. When it is empty, the platform chooses
        // its default approval tool.
        auto p = platform::StartElevated(program, args, elevator_);
        if (!p) return p.error();
        return std::unique_ptr<Elevated>(std::make_unique<elevated>(std::move(*p)));
    }
    std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }
    base::Error Sleep(const base::Context& ctx, std::chrono::nanoseconds d) override {
        // Converts to the context's steady-clock duration, so the wait ends early with the
        // context's error when ctx ends.
        return ctx.Sleep(std::chrono::duration_cast<base::SteadyClock::duration>(d));
    }

private:
    std::string elevator_;
    std::string executable_;
};

}  // namespace

std::shared_ptr<Host> SystemHost(std::string elevator, std::string executable) {
    // Returns shared ownership because Supervisor keeps its Host as a shared_ptr.
    return std::make_shared<systemHost>(std::move(elevator), std::move(executable));
}

}  // namespace korvane::gui::supervisor
