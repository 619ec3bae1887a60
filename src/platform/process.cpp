/*
 * Quotes one argument for a Windows command line, and implements RunHidden by resolving the
 * program and running it under a timeout derived from the caller's context.
 */
#include "platform/process.h"
#include "platform/process_impl.h"

namespace korvane::platform {

const base::Error ErrElevationDeclined = base::Sentinel("the administrator prompt was declined");

std::string CommandLineArg(std::string_view arg) {
    // An empty argument falls through and becomes a pair of quotes, so it still counts as one
    // argument.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos) return std::string(arg);
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Backslashes count double only before a quote: this one, or the closing one.
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, '\\');
    return out + "\"";
}

Output RunHidden(const base::Context& parent, const std::string& program, const std::vector<std::string>& args,
                 std::chrono::nanoseconds limit) {
    auto path = resolveProgram(program);
    if (!path) return Output{{}, path.error()};
    auto [ctx, cancel] = base::WithTimeout(parent, std::chrono::duration_cast<base::SteadyClock::duration>(limit));
    base::CancelOnExit guard(cancel);
    return runHidden(ctx, *path, args);
}

}  // namespace korvane::platform
