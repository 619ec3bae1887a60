// kvctl carries its C++ runtime inside the executable, so a run does not pay for loading and relocating
// libstdc++ (see CMakeLists.txt). Debian ships {fmt} only as a shared library, and that library would bring
// libstdc++.so back; so this file compiles, from {fmt}'s own headers, the few out-of-line functions of the
// library that kvctl calls. The build checks that kvctl needs neither shared library: a function newly
// called elsewhere shows up there by name, and belongs in the list below.
#define FMT_HEADER_ONLY 1
#include <fmt/format.h>

#include <cstdint>
#include <string>

namespace {

// Taking their addresses makes the compiler emit the inline definitions, which the linker then prefers to
// the shared library's.
[[gnu::used]] const void* const kOutOfLine[] = {
    reinterpret_cast<const void*>(static_cast<std::string (*)(fmt::string_view, fmt::format_args)>(&fmt::vformat)),
    reinterpret_cast<const void*>(static_cast<bool (*)(std::uint32_t)>(&fmt::detail::is_printable)),
    reinterpret_cast<const void*>(&fmt::detail::throw_format_error),
    reinterpret_cast<const void*>(&fmt::detail::assert_fail),  // checks of unoptimised builds
};

}  // namespace
