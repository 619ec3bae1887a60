/*
 * Parses JSON through the library's SAX interface so nesting depth is checked while reading.
 * depthLimited passes every event to the library's own tree builder, counts open containers, and
 * ends the parse once the count passes kMaxJSONDepth. ParseJSON tells that refusal apart from
 * other failures by the tooDeep flag. Library exceptions become errors with the exception prefix
 * removed.
 */
#include "base/json.h"

namespace korvane::base {

// Built from kMaxJSONDepth during static initialisation, so the message follows the limit.
const Error ErrJSONTooDeep = Sentinel(fmt::format("JSON nested deeper than {} levels", kMaxJSONDepth));

namespace {

using Json = nlohmann::ordered_json;

// The library's tree builder, refusing (by returning false, which ends the parse) to open a container
// beyond the depth limit.
class depthLimited {
public:
    // The builder is set to throw on errors, so syntax errors reach ParseJSON's catch instead of a
    // false return.
    explicit depthLimited(Json& result) : dom_(result, /*allow_exceptions=*/true) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool key(Json::string_t& v) { return dom_.key(v); }
    bool start_object(std::size_t n) { return open() && dom_.start_object(n); }
    bool end_object() { return close() && dom_.end_object(); }
    bool start_array(std::size_t n) { return open() && dom_.start_array(n); }
    bool end_array() { return close() && dom_.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t at, const std::string& token, const Exception& ex) {
        return dom_.parse_error(at, token, ex);  // throws ex
    }

    bool tooDeep = false;

private:
    bool open() {
        // The outermost container counts as 1, so 64 nested containers pass and the 65th start is
        // refused before the builder opens it.
        if (++depth_ <= kMaxJSONDepth) return true;
        tooDeep = true;
        return false;
    }
    bool close() {
        // Closing never refuses; the counter tracks only the current depth, so sibling containers
        // do not add up.
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    size_t depth_ = 0;
};

}  // namespace

std::string JSONErrorText(const std::exception& e) {
    std::string_view what = e.what();
    if (what.starts_with("[json.exception.")) {
        // Drops everything up to and including the first "] " of the library's prefix; a message
        // without that prefix is kept whole.
        auto end = what.find("] ");
        if (end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return std::string(what);
}

Result<nlohmann::ordered_json> ParseJSON(std::string_view text, bool trailing) {
    Json result;
    depthLimited sax(result);
    try {
        bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json,
                                  /*strict=*/!trailing);
        // Checked before ok because a depth refusal also makes the parse return false; the flag
        // marks it as ErrJSONTooDeep, even on unterminated input.
        if (sax.tooDeep) return ErrJSONTooDeep;
        if (!ok) return New("invalid JSON");
    } catch (const std::exception& e) {
        return New(JSONErrorText(e));
    }
    return result;
}

}  // namespace korvane::base
