// Token file contents of any shape: never a crash, and a token never carries surrounding white space.
#include "discover/find.h"

#include "base/gofmt.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string token = korvane::discover::tokenFrom(content);
    if (!korvane::base::TrimSpace(content).starts_with("{") && token != korvane::base::TrimSpace(content)) std::abort();
    return 0;
}
