/*
 * Re-indents compact JSON in one pass over the characters, tracking nesting with a depth counter.
 * String contents are copied as they are, except that <, > and & are escaped. printJSONText
 * appends the trailing line break and writes the result.
 */
#include "cli/jsonout.h"

namespace korvane::cli {

std::string IndentJSON(std::string_view in) {
    std::string out;
    out.reserve(in.size() * 2);
    int depth = 0;
    auto newline = [&] {
        out += '\n';
        out.append(static_cast<size_t>(depth) * 2, ' ');
    };
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        switch (c) {
            case '"': {
                out += '"';
                // A backslash and the byte after it are copied together, so an escaped quote does
                // not end the string. An unterminated string runs to the end of the input and
                // still gets a closing quote.
                for (++i; i < in.size(); ++i) {
                    char s = in[i];
                    if (s == '\\') {
                        out += s;
                        if (++i < in.size()) out += in[i];
                    } else if (s == '"') {
                        break;
                    } else if (s == '<') {
                        out += "\\u003c";
                    } else if (s == '>') {
                        out += "\\u003e";
                    } else if (s == '&') {
                        out += "\\u0026";
                    } else {
                        out += s;
                    }
                }
                out += '"';
                break;
            }
            case '{':
            case '[': {
                out += c;
                // Looks past whitespace so an empty container is written as "{}" or "[]" with no
                // line break and no change of depth.
                size_t j = i + 1;
                while (j < in.size() && (in[j] == ' ' || in[j] == '\n' || in[j] == '\t' || in[j] == '\r')) ++j;
                if (j < in.size() && (in[j] == '}' || in[j] == ']')) {
                    out += in[j];
                    i = j;
                } else {
                    ++depth;
                    newline();
                }
                break;
            }
            // A closing bracket goes on its own line one level shallower, so {"a":1} becomes "{\n
            // \"a\": 1\n}".
            case '}':
            case ']':
                --depth;
                newline();
                out += c;
                break;
            case ',':
                out += ',';
                newline();
                break;
            case ':':
                out += ": ";
                break;
            // Whitespace outside strings is dropped because the layout is rebuilt from the
            // brackets and commas.
            case ' ':
            case '\n':
            case '\t':
            case '\r':
                break;
            default:
                out += c;
        }
    }
    return out;
}

void printJSONText(ui::Stream& w, std::string_view compact) {
    std::string text = IndentJSON(compact);
    text += '\n';
    w.Write(text);
}

}  // namespace korvane::cli
