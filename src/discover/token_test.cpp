/*
 * Checks the forms of the token file that token accepts, that the environment variable wins over
 * the file, and that only TCP endpoints get a token. It also checks that Find pairs a named TCP
 * endpoint with a layout whose state directory comes from KORVANE_STATE_DIR.
 */
#include "discover/find.h"

#include "discover/testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace korvane::discover {
namespace {

// Fake environment that answers only KORVANE_TOKEN; an empty tokenVar makes the variable count as
// unset, so the file is read.
platform::EnvView envWith(std::string tokenVar) {
    return [tokenVar](std::string_view name) { return name == "KORVANE_TOKEN" ? tokenVar : std::string(); };
}

TEST(Token, FileForms) {
    testing::TempDir dir;
    paths::Layout layout;
    layout.StateDir = dir.path.string();
    const ipc::Endpoint tcp{"tcp", "127.0.0.1:7373"};
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        std::string want;
    };
    const Case cases[] = {
        {"bare token with line break", "s3cret\n", "s3cret"},
        {"bare token in white space", "  \t s3cret \r\n", "s3cret"},
        {"JSON object", R"(  {"token": "j50n", "other": 1})", "j50n"},
        {"JSON without token", R"({"other": "x"})", ""},
        {"JSON token not a text", R"({"token": 42})", ""},
        {"JSON that does not decode", R"({"token": "x")", ""},
        {"JSON with trailing text", R"({"token": "x"} y)", ""},
        {"empty file", "", ""},
        {"white space only", " \n", ""},
        {"no file", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file before each case keeps a previous case's content out of the "no file"
        // case.
        std::filesystem::remove(dir / "ipc.token");
        if (c.content) std::ofstream(dir / "ipc.token") << c.content;
        // Malformed JSON, a non-string token and text after the object all give empty rather than
        // the raw text, because content starting with "{" is never taken as a bare token.
        EXPECT_EQ(token(tcp, layout, envWith("")), c.want);
    }

    std::ofstream(dir / "ipc.token") << "from-file";
    EXPECT_EQ(token(tcp, layout, envWith("from-env")), "from-env") << "the variable wins over the file";
    EXPECT_EQ(token(ipc::Endpoint{"unix", "/x.sock"}, layout, envWith("from-env")), "") << "only tcp has a token";
    EXPECT_EQ(token(ipc::Endpoint{"npipe", "korvaned"}, layout, envWith("")), "");
}

// A TCP endpoint named by a flag is paired with the default layout, whose state directory holds the token.
TEST(Token, NamedTCPEndpointUsesTheDefaultLayout) {
    testing::TempDir dir;
    std::ofstream(dir / "ipc.token") << "dev-token\n";
    ::unsetenv("KORVANE_ROOT");
    ::unsetenv("KORVANE_TOKEN");
    ::setenv("KORVANE_STATE_DIR", dir.path.c_str(), 1);
    // The state directory variable is set only around Find and cleared before Token runs, so the
    // returned layout must already carry that directory; with KORVANE_TOKEN unset, the file is the
    // only source.
    auto f = Find(base::Background(), "tcp:127.0.0.1:1");
    ::unsetenv("KORVANE_STATE_DIR");
    // ASSERT stops here, since f->Endpoint and f->Layout are not usable when Find failed.
    ASSERT_TRUE(f) << f.error().Text();
    EXPECT_EQ(Token(f->Endpoint, f->Layout), "dev-token");
}

}  // namespace
}  // namespace korvane::discover
