// The build's version strings, for --version output and diagnostics.
#pragma once

#include <string>
#include <string_view>

namespace korvane::version {

// The release version, "v1.0.2".
extern const std::string_view Version;
// The commit this program was built from, at most 12 characters; empty when the build had no checkout.
extern const std::string_view Commit;
// The commit's time, RFC 3339 in UTC; empty when the build had no checkout.
extern const std::string_view Date;

// Version, followed by " (Commit)" when Commit is non-empty: "v1.0.2 (0123456789ab)".
std::string String();

// Five lines without a final line break, every value starting in column 11:
//   korvane-gui v1.0.2
//   commit:   0123456789ab
//   built:    2026-01-02T03:04:05Z
//   compiler: g++ 12.2.0
//   platform: linux/amd64
// A missing commit or date prints "unknown".
std::string Long(std::string_view program);

// The facts Long and String format; the functions above use the build's own.
struct Info {
    std::string_view version, commit, date, compiler, platform;
};
std::string stringOf(const Info& info);
std::string longOf(std::string_view program, const Info& info);
// `value`, or "unknown" when it is empty.
std::string_view orNone(std::string_view value);

}  // namespace korvane::version
