// Texts written into lines of Lua source: as a whole double-quoted literal, or as the inside of
// a single-quoted one. Whatever the text holds, it stays one literal with the text as its value.
#pragma once

#include "foundation/str.h"

// The text as a double-quoted Lua string literal: backslashes and quotes preceded by a
// backslash, control characters (and DEL) as three-digit decimal escapes.
str LuaStringLiteral(str const& text);
// The text escaped for the inside of a single-quoted Lua literal: backslash and single quote
// preceded by a backslash, line feed and carriage return as \n and \r.
str LuaSingleQuotedContent(str const& text);
