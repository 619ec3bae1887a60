/*
 * Implements the two plain error links and the chain walk. TextNode holds only a message, and
 * WrapNode holds a message plus the error it wraps. Is follows Unwrap from the outer error until
 * it meets the target by node identity or the chain ends.
 */
#include "base/error.h"

namespace korvane::base {
namespace {

struct TextNode final : detail::ErrorNode {
    explicit TextNode(std::string m) : message(std::move(m)) {}
    std::string Text() const override { return message; }
    std::string message;
};

struct WrapNode final : detail::ErrorNode {
    WrapNode(std::string m, Error c) : message(std::move(m)), cause(std::move(c)) {}
    std::string Text() const override { return message; }
    // An empty cause reads as no cause, so a chain wrapped around an empty error ends at this
    // link.
    const Error* Cause() const override { return cause ? &cause : nullptr; }
    std::string message;
    Error cause;
};

}  // namespace

Error Error::Unwrap() const {
    if (!node_) return {};
    const Error* cause = node_->Cause();
    return cause ? *cause : Error();
}

Error New(std::string message) { return Error(std::make_shared<TextNode>(std::move(message))); }

Error Sentinel(std::string message) { return New(std::move(message)); }

Error WrapText(Error cause, std::string message) {
    return Error(std::make_shared<WrapNode>(std::move(message), std::move(cause)));
}

bool Is(const Error& err, const Error& target) {
    // An empty target matches only an empty error, because the loop below never visits an empty
    // link.
    if (!target) return !err;
    for (Error e = err; e; e = e.Unwrap()) {
        // Compares shared node pointers, so two errors with the same text from separate New calls
        // never match.
        if (e == target) return true;
    }
    return false;
}

}  // namespace korvane::base
