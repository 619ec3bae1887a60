// Country names by ISO 3166-1 alpha-2 code, as shown beside flags, in lists and in messages.
#pragma once

#include <string>
#include <string_view>

namespace korvane::country {

// The English name of `code` ("de" and "DE" give "Germany"). Only the ASCII letters a–z are upper-cased
// for the lookup; the code is not trimmed. An unknown code is returned exactly as given.
std::string Name(std::string_view code);

// A country code as typed or stored, in the form the wire and the table use: without the white space around
// it (any Unicode space, such as U+00A0) and with its ASCII letters upper-cased (" de\u00A0" → "DE"). Not
// checked against the table.
std::string Normalise(std::string_view code);

}  // namespace korvane::country
