/*
 * Fills Info from the build's recorded version, commit and date, plus a compiler name chosen by
 * the preprocessor and the platform string, then formats it for String and Long. stringOf and
 * longOf take Info explicitly, so the formats can be checked with any values.
 */
#include "version/version.h"

#include "platform/texts.h"
#include "version/build_info.h"

#include <fmt/format.h>

namespace korvane::version {

const std::string_view Version = KORVANE_BUILD_VERSION;
const std::string_view Commit = KORVANE_BUILD_COMMIT;
const std::string_view Date = KORVANE_BUILD_DATE;

namespace {

// Two macro levels make the argument expand first, so the version number is stringized rather than
// the macro's name.
#define KORVANE_STR2(x) #x
#define KORVANE_STR(x) KORVANE_STR2(x)
#if defined(__clang__)
// Clang is checked first because it also defines __GNUC__.
constexpr std::string_view kCompiler =
    "clang " KORVANE_STR(__clang_major__) "." KORVANE_STR(__clang_minor__) "." KORVANE_STR(__clang_patchlevel__);
#elif defined(__GNUC__)
constexpr std::string_view kCompiler =
    "g++ " KORVANE_STR(__GNUC__) "." KORVANE_STR(__GNUC_MINOR__) "." KORVANE_STR(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_VER)
constexpr std::string_view kCompiler = "msvc " KORVANE_STR(_MSC_VER);
#else
constexpr std::string_view kCompiler = "unknown";
#endif

Info buildInfo() { return Info{Version, Commit, Date, kCompiler, platform::Platform()}; }

}  // namespace

std::string_view orNone(std::string_view value) { return value.empty() ? "unknown" : value; }

std::string stringOf(const Info& info) {
    return info.commit.empty() ? std::string(info.version) : fmt::format("{} ({})", info.version, info.commit);
}

std::string longOf(std::string_view program, const Info& info) {
    // The labels are padded to ten characters, so every value starts in column 11; only commit and
    // date fall back to "unknown".
    return fmt::format("{} {}\ncommit:   {}\nbuilt:    {}\ncompiler: {}\nplatform: {}", program, info.version,
                       orNone(info.commit), orNone(info.date), info.compiler, info.platform);
}

std::string String() { return stringOf(buildInfo()); }

std::string Long(std::string_view program) { return longOf(program, buildInfo()); }

}  // namespace korvane::version
