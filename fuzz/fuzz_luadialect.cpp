// The script dialect translator, and Lua's compiler on what it hands on (so that a
// translation that breaks a valid chunk, or reads outside the source, shows).
#include <string>

#include "lua/luacompat.h"
#include "lua/luadialect.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    auto source = reinterpret_cast<char const*>(data);
    std::string output, error;
    ELuaDialect result = TranslateLuaDialect(source, size, "=fuzz", output, error);
    LuaChunkId("=fuzz");
    if (result == ELuaDialect::kError)
        return 0;
    lua_State* L = luaL_newstate();
    if (result == ELuaDialect::kTranslated)
        luaL_loadbuffer(L, output.data(), output.size(), "=fuzz");
    else
        luaL_loadbuffer(L, source, size, "=fuzz");
    lua_close(L);
    return 0;
}
