#include "ipc/json.h"

#include <sstream>

namespace korvane::ipc {

std::string JSONErrorText(const std::exception& e) {
    std::string_view what = e.what();
    if (what.starts_with("[json.exception.")) {
        auto end = what.find("] ");
        if (end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return std::string(what);
}

base::Result<Json> ParseJSON(std::string_view text, bool trailing) {
    try {
        if (!trailing) return Json::parse(text.begin(), text.end());
        // operator>> reads exactly one value and leaves the rest of the stream alone.
        std::istringstream in{std::string(text)};
        Json j;
        in >> j;
        return j;
    } catch (const std::exception& e) {
        return base::New(JSONErrorText(e));
    }
}

std::string DumpJSON(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace korvane::ipc
