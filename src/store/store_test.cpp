/*
 * Tests the store on real files in a throwaway directory whose name holds non-ASCII bytes, which
 * exercises path conversion to and from the system. The tests cover directory creation and
 * permissions, atomic replacement and its failure path, JSON reads that fail as missing, malformed
 * or wrong-shaped, and a JSON round trip with exact layout.
 */
#include "store/store.h"

#include "platform/path.h"
#include "platform/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using namespace korvane;

namespace {

// A fresh directory, its name not plain ASCII so that paths reach the system as UTF-8 (UTF-16 on Windows).
struct TempDir {
    fs::path path;
    TempDir() {
        // A random_device number in the name keeps separate runs from sharing a directory.
        path = fs::temp_directory_path() /
               platform::FilePath("store-J\xC3\xBCrgen-" + std::to_string(std::random_device{}()));
        fs::create_directory(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string operator/(std::string_view name) const {
        return platform::PathText(path / platform::FilePath(name));
    }
};

std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(platform::PathText(e.path().filename()));
    // Sorting makes listings compare equal whatever order the directory is iterated in.
    std::sort(out.begin(), out.end());
    return out;
}

// On Windows a file has the access of its directory: the permission bits asked for do not apply there.
const bool kModes = platform::Build() != "windows";

unsigned modeOf(const std::string& p) {
    // Masking with perms::mask keeps only the permission bits, for comparison with octal modes.
    return static_cast<unsigned>(fs::status(platform::FilePath(p)).permissions() & fs::perms::mask);
}

}  // namespace

TEST(WriteFile, CreatesOwnerOnlyDirectoriesAndReplacesAtomically) {
    TempDir t;
    const std::string file = t / "a/b/gui.json";
    ASSERT_FALSE(store::WriteFile(file, "one", 0600));
    // The second write, with 0644, checks that perm applies to the replacing file rather than
    // being kept from the first.
    ASSERT_FALSE(store::WriteFile(file, "two", 0644));
    EXPECT_EQ(*store::ReadFile(file), "two");
    EXPECT_EQ(names(platform::FilePath(t / "a/b")),
              std::vector<std::string>{"gui.json"});  // no temporary file
    if (kModes) {
        EXPECT_EQ(modeOf(file), 0644u);
        EXPECT_EQ(modeOf(t / "a"), 0700u);
        EXPECT_EQ(modeOf(t / "a/b"), 0700u);
    }
}

TEST(WriteFile, FailureLeavesTargetAndNoTemporaryFile) {
    TempDir t;
    const std::string target = t / "gui.json";
    // The target is a non-empty directory, so the rename step fails after the temporary file is
    // written; the listing then shows it was removed.
    fs::create_directory(platform::FilePath(target));  // a rename over a non-empty directory fails
    std::ofstream(platform::FilePath(t / "gui.json/keep")) << "x";
    base::Error err = store::WriteFile(target, "data", 0600);
    ASSERT_TRUE(err);
    EXPECT_NE(err.Text().find("rename"), std::string::npos) << err.Text();
    EXPECT_EQ(names(t.path), std::vector<std::string>{"gui.json"});
    EXPECT_TRUE(fs::exists(platform::FilePath(t / "gui.json/keep")));

    // A file where a directory must be.
    std::ofstream(platform::FilePath(t / "file")) << "x";
    // Creating a directory below a plain file fails in the mkdir step, before any data is written.
    EXPECT_EQ(store::WriteFile(t / "file/x.json", "data", 0600).Text(),
              "mkdir " + (t / "file") + ": not a directory");
}

TEST(ReadJSON, MissingMalformedAndWrongShape) {
    TempDir t;
    nlohmann::ordered_json value;
    EXPECT_TRUE(base::Is(store::ReadJSON(t / "none.json", value), store::ErrNotFound));
    // A missing parent directory reports ErrNotFound, just like a missing file.
    EXPECT_TRUE(base::Is(store::ReadJSON(t / "no/such/dir.json", value), store::ErrNotFound));

    std::ofstream(platform::FilePath(t / "bad.json")) << "{\"a\": ";
    base::Error err = store::ReadJSON(t / "bad.json", value);
    ASSERT_TRUE(err);
    EXPECT_TRUE(err.Text().starts_with("parse bad.json: ")) << err.Text();
    ASSERT_NE(base::As<store::DecodeError>(err), nullptr);
    EXPECT_EQ(err.Text(), "parse bad.json: " + base::As<store::DecodeError>(err)->Message);

    std::ofstream(platform::FilePath(t / "shape.json")) << "[1]";
    std::map<std::string, int> m;
    // "[1]" parses as JSON but cannot become a map, so get<T> throws and ReadJSON reports it under
    // the same "parse" prefix.
    err = store::ReadJSON(t / "shape.json", m);
    ASSERT_TRUE(err);
    EXPECT_TRUE(err.Text().starts_with("parse shape.json: ")) << err.Text();
}

TEST(WriteJSON, IndentedByTwoWithoutFinalLineBreak) {
    TempDir t;
    // ordered_json keeps insertion order, so "b" is written before "a" in the expected text.
    nlohmann::ordered_json v = {{"b", 1}, {"a", {{"x", true}}}};
    ASSERT_FALSE(store::WriteJSON(t / "x.json", v, 0600));
    EXPECT_EQ(*store::ReadFile(t / "x.json"), "{\n  \"b\": 1,\n  \"a\": {\n    \"x\": true\n  }\n}");
    if (kModes) {
        EXPECT_EQ(modeOf(t / "x.json"), 0600u);
    }
    nlohmann::ordered_json back;
    ASSERT_FALSE(store::ReadJSON(t / "x.json", back));
    EXPECT_EQ(back, v);
}
