/*
 * Table tests pin the wording of capitalise, friendlyState and friendlyWith, streaming each row's
 * input with any failure so the failing row can be found. The error rows pass "HINT" as the start
 * hint, so the unreachable row does not depend on the service manager.
 */
#include "cli/friendly.h"

#include "discover/discover.h"
#include "ipc/endpoint.h"
#include "ipc/errors.h"
#include "ipc/records.h"
#include "platform/privatedir.h"
#include "platform/texts.h"

#include <gtest/gtest.h>

namespace korvane::cli {
namespace {

// Covers the one-word prefix rule, a prefix with nothing after it, a repeated separator, and first
// letters from Latin-1, Latin Extended-A and Greek. It also checks that a leading digit stays as
// it is.
TEST(Friendly, Capitalise) {
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"", ""},
        {"dial: connection refused", "Connection refused"},
        {"sign-in failed: the code expired", "Sign-in failed: the code expired"},
        {"unknown flag: --x", "Unknown flag: --x"},
        {"prefix: ", ""},
        {"a: b: c", "B: c"},
        {"élan vital", "Élan vital"},
        {"ñ", "Ñ"},
        {"ωmega", "Ωmega"},
        {"żółw", "Żółw"},
        {"42 things", "42 things"},
    };
    for (const auto& c : cases) EXPECT_EQ(capitalise(c.in), c.want) << c.in;
}

// These rows check that matching ignores case and that the no-nodes phrases are tested before the
// network phrases.
TEST(Friendly, State) {
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"Please SIGN IN AGAIN", "Your session expired. Run: kvctl login"},
        {"user not signed in", "Your session expired. Run: kvctl login"},
        {"no_nodes in region", "No servers were available."},
        {"dial: connection refused", "Couldn't reach the network."},
        {"i/o timeout; no nodes", "No servers were available."},
        {"handshake failed", "Couldn't connect \u2014 run `kvctl debug` for details."},
    };
    for (const auto& c : cases) EXPECT_EQ(friendlyState(c.in), c.want) << c.in;
}

TEST(Friendly, Errors) {
    // svc turns a code and message into the base::Error form a service reply takes, so byCode is
    // reached through base::As.
    auto svc = [](const char* code, const char* msg) { return ipc::ToError(ipc::Error{code, msg}); };
    struct Case {
        base::Error err;
        // An empty base::Error stands for no error and must give empty text.
        std::string want;
    } cases[] = {
        {{}, ""},
        {base::Wrap(discover::ErrAccessDenied, "{} (unix:/x)", discover::ErrAccessDenied),
         "Korvane is running, but you don't have permission to control it.\n" + std::string(platform::RunAsAdministrator())},
        {base::Wrap(ipc::ErrUnreachable, "{} at unix:/x", ipc::ErrUnreachable), "Korvane isn't running.\nHINT"},
        {svc("conflict", "x"), "Korvane is busy with another request. Try again in a moment."},
        {svc("bad_request", "country: \"XX\" is not offered"), "\"XX\" is not offered"},
        {svc("engine_error", "x"), "Couldn't bring the tunnel up.\nRun `kvctl debug` for the details, or check the logs."},
        {svc("login_expired", "x"), "That sign-in request expired. Run: kvctl login"},
        {svc("no_nodes_available", "x"), "No servers are available right now. Try again in a moment."},
        {svc("teapot", "short and stout"), "Short and stout"},
        {base::Wrap(svc("daemon_stopping", "x"), "connect: {}", "x"), "Korvane is shutting down."},
        {base::New("aborted"), "Aborted"},
        {base::Wrap(platform::ErrUnsafeDir, "unsafe directory /tmp/korvane-0: it belongs to uid 65534, not to this user (uid 0)"),
         "Unsafe directory /tmp/korvane-0: it belongs to uid 65534, not to this user (uid 0)\n" +
             std::string(platform::UnsafeDirAdvice())},
    };
    // The ErrUnsafeDir row expects the capitalised text followed by the platform's advice on a
    // second line.
    for (const auto& c : cases) EXPECT_EQ(friendlyWith(c.err, "HINT"), c.want) << c.err.Text();
}

}  // namespace
}  // namespace korvane::cli
