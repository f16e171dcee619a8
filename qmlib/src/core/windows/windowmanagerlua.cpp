// TWindowManager: the Lua globals the manager adds to its window script's state.
#include "lua/luacompat.h"

#include "windows/windowmanager.h"
#include "windows/windowscriptlink.h"

namespace {

// SetTopModalOnly(on): draw only the top modal window.
int LuaSetTopModalOnly(lua_State* L) {
    auto* manager = static_cast<TWindowManager*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (manager) manager->SetTopModalOnly(lua_toboolean(L, 1) != 0);
    return 0;
}

}  // namespace

void TWindowManager::RegisterScriptGlobals() {
    lua_State* L = mScript ? mScript->GetLuaState() : nullptr;
    if (!L) return;
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, LuaSetTopModalOnly, 1);
    lua_setglobal(L, "SetTopModalOnly");
}
