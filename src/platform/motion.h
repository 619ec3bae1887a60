// The desktop's wish for less motion: whether the user turned animations off, followed as it changes.
#pragma once

#include <functional>
#include <memory>

namespace korvane::platform {

class ReduceMotionWatch {
public:
    // Stops following the setting; onChange is not called once this returns.
    virtual ~ReduceMotionWatch() = default;
};

// Starts following the desktop's animation setting. onChange(reduce) runs on a thread of the watch (where
// the setting can only be read at start, before this returns): once when the setting is first read, then at
// every change; reduce is true when animations are off. Where the desktop cannot be asked (no session bus,
// no settings service) it is never called, silently: motion stays on. Never waits for the desktop.
std::unique_ptr<ReduceMotionWatch> WatchReduceMotion(std::function<void(bool reduce)> onChange);

}  // namespace korvane::platform
