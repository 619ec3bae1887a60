/*
 * Checks the version texts with fixed Info values, both full and with commit and date missing, and
 * against what this build recorded.
 */
#include "version/version.h"

#include "base/time.h"
#include "platform/texts.h"

#include <gtest/gtest.h>

namespace korvane::version {
namespace {

TEST(Version, Texts) {
    const Info full{"v1.0.2", "0123456789ab", "2026-01-02T03:04:05Z", "g++ 12.2.0", "linux/amd64"};
    EXPECT_EQ(stringOf(full), "v1.0.2 (0123456789ab)");
    EXPECT_EQ(longOf("kvctl", full),
              "kvctl v1.0.2\n"
              "commit:   0123456789ab\n"
              "built:    2026-01-02T03:04:05Z\n"
              "compiler: g++ 12.2.0\n"
              "platform: linux/amd64");

    const Info bare{"v1.0.2", "", "", "g++ 12.2.0", "linux/amd64"};
    EXPECT_EQ(stringOf(bare), "v1.0.2");
    EXPECT_EQ(longOf("korvane-gui", bare),
              "korvane-gui v1.0.2\n"
              "commit:   unknown\n"
              "built:    unknown\n"
              "compiler: g++ 12.2.0\n"
              "platform: linux/amd64");
}

// What this build recorded: the release version, and commit facts that are either absent or well formed.
TEST(Version, ThisBuild) {
    EXPECT_EQ(Version, "v1.0.2");
    EXPECT_LE(Commit.size(), 12u);
    // Commit and date come from the same checkout, so they must be both empty or both present.
    EXPECT_EQ(Commit.empty(), Date.empty());
    if (!Date.empty()) {
        // A recorded date must parse as RFC 3339 and end in 'Z', the UTC form.
        EXPECT_TRUE(base::ParseRFC3339(Date).has_value()) << Date;
        EXPECT_EQ(Date.back(), 'Z');
    }
    const std::string text = Long("kvctl");
    EXPECT_TRUE(text.starts_with("kvctl v1.0.2\ncommit:   ")) << text;
    // The compiler line is expected to come from the GCC branch of kCompiler.
    EXPECT_NE(text.find("\ncompiler: g++ "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\nplatform: " + std::string(platform::Platform()))) << text;
}

}  // namespace
}  // namespace korvane::version
