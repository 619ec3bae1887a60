/*
 * Tests the user-facing wording. Friendly turns errors into sentences, FriendlyState words the
 * service's last tunnel error, capitalise tidies raw messages, and Bytes and Elapsed format
 * counters. Every row pairs an input with the exact expected text, so a wording change must be
 * made in both places.
 */
#include "gui/app/errors.h"
#include "gui/app/format.h"
#include "gui/app/website.h"

#include "discover/discover.h"
#include "ipc/endpoint.h"
#include "ipc/errors.h"
#include "ipc/records.h"
#include "platform/privatedir.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::gui::app;

namespace {
// Builds an error as the service would send it, with a code and a message, through the ipc
// conversion.
base::Error service(std::string code, std::string message) {
    return ipc::ToError(ipc::Error{.Code = std::move(code), .Message = std::move(message)});
}
}  // namespace

// Known service codes map to fixed sentences whatever their message. Unknown codes, bad_request
// and not_supported fall back to capitalise applied to the message, and a null error gives an
// empty string. The update-failure sentence embeds the configured website.
TEST(Friendly, ByKindOfError) {
    const std::string update = "The update couldn't be installed. Download the latest version from " +
                               std::string(Website()) + ".";
    struct Case {
        base::Error err;
        std::string want;
    } cases[] = {
        {base::Error(), ""},
        {base::Wrap(discover::ErrAccessDenied, "{} (unix:/x)", discover::ErrAccessDenied),
         "Korvane's background service is running, but this account isn't allowed to control it.\n"
         "Sign out and back in, or reinstall Korvane to repair its permissions."},
        {base::Wrap(ipc::ErrUnreachable, "{} at unix:/x", ipc::ErrUnreachable), "Korvane's background service isn't running."},
        {service("conflict", "x"), "Korvane is busy with another request. Try again in a moment."},
        {service("no_update", "x"), "You're already on the newest version."},
        {service("rate_limited", "x"), "Too many requests. Wait a moment and try again."},
        {service("unauthorized", "x"),
         "This app doesn't have permission to control Korvane.\n"
         "Sign out and back in, or reinstall Korvane to repair its permissions."},
        {service("engine_error", "x"), "Couldn't bring the tunnel up. Check Settings for details."},
        {service("login_denied", "x"), "The sign-in was declined in the browser."},
        {service("not_signed_in", "x"), "You're not signed in."},
        {service("login_expired", "x"), "That sign-in request expired. Start a new one."},
        {service("update_failed", "x"), update},
        {service("internal_error", "x"), "Something went wrong inside Korvane."},
        {service("upstream_error", "x"), "Can't reach Korvane right now. Check your internet connection."},
        {service("daemon_stopping", "x"), "Korvane is shutting down."},
        {service("no_nodes_available", "x"), "No servers are available right now. Try again in a moment."},
        {service("bad_request", "country: unknown code \"XX\""), "Unknown code \"XX\""},
        {service("not_supported", "not on this build"), "Not on this build"},
        {service("teapot", "i am one"), "I am one"},
        // A service error found inside a wrapper is still worded by its code.
        {base::Wrap(service("conflict", "x"), "connect: {}", "conflict: x"),
         "Korvane is busy with another request. Try again in a moment."},
        {base::New("connection reset by peer"), "Connection reset by peer"},
        {base::New("dial: connection refused"), "Connection refused"},
        {base::New("open a browser: access is denied"), "Open a browser: access is denied"},
        {base::Wrap(platform::ErrUnsafeDir, "unsafe directory /tmp/korvane-7: it is a symbolic link"),
         "Korvane won't use a folder that another account can change (unsafe directory /tmp/korvane-7: it is a "
         "symbolic link). Remove it, or set XDG_RUNTIME_DIR to a directory only you can write to."},
    };
    // The error's own text is printed on failure to identify the row.
    for (const auto& c : cases) EXPECT_EQ(Friendly(c.err), c.want) << c.err.Text();
    // WebsiteURL must be exactly the https form of Website.
    EXPECT_TRUE(WebsiteURL().starts_with("https://"));
    EXPECT_EQ(WebsiteURL(), "https://" + std::string(Website()));
}

// FriendlyState matches phrases regardless of case: a lost session, a shortage of nodes, and
// several kinds of network failure. Any other non-empty text becomes a generic failure, and empty
// stays empty.
TEST(Friendly, StateAndCapitalise) {
    struct Case {
        std::string in, want;
    } states[] = {
        {"", ""},
        {"please SIGN IN AGAIN", "Your session expired. Sign in again."},
        {"user not signed in", "Your session expired. Sign in again."},
        {"no nodes in region", "No servers were available."},
        {"NO_NODES", "No servers were available."},
        {"network is unreachable", "Couldn't reach the network."},
        {"lookup x: no such host", "Couldn't reach the network."},
        {"dial: Connection Refused", "Couldn't reach the network."},
        {"handshake TIMEOUT", "Couldn't reach the network."},
        {"tls: bad certificate", "The connection failed."},
    };
    for (const auto& c : states) EXPECT_EQ(FriendlyState(c.in), c.want) << c.in;

    // capitalise drops a leading prefix only when it is a single word followed by a colon and a
    // space, as in "dial: connection refused". A prefix of several words, or a colon with no space
    // after it, is kept, and a non-ASCII first letter is upper-cased too.
    Case caps[] = {
        {"", ""}, {"x", "X"}, {"dial: connection refused", "Connection refused"}, {"op: ", ""},
        {"two words: kept", "Two words: kept"}, {"nocolon", "Nocolon"}, {"a:b", "A:b"}, {"é", "É"},
    };
    for (const auto& c : caps) EXPECT_EQ(capitalise(c.in), c.want) << c.in;
}

// Negative sizes count as zero, and units step by 1024 up to TB. One decimal is shown only below
// 100 of a unit, and the count keeps growing past TB (2000 TB).
TEST(Format, Bytes) {
    struct Case {
        int64_t n;
        std::string want;
    } cases[] = {
        {-5, "0 bytes"},
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {102349, "100.0 KB"},  // 99.95 KB: below 100 before formatting, so one decimal
        {100 * 1024, "100 KB"},
        {1024 * 1024, "1.0 MB"},
        {int64_t(5) << 40, "5.0 TB"},
        {int64_t(2000) << 40, "2000 TB"},
    };
    for (const auto& c : cases) EXPECT_EQ(Bytes(c.n), c.want) << c.n;
}

// Prints hours, minutes and seconds, truncating fractions (3661.9 s is 01:01:01). A zero or future
// start counts as no time, and hours may run past two digits.
TEST(Format, Elapsed) {
    const auto now = base::Time::FromUnix(1'000'000);
    EXPECT_EQ(Elapsed(base::Time{}, now), "00:00:00");
    EXPECT_EQ(Elapsed(now.Add(-std::chrono::milliseconds(3661900)), now), "01:01:01");
    EXPECT_EQ(Elapsed(now.Add(std::chrono::seconds(5)), now), "00:00:00");
    EXPECT_EQ(Elapsed(now.Add(-std::chrono::hours(100) - std::chrono::seconds(59)), now), "100:00:59");
}
