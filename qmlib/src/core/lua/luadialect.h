// The script dialect translator. The engine's scripts are written for an interpreter that also
// accepts `continue` in loops, the shift operators `a << b` and `a >> b` on 32-bit integers
// (binding looser than `..` and tighter than comparisons) and wide-string literals L"..." and
// L'...'. Every chunk the engine loads passes through here before lua_load: the translation only
// inserts and replaces text inside lines, so error messages name the script's own lines.
#pragma once

#include <cstddef>
#include <string>

enum class ELuaDialect {
    kUnchanged,   // the source uses none of the dialect's forms: load it as it is
    kTranslated,  // the translation is in the output
    kError        // the error text, in Lua's form "chunk:line: message"
};

ELuaDialect TranslateLuaDialect(char const* source, size_t size, char const* chunkName,
                                std::string& output, std::string& error);

// Lua's own short form of a chunk name for messages: "=name" gives name, "@file" the file,
// anything else [string "first line"].
std::string LuaChunkId(char const* chunkName);
