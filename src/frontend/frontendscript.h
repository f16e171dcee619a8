// What the front-end windows share with their Lua dialog scripts: the window manager's Lua
// state, running a line of source in it, and tWindowGlobals, the script functions a window
// binds to itself as globals and takes back when it goes. (Texts are quoted into that source
// with binding/zrluastring.h.)
#pragma once

#include <vector>

#include "foundation/str.h"
#include "lua/luabind.h"

// The window manager's script state; null when there is no manager or no script.
lua_State* FrontEndLuaState();
// Runs Lua source in the window manager's script; nothing without one.
void RunFrontEndLua(str const& code);
void SetFrontEndNumber(char const* name, double value);

class TStringTable;

// The game's string table: the one set with SetFrontEndStrings (tests), else the platform's.
TStringTable* FrontEndStrings();
void SetFrontEndStrings(TStringTable* table);
// The label's text with parameter 1; "#####" when the label or the table is missing.
str FrontEndString(str const& label, str const& p1 = str());

// Globals of the window manager's script bound to member functions of one object. Release (and
// the destructor) sets to nil every one of them that still calls into that object, so a script
// running after the object is gone reaches nothing; a global rebound to another object stays.
class tWindowGlobals {
public:
    tWindowGlobals() = default;
    ~tWindowGlobals() { Release(); }
    tWindowGlobals(tWindowGlobals const&) = delete;
    tWindowGlobals& operator=(tWindowGlobals const&) = delete;

    template <typename C, typename R, typename... A>
    void Bind(char const* name, C* object, R (C::*member)(A...)) {
        lua_State* L = FrontEndLuaState();
        if (!L) return;
        m_State = L;
        m_Object = object;
        LPCD::RegisterMember(L, name, object, member);
        m_Names.push_back(str(name));
    }
    void Release();

private:
    bool StillBound(lua_State* L, char const* name) const;

    lua_State* m_State = nullptr;
    void const* m_Object = nullptr;
    std::vector<str> m_Names;
};
