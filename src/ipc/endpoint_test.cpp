/*
 * Tests ParseEndpoint against tables of accepted and rejected texts, and the texts an Endpoint
 * produces.
 */
#include "ipc/endpoint.h"

#include <gtest/gtest.h>

namespace korvane::ipc {
namespace {

TEST(ParseEndpoint, Accepts) {
    struct {
        const char* text;
        const char* scheme;
        const char* addr;
    } cases[] = {
        {"npipe:korvaned", "npipe", "korvaned"},
        {"npipe://korvaned", "npipe", "korvaned"},
        {R"(npipe:.\pipe\korvaned)", "npipe", "korvaned"},
        {R"(npipe://.\pipe\korvaned)", "npipe", "korvaned"},
        {"npipe://", "npipe", ""},
        {"  tcp://host:port  ", "tcp", "host:port"},
        {"tcp:127.0.0.1:7373", "tcp", "127.0.0.1:7373"},
        {"unix:run.sock", "unix", "/run.sock"},
        {"unix:///run/k.sock", "unix", "/run/k.sock"},
        {"/run/korvane/korvaned.sock", "unix", "/run/korvane/korvaned.sock"},
        {R"(\\.\pipe\korvaned)", "unix", R"(\\.\pipe\korvaned)"},
    };
    // Both the scheme and the address are compared for each text.
    for (auto& c : cases) {
        auto ep = ParseEndpoint(c.text);
        ASSERT_TRUE(ep) << c.text << ": " << ep.error().Text();
        EXPECT_EQ(ep->scheme, c.scheme) << c.text;
        EXPECT_EQ(ep->addr, c.addr) << c.text;
    }
}

// Rejections must match the exact error texts, since callers show them to users.
TEST(ParseEndpoint, Rejects) {
    struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"", "empty endpoint"},
        {" \t ", "empty endpoint"},
        {"tcp:", R"(invalid endpoint "tcp:": want scheme:address)"},
        {"korvaned", R"(invalid endpoint "korvaned": want scheme:address)"},
        {"TCP:host:port", R"(unsupported endpoint scheme "TCP")"},
        {R"(C:\x)", R"(unsupported endpoint scheme "C")"},
    };
    for (auto& c : cases) {
        auto ep = ParseEndpoint(c.text);
        ASSERT_FALSE(ep) << c.text;
        EXPECT_EQ(ep.error().Text(), c.want);
    }
}

// Both npipe and unix endpoints use the placeholder host; only tcp puts its address in the URL.
TEST(Endpoint, Texts) {
    Endpoint pipe{"npipe", "korvaned"};
    EXPECT_EQ(pipe.String(), "npipe:korvaned");
    EXPECT_EQ(pipe.PipePath(), R"(\\.\pipe\korvaned)");
    EXPECT_EQ(pipe.BaseURL(), "http://korvaned");
    Endpoint tcp{"tcp", "127.0.0.1:7373"};
    EXPECT_EQ(tcp.BaseURL(), "http://127.0.0.1:7373");
    EXPECT_EQ(Endpoint({"unix", "/x.sock"}).BaseURL(), "http://korvaned");
}

}  // namespace
}  // namespace korvane::ipc
