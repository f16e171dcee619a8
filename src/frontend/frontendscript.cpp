// The front end's script helpers.
#include "frontend/frontendscript.h"

#include <cstring>

#include "engine/platform.h"
#include "files/stringtable.h"
#include "windows/windowmanager.h"
#include "windows/windowscriptlink.h"

// Looks the script state up through the window manager on each call, so the helpers do nothing, or
// return null, while no manager or script exists. String look-ups instead go through one file-wide
// pointer. tWindowGlobals relies on the same look-up: Bind records the state, the object and the
// names, and Release compares them with what the script holds now.
lua_State* FrontEndLuaState() {
    TWindowManager* manager = TWindowManager::GetInstance();
    TWindowScriptLink* script = manager ? manager->GetScript() : nullptr;
    return script ? script->GetLuaState() : nullptr;
}

void RunFrontEndLua(str const& code) {
    TWindowManager* manager = TWindowManager::GetInstance();
    TWindowScriptLink* script = manager ? manager->GetScript() : nullptr;
    if (script) script->DoLuaString(code);
}

void SetFrontEndNumber(char const* name, double value) {
    lua_State* L = FrontEndLuaState();
    if (!L) return;
    lua_pushnumber(L, value);
    lua_setglobal(L, name);
}

namespace {
TStringTable* gFrontEndStrings = nullptr;
}  // namespace

TStringTable* FrontEndStrings() {
    // A table that was set wins over the platform's until null is set again; this code does not
    // own it.
    if (gFrontEndStrings) return gFrontEndStrings;
    TPlatform* platform = TPlatform::GetInstance();
    return platform ? platform->GetStringTable() : nullptr;
}

void SetFrontEndStrings(TStringTable* table) { gFrontEndStrings = table; }

str FrontEndString(str const& label, str const& p1) {
    TStringTable* table = FrontEndStrings();
    return table ? table->GetString(label, p1) : str("#####");
}

// A bound member's closure keeps the object's address first in its upvalue.
bool tWindowGlobals::StillBound(lua_State* L, char const* name) const {
    lua_getglobal(L, name);
    bool bound = false;
    // lua_getupvalue pushes a value only when it succeeds, so that value is popped inside the
    // branch and the global itself outside it.
    if (lua_iscfunction(L, -1) && lua_getupvalue(L, -1, 1)) {
        void const* block = lua_touserdata(L, -1);
        void const* object = nullptr;
        if (block) std::memcpy(&object, block, sizeof object);
        bound = object == m_Object;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return bound;
}

void tWindowGlobals::Release() {
    lua_State* L = FrontEndLuaState();
    // A state that is no longer the window manager's may be closed: leave it alone.
    if (L && L == m_State) {
        for (str const& name : m_Names) {
            if (!StillBound(L, name.c_str())) continue;
            lua_pushnil(L);
            lua_setglobal(L, name.c_str());
        }
    }
    // Forgetting the names makes a second Release, such as the destructor's after an explicit one,
    // do nothing.
    m_Names.clear();
}
