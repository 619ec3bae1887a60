/*
 * Exercises EnsurePrivateDir in a fresh temporary directory: creation under a zero umask,
 * acceptance of an own directory even when others can read it, and one rejection each for a
 * world-writable, symlinked, non-directory and foreign-owned path, each checked against
 * ErrUnsafeDir and its exact message.
 */
#include "platform/privatedir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace korvane;

TEST(PrivateDir, CreatedOwnerOnlyOrCheckedForStrangers) {
    std::string tmpl = (fs::temp_directory_path() / "private-XXXXXX").string();
    const fs::path base = mkdtemp(tmpl.data());
    ::umask(022);

    // Missing: created 0700, whatever the umask.
    const fs::path fresh = base / "fresh";
    ::umask(0);
    // An empty error converts to false, so EXPECT_FALSE here means the call succeeded.
    EXPECT_FALSE(platform::EnsurePrivateDir(fresh));
    ::umask(022);
    struct stat st {};
    ASSERT_EQ(::lstat(fresh.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Masked to permission and special bits so the file-type bits of st_mode stay out of the
    // comparison.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_FALSE(platform::EnsurePrivateDir(fresh)) << "an own private directory is fine as it is";
    ::chmod(fresh.c_str(), 0755);
    EXPECT_FALSE(platform::EnsurePrivateDir(fresh)) << "readable by others is fine; writable is not";

    fs::create_directory(base / "open");
    ::chmod((base / "open").c_str(), 01777);
    fs::create_directory_symlink(fresh, base / "link");
    std::ofstream(base / "file") << "x";
    // The foreign-owned case needs a directory someone else owns: as root one is made and given to
    // uid 65534; otherwise / is used, owned by uid 0.
    const std::string other = ::geteuid() == 0 ? (base / "theirs").string() : "/";
    if (::geteuid() == 0) {
        fs::create_directory(other);
        ::chmod(other.c_str(), 0700);
        ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
    }
    struct {
        std::string dir, why;
    } cases[] = {
        {(base / "open").string(), "it is writable by other users (mode 1777)"},
        {(base / "link").string(), "it is a symbolic link"},
        {(base / "file").string(), "it is not a directory"},
        {other, ::geteuid() == 0 ? "it belongs to uid 65534, not to this user (uid 0)"
                                 : "it belongs to uid 0, not to this user (uid " + std::to_string(::geteuid()) + ")"},
    };
    for (const auto& c : cases) {
        auto err = platform::EnsurePrivateDir(c.dir);
        EXPECT_TRUE(base::Is(err, platform::ErrUnsafeDir)) << c.dir << ": " << err.Text();
        EXPECT_EQ(err.Text(), "unsafe directory " + c.dir + ": " + c.why);
    }

    // A directory that cannot be created is not unsafe, only missing.
    auto missing = platform::EnsurePrivateDir((base / "no/such/parent").string());
    // A missing parent yields the plain create error with ENOENT's strerror text, not
    // ErrUnsafeDir.
    EXPECT_FALSE(base::Is(missing, platform::ErrUnsafeDir));
    EXPECT_EQ(missing.Text(), "create " + (base / "no/such/parent").string() + ": No such file or directory");
    fs::remove_all(base);
}
