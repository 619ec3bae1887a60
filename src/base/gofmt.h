// Texts formatted the way the service and the messages of this system spell them: quoted strings with
// escapes ("%q") and durations such as "1m0s", "20s", "1h2m3s" or "250ms".
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace korvane::base {

// `s` in double quotes, with Go's escapes: \" \\ \a \b \f \n \r \t \v, \xNN for other control bytes and
// invalid UTF-8, \uNNNN / \UNNNNNNNN for non-printable code points; printable UTF-8 is kept as is.
std::string Quote(std::string_view s);

// A duration as Go prints it: "0s", "250ms", "1.5µs", "20s", "1m0s", "1h2m3.5s", "-5s".
std::string FormatDuration(std::chrono::nanoseconds d);

// Removes white space (space, \t, \n, \v, \f, \r) at both ends.
std::string_view TrimSpace(std::string_view s);

}  // namespace korvane::base
