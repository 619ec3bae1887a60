// Errors as values.
//
// An Error is either empty (no error) or holds a lower-case message and, optionally, the error it wraps.
// Sentinels are errors compared by identity (Is), however deeply they are wrapped. Typed errors carry a
// record (for example the service's own error) that callers find anywhere in a chain with As<T>.
// Errors are cheap to copy: the chain is shared and immutable.
#pragma once

#include <fmt/format.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace korvane::base {

class Error;

namespace detail {
// One link of an error chain. Payload links carry a typed record; see TypedError.
struct ErrorNode {
    virtual ~ErrorNode() = default;
    virtual std::string Text() const = 0;
    virtual const Error* Cause() const { return nullptr; }
};
}  // namespace detail

class Error {
public:
    Error() = default;
    explicit Error(std::shared_ptr<const detail::ErrorNode> node) : node_(std::move(node)) {}

    explicit operator bool() const { return node_ != nullptr; }
    // The whole text of the chain as built by the formats (empty for no error).
    std::string Text() const { return node_ ? node_->Text() : std::string(); }
    // The wrapped error, or an empty one.
    Error Unwrap() const;
    const detail::ErrorNode* Node() const { return node_.get(); }

    friend bool operator==(const Error& a, const Error& b) { return a.node_ == b.node_; }

private:
    std::shared_ptr<const detail::ErrorNode> node_;
};

// A new error with a fixed message; use once, at namespace scope, for a sentinel.
Error New(std::string message);
Error Sentinel(std::string message);  // same as New: spelled out where identity is the point

// A message formatted with {fmt}; the error does not wrap anything.
template <class... A>
Error Errorf(fmt::format_string<A...> f, A&&... args) {
    return New(fmt::format(f, std::forward<A>(args)...));
}

// An error that wraps `cause`: the message is formatted from the arguments (which usually include the
// cause itself, as in Wrap(err, "{} at {}", err, endpoint)), and the chain continues with `cause`.
Error WrapText(Error cause, std::string message);
template <class... A>
Error Wrap(Error cause, fmt::format_string<A...> f, A&&... args) {
    return WrapText(std::move(cause), fmt::format(f, std::forward<A>(args)...));
}

// Whether err is, or wraps, target (by identity).
bool Is(const Error& err, const Error& target);

// A typed error: a record T with `std::string Text() const`, optionally wrapping a cause.
template <class T>
struct TypedError final : detail::ErrorNode {
    TypedError(T v, Error c) : value(std::move(v)), cause(std::move(c)) {}
    std::string Text() const override { return value.Text(); }
    const Error* Cause() const override { return cause ? &cause : nullptr; }
    T value;
    Error cause;
};

template <class T>
Error Make(T value, Error cause = {}) {
    return Error(std::make_shared<TypedError<T>>(std::move(value), std::move(cause)));
}

// The first T found in the chain, or nullptr. The pointer lives as long as any copy of err.
template <class T>
const T* As(const Error& err) {
    for (Error e = err; e; e = e.Unwrap()) {
        if (auto* typed = dynamic_cast<const TypedError<T>*>(e.Node())) return &typed->value;
    }
    return nullptr;
}

// A value or the error that explains its absence. Result<void> is spelled Error.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error err) : v_(std::in_place_index<1>, std::move(err)) {}
    template <class U>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, T> &&
                 !std::is_same_v<std::decay_t<U>, Error> && !std::is_same_v<std::decay_t<U>, Result>)
    Result(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}

    bool has_value() const { return v_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    T& operator*() & { return std::get<0>(v_); }
    const T& operator*() const& { return std::get<0>(v_); }
    T&& operator*() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &std::get<0>(v_); }
    const T* operator->() const { return &std::get<0>(v_); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const Error& error() const { return std::get<1>(v_); }
    // The error, or an empty one on success: handy to pass failures along as Error.
    Error err() const { return has_value() ? Error() : std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

}  // namespace korvane::base

template <>
struct fmt::formatter<korvane::base::Error> : fmt::formatter<std::string_view> {
    auto format(const korvane::base::Error& e, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(e.Text(), ctx);
    }
};
