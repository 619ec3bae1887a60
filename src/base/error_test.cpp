/*
 * Tests of Error: the empty value, identity kept through wrapping, typed records found inside a
 * chain with As, and Result holding either a value or an error.
 */
#include "base/error.h"

#include <gtest/gtest.h>

namespace korvane::base {
namespace {

// A single sentinel at namespace scope, so every use below shares one node and Is can match it.
const Error ErrThing = Sentinel("thing is missing");

struct Coded {
    std::string code;
    std::string Text() const { return code + ": oops"; }
};

TEST(Error, EmptyIsNoError) {
    Error e;
    EXPECT_FALSE(e);
    EXPECT_EQ(e.Text(), "");
    EXPECT_TRUE(Is(e, Error()));
}

TEST(Error, WrappingKeepsIdentityAndText) {
    // The message is formatted from the arguments, so ErrThing appears in the text while the
    // chain's cause keeps its identity.
    Error wrapped = Wrap(ErrThing, "{} at {}", ErrThing, "unix:/x");
    Error outer = Wrap(wrapped, "connect: {}", wrapped);
    EXPECT_EQ(outer.Text(), "connect: thing is missing at unix:/x");
    EXPECT_TRUE(Is(outer, ErrThing));
    EXPECT_FALSE(Is(outer, New("thing is missing")));  // same text, other identity
    // Errorf makes a fresh node that copies only the text, so the link back to ErrThing is lost.
    EXPECT_FALSE(Is(Errorf("{}", ErrThing), ErrThing));  // formatting without wrapping loses identity
}

TEST(Error, AsFindsTypedErrorInsideChain) {
    Error typed = Make(Coded{"conflict"});
    Error outer = Wrap(typed, "request: {}", typed);
    const Coded* c = As<Coded>(outer);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->code, "conflict");
    EXPECT_EQ(outer.Text(), "request: conflict: oops");
    EXPECT_EQ(As<Coded>(ErrThing), nullptr);
}

TEST(Result, HoldsValueOrError) {
    Result<int> ok = 3;
    Result<int> bad = ErrThing;
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, 3);
    EXPECT_FALSE(ok.err());
    ASSERT_FALSE(bad);
    EXPECT_TRUE(Is(bad.error(), ErrThing));
    // A const char* goes through the converting constructor, which builds the std::string.
    Result<std::string> s = "text";
    EXPECT_EQ(*s, "text");
}

}  // namespace
}  // namespace korvane::base
