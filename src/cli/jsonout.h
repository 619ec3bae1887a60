// Output for programs (--json): JSON indented by two spaces per level, "<", ">" and "&" inside texts
// written as \u003c, \u003e and \u0026, then a line break.
#pragma once

#include "cli/ui/stream.h"
#include "ipc/json.h"
#include "ipc/records.h"

#include <string>
#include <string_view>

namespace korvane::cli {

// Re-indents one compact JSON text (as the encoders write it), keeping its keys, order and numbers as they
// are. Empty objects and arrays stay "{}" and "[]".
std::string IndentJSON(std::string_view compact);

void printJSONText(ui::Stream& w, std::string_view compact);
inline void printJSON(ui::Stream& w, const ipc::Json& value) { printJSONText(w, ipc::DumpJSON(value)); }
// A record in its keys' order.
template <class T>
void printJSON(ui::Stream& w, const T& record) {
    printJSONText(w, ipc::Encode(record));
}

}  // namespace korvane::cli
