#include "platform/privatedir.h"

namespace korvane::platform {

const base::Error ErrUnsafeDir = base::Sentinel("unsafe directory");

base::Error EnsurePrivateDir(const std::string&) { return {}; }

std::string_view UnsafeDirAdvice() { return {}; }

}  // namespace korvane::platform
