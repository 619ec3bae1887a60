#include "store/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace korvane;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "store-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(WriteFile, CreatesOwnerOnlyDirectoriesAndReplacesAtomically) {
    TempDir t;
    fs::path file = t.path / "a" / "b" / "gui.json";
    ASSERT_FALSE(store::WriteFile(file, "one", 0600));
    ASSERT_FALSE(store::WriteFile(file, "two", 0644));
    EXPECT_EQ(*store::ReadFile(file), "two");
    EXPECT_EQ(modeOf(file), 0644u);
    EXPECT_EQ(modeOf(t.path / "a"), 0700u);
    EXPECT_EQ(modeOf(t.path / "a" / "b"), 0700u);
    EXPECT_EQ(names(t.path / "a" / "b"), std::vector<std::string>{"gui.json"});  // no temporary file left
}

TEST(WriteFile, FailureLeavesTargetAndNoTemporaryFile) {
    TempDir t;
    fs::path target = t.path / "gui.json";
    fs::create_directory(target);  // a rename over a non-empty directory fails
    std::ofstream(target / "keep") << "x";
    base::Error err = store::WriteFile(target, "data", 0600);
    ASSERT_TRUE(err);
    EXPECT_NE(err.Text().find("rename"), std::string::npos) << err.Text();
    EXPECT_EQ(names(t.path), std::vector<std::string>{"gui.json"});
    EXPECT_TRUE(fs::exists(target / "keep"));
}

TEST(ReadJSON, MissingMalformedAndWrongShape) {
    TempDir t;
    nlohmann::ordered_json value;
    EXPECT_TRUE(base::Is(store::ReadJSON(t.path / "none.json", value), store::ErrNotFound));

    std::ofstream(t.path / "bad.json") << "{\"a\": ";
    base::Error err = store::ReadJSON(t.path / "bad.json", value);
    ASSERT_TRUE(err);
    EXPECT_TRUE(err.Text().starts_with("parse bad.json: ")) << err.Text();
    ASSERT_NE(base::As<store::DecodeError>(err), nullptr);
    EXPECT_EQ(err.Text(), "parse bad.json: " + base::As<store::DecodeError>(err)->Message);

    std::ofstream(t.path / "shape.json") << "[1]";
    std::map<std::string, int> m;
    err = store::ReadJSON(t.path / "shape.json", m);
    ASSERT_TRUE(err);
    EXPECT_TRUE(err.Text().starts_with("parse shape.json: ")) << err.Text();
}

TEST(WriteJSON, IndentedByTwoWithoutFinalLineBreak) {
    TempDir t;
    nlohmann::ordered_json v = {{"b", 1}, {"a", {{"x", true}}}};
    ASSERT_FALSE(store::WriteJSON(t.path / "x.json", v, 0600));
    EXPECT_EQ(*store::ReadFile(t.path / "x.json"), "{\n  \"b\": 1,\n  \"a\": {\n    \"x\": true\n  }\n}");
    EXPECT_EQ(modeOf(t.path / "x.json"), 0600u);
    nlohmann::ordered_json back;
    ASSERT_FALSE(store::ReadJSON(t.path / "x.json", back));
    EXPECT_EQ(back, v);
}
