/*
 * Table test for ParseWebLink and IsWebPage. It covers the scheme lowered in URL and Scheme, the
 * host found after the user information and before the port, links that parse but are not web
 * pages, and the exact error texts for refused links.
 */
#include "base/weblink.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::base {
namespace {

TEST(WebLink, SchemeHostAndRefusals) {
    struct Case {
        const char* text;
        const char* url;  // nullptr: a parse error, `host` then holds its text
        const char* scheme;
        const char* host;
        bool page;
    } cases[] = {
        {"https://example.com/device?code=AB", "https://example.com/device?code=AB", "https", "example.com", true},
        {"HTTP://user@127.0.0.1:8080/x", "http://user@127.0.0.1:8080/x", "http", "127.0.0.1", true},
        // What a person reads first is not where the link leads.
        {"https://sign-in.korvane.example@evil.example/device", "https://sign-in.korvane.example@evil.example/device",
         "https", "evil.example", true},
        {"https://a@b@evil.example:8443/", "https://a@b@evil.example:8443/", "https", "evil.example", true},
        {"http://[::1]:9/x", "http://[::1]:9/x", "http", "[::1]", true},
        {"https://korvane.app?code=1", "https://korvane.app?code=1", "https", "korvane.app", true},
        {"https://korvane.app#x", "https://korvane.app#x", "https", "korvane.app", true},
        {"https://", "https://", "https", "", false},
        {"https:///path", "https:///path", "https", "", false},
        {"https://:443/", "https://:443/", "https", "", false},
        {"http://[]/x", "http://[]/x", "http", "", false},
        {"https://[::1/", "https://[::1/", "https", "", false},
        {"javascript:alert(1)", "javascript:alert(1)", "javascript", "", false},
        {"file:///etc/passwd", "file:///etc/passwd", "file", "", false},
        {"mailto:support@korvane.app", "mailto:support@korvane.app", "mailto", "", false},
        {"example.com/device", "example.com/device", "", "", false},
        {"", "", "", "", false},
        {"https://a.com/\n", nullptr, "", "parse \"https://a.com/\\n\": invalid control character in URL", false},
        {"https://a.com/\x1b[2J", nullptr, "", "parse \"https://a.com/\\x1b[2J\": invalid control character in URL",
         false},
        {"https://a.com/%zz", nullptr, "", "parse \"https://a.com/%zz\": invalid URL escape", false},
        {"https://korvane app/", nullptr, "", "parse \"https://korvane app/\": invalid character \" \" in host name",
         false},
        {"https://a{b}.com/", nullptr, "", "parse \"https://a{b}.com/\": invalid character \"{\" in host name", false},
        {"://x", nullptr, "", "parse \"://x\": missing protocol scheme", false},
    };
    // Error cases reuse the host field for the expected message, which quotes the text with
    // control characters escaped as \n or \x1b.
    for (const auto& c : cases) {
        auto link = ParseWebLink(c.text);
        if (!c.url) {
            ASSERT_FALSE(link) << c.text;
            EXPECT_EQ(link.error().Text(), c.host);
            continue;
        }
        // The streamed message, and with it link.error(), is evaluated only when the assertion
        // fails, that is, when link holds an error.
        ASSERT_TRUE(link) << c.text << ": " << link.error().Text();
        EXPECT_EQ(link->URL, c.url);
        // A link with no "scheme:" prefix, such as "example.com/device", has an empty Scheme.
        EXPECT_EQ(link->Scheme, c.scheme) << c.text;
        EXPECT_EQ(link->Host, c.host) << c.text;
        EXPECT_EQ(IsWebPage(*link), c.page) << c.text;
    }
    // No name is longer than 253 bytes.
    EXPECT_TRUE(IsWebPage(*ParseWebLink("https://" + std::string(253, 'a') + "/")));
    // A 254-byte host still parses, so only IsWebPage's length check tells the two cases apart.
    // The dereference relies on both parses succeeding.
    EXPECT_FALSE(IsWebPage(*ParseWebLink("https://" + std::string(254, 'a') + "/")));
}

}  // namespace
}  // namespace korvane::base
