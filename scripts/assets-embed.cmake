# Turns asset files into a C++ source: one byte array per file and a function that lists them.
#   cmake -DOUT=<file.cpp> -DFUNC=<namespace::function> -DBASE=<assets dir> -DFILES=<a;b;c> -P assets-embed.cmake
# The function returns std::span<const korvane::gui::toolkit::EmbeddedFile>, names relative to BASE.
string(REGEX REPLACE "::[^:]+$" "" ns "${FUNC}")
string(REGEX REPLACE "^.*::" "" fn "${FUNC}")
set(body "")
set(table "")
set(i 0)
foreach(f IN LISTS FILES)
  file(READ "${f}" hex HEX)
  string(LENGTH "${hex}" n)
  math(EXPR size "${n} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  file(RELATIVE_PATH name "${BASE}" "${f}")
  string(APPEND body "alignas(8) const uint8_t f${i}[${size}] = {\n${bytes}};\n")
  string(APPEND table "    {\"${name}\", {f${i}, ${size}}},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE "${OUT}.tmp" "// Generated from assets/ at build time; do not edit.
#include \"gui/toolkit/embedded.h\"

namespace ${ns} {
namespace {
${body}
const toolkit::EmbeddedFile files[] = {
${table}};
}  // namespace

std::span<const toolkit::EmbeddedFile> ${fn}() { return files; }

}  // namespace ${ns}
")
file(RENAME "${OUT}.tmp" "${OUT}")
