// Quoting texts into Lua source.
#include "binding/zrluastring.h"

#include <cstdio>
#include <string>

// Escapes text byte by byte so that it can be pasted into Lua source without ending its literal
// early; the first function adds the enclosing quotes, the second leaves them to the caller.
str LuaStringLiteral(str const& text) {
    std::string out = "\"";
    // Unsigned, so that bytes from 128 up do not turn negative and pass for control characters.
    for (unsigned char c : std::string(text.c_str(), text.length())) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c < 32 || c == 127) {
            char code[8];
            // Three digits keep a following digit out of the escape: a tab and then "1" become
            // \0091.
            std::snprintf(code, sizeof code, "\\%03u", unsigned(c));
            out += code;
        } else {
            out += char(c);
        }
    }
    out += '"';
    return str(out.c_str());
}

str LuaSingleQuotedContent(str const& text) {
    std::string out;
    for (char c : std::string(text.c_str(), text.length())) {
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return str(out.c_str());
}
