// The client-area animation setting of the system's visual effects, read once at start. Following its changes
// needs a window that receives WM_SETTINGCHANGE; until one does, a change applies at the next start.
#include "platform/motion.h"

#include <windows.h>

namespace korvane::platform {

namespace {
struct StartupRead final : ReduceMotionWatch {};
}  // namespace

std::unique_ptr<ReduceMotionWatch> WatchReduceMotion(std::function<void(bool reduce)> onChange) {
    BOOL animate = TRUE;
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0)) onChange(animate == FALSE);
    return std::make_unique<StartupRead>();
}

}  // namespace korvane::platform
