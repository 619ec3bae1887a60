// The service-manager back ends behind Hint, and how one is chosen.
#pragma once

#include "service/service.h"

#include <memory>
#include <string>
#include <vector>

namespace korvane::service {

// One service-manager back end.
class provider {
public:
    virtual ~provider() = default;

    // Whether this service manager exists on this system.
    virtual bool available() = 0;
    // The console command for `op`, or the empty text for an unknown op.
    virtual std::string command(std::string_view op) = 0;
    // What the manager says about the service.
    virtual base::Result<Report> describe() = 0;
    // Changing operations: never performed here, they return ErrReadOnly.
    virtual base::Error install(const InstallOptions& options) = 0;
    // Whether the service korvaned is known to the manager (a failure to ask counts as not installed).
    virtual bool installed() = 0;
    virtual Kind kind() = 0;
    // Where the manager keeps the service's definition (empty when not installed or unknown).
    virtual std::string path() = 0;
    virtual base::Error restart() = 0;
    virtual Scope scope() = 0;
    virtual base::Error start() = 0;
    virtual base::Error stop() = 0;
    virtual base::Error uninstall() = 0;
};

// The back ends of this platform (backends_posix.cpp, backends_windows.cpp), in the order they are asked.
std::vector<std::shared_ptr<provider>> backEnds();

// The log directory of the system layout: hints name where the installed service logs, not an override.
std::string systemLogDir();

// The back ends of this platform, and the one among them whose service is installed (null when none).
struct Candidates {
    std::shared_ptr<provider> found;
    std::vector<std::shared_ptr<provider>> all;
};
Candidates candidates();

// The found back end; else the first of the list. Error: "no supported service manager was found on this
// system" when the list is empty.
base::Result<std::shared_ptr<provider>> resolve(const Candidates& c);
base::Result<std::shared_ptr<provider>> resolve();

// Hint over a given set of back ends: resolve; the empty text on failure or when the service is not installed.
std::string hintFrom(const Candidates& c, std::string_view op);

// A back end's part that never changes anything: changing operations return ErrReadOnly.
class readOnlyProvider : public provider {
public:
    base::Error install(const InstallOptions&) override { return ErrReadOnly; }
    base::Error restart() override { return ErrReadOnly; }
    base::Error start() override { return ErrReadOnly; }
    base::Error stop() override { return ErrReadOnly; }
    base::Error uninstall() override { return ErrReadOnly; }
    Scope scope() override { return Scope(ScopeSystem); }
};

}  // namespace korvane::service
