// How failures are worded for people: the text Execute prints for an error, and the sentence for a status's
// last error.
#pragma once

#include "base/error.h"

#include <string>
#include <string_view>

namespace korvane::cli {

// The text printed for err, possibly several lines: refused access and an unreachable service get their own
// sentences (the latter with how to start the service), the service's error codes their wording, anything
// else its own text through capitalise. Empty for no error.
std::string friendly(const base::Error& err);

// Same, with the start hint given (it otherwise comes from the service manager).
std::string friendlyWith(const base::Error& err, std::string_view startHint);

// "Start it with: <command>" when the service manager knows the service, else the platform's advice.
std::string startHint();

// Drops a one-word prefix before the first ": " ("dial: x" → "x", while "sign-in failed: x" keeps its
// prefix), then upper-cases the first character, of any script (discover::Capitalise).
std::string capitalise(std::string_view text);

// A status's LastError as one sentence, by the phrases it contains (compared in lower case).
std::string friendlyState(std::string_view lastError);

}  // namespace korvane::cli
