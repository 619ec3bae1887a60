/*
 * Table test for WebHost: addresses whose host is found, and addresses that must give an empty
 * result.
 */
#include "base/url.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::base {
namespace {

TEST(WebHost, FindsTheHostAWebAddressLeadsTo) {
    struct Case {
        // std::string fields let a case build its address at run time, as the 254-byte host does.
        std::string url, host;
    } cases[] = {
        {"https://korvane.app/device", "korvane.app"},
        {"http://127.0.0.1:34171/device", "127.0.0.1"},
        {"https://sign-in.example.com", "sign-in.example.com"},
        {"https://korvane.app?code=1", "korvane.app"},
        {"https://korvane.app#x", "korvane.app"},
        // The user information is what a person might misread as the host.
        {"https://korvane.app@evil.example/device", "evil.example"},
        {"https://a@b@evil.example:8443/", "evil.example"},
        {"https://[::1]:8443/device", "[::1]"},
        // Not a web address with a host.
        {"", ""},
        {"http://", ""},
        {"https:///device", ""},
        {"https://:443/", ""},
        {"https://[]/", ""},
        {"https://[::1/", ""},
        {"HTTPS://korvane.app/", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"mailto:support@korvane.app", ""},
        {"https://korvane app/", ""},
        {"https://korvane.app\n.evil/", ""},
        {"https://" + std::string(254, 'a') + "/", ""},
    };
    // Each failure prints the address. The last case's host is one byte past the 253-byte limit.
    for (const Case& c : cases) EXPECT_EQ(WebHost(c.url), c.host) << c.url;
}

}  // namespace
}  // namespace korvane::base
