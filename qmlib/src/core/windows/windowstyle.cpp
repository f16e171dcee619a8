// TWindowStyle: tag look-up in a description, then in the current default style and its chain
// of parents, and the typed conversions of what was found.
#include "windows/windowstyle.h"

#include <cmath>
#include <limits>

#include "foundation/debug.h"
#include "lua/luacompat.h"
#include "lua/luaobject.h"

namespace {

// Looks tag up in the value on top of the stack (a table, else the globals). When found the
// value is left on top and true returned; otherwise the stack is as it was.
bool GetTag(lua_State* L, char const* tag, bool allowDefault) {
    bool searchingTable = lua_istable(L, -1);
    if (searchingTable) {
        lua_getfield(L, -1, tag);
    } else {
        lua_getglobal(L, tag);
    }
    if (!lua_isnil(L, -1)) return true;
    lua_pop(L, 1);
    if (allowDefault) {
        lua_getglobal(L, "gCurrentDefaultStyle");
    } else if (searchingTable) {
        lua_getfield(L, -1, "parent");
    } else {
        lua_pushnil(L);
    }
    if (lua_istable(L, -1) && GetTag(L, tag, false)) {
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 1);
    return false;
}

int TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

float ColorEntry(lua_State* L, int index) {
    lua_rawgeti(L, -1, index);
    float value = lua_isnumber(L, -1) ? float(lua_tonumber(L, -1)) : 0.0f;
    lua_pop(L, 1);
    return value;
}

}  // namespace

// Pushes the description table and looks the tag up with the default style allowed. Found: the
// value is on top of the table and true is returned; the caller pops both. Not found: only the
// table is left, and the caller pops it.
#define QM_STYLE_LOOKUP(L, tag) (mTable->Push(), GetTag(L, (tag).c_str(), true))

double TWindowStyle::GetNumber(str const& tag, double defaultValue) const {
    if (!mTable) return defaultValue;
    lua_State* L = mTable->GetState();
    if (!QM_STYLE_LOOKUP(L, tag)) {
        lua_pop(L, 1);
        return defaultValue;
    }
    double value = lua_tonumber(L, -1);
    lua_pop(L, 2);
    return value;
}

int TWindowStyle::GetInt(str const& tag, int defaultValue) const {
    return TruncateToInt(GetNumber(tag, double(defaultValue)));
}

str TWindowStyle::GetString(str const& tag, str const& defaultValue) const {
    if (!mTable) return defaultValue;
    lua_State* L = mTable->GetState();
    if (!QM_STYLE_LOOKUP(L, tag)) {
        lua_pop(L, 1);
        return defaultValue;
    }
    char const* text = lua_tostring(L, -1);
    str value(text ? text : "");
    lua_pop(L, 2);
    return value;
}

bool TWindowStyle::GetBool(str const& tag, bool defaultValue) const {
    if (!mTable) return defaultValue;
    lua_State* L = mTable->GetState();
    if (!QM_STYLE_LOOKUP(L, tag)) {
        lua_pop(L, 1);
        return defaultValue;
    }
    bool value = false;
    int type = lua_type(L, -1);
    if (type == LUA_TBOOLEAN) {
        value = lua_toboolean(L, -1) != 0;
    } else if (type == LUA_TNUMBER) {
        value = lua_tonumber(L, -1) != 0;  // not-a-number counts as true
    } else if (type == LUA_TSTRING) {
        WriteDbg("PopBool used on lua string %s", lua_tostring(L, -1));
    } else {
        WriteDbg("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)", type);
    }
    lua_pop(L, 2);
    return value;
}

TColor TWindowStyle::GetColor(str const& tag, TColor const& defaultValue) const {
    if (!mTable) return defaultValue;
    lua_State* L = mTable->GetState();
    if (!QM_STYLE_LOOKUP(L, tag)) {
        lua_pop(L, 1);
        return defaultValue;
    }
    // A value that is not a colour table keeps the default.
    TColor value = defaultValue;
    if (lua_istable(L, -1)) value = TColor(ColorEntry(L, 1), ColorEntry(L, 2), ColorEntry(L, 3), ColorEntry(L, 4));
    lua_pop(L, 2);
    return value;
}

TLuaTable* TWindowStyle::GetTable(str const& tag) {
    if (!mTable) return nullptr;
    lua_State* L = mTable->GetState();
    if (!QM_STYLE_LOOKUP(L, tag)) {
        lua_pop(L, 1);
        return nullptr;
    }
    TLuaTable* table = new TLuaTable(L);  // takes the value off the stack
    lua_pop(L, 1);
    return table;
}

TLuaFunction* TWindowStyle::GetFunction(str const& tag) const {
    if (!mTable) return nullptr;
    lua_State* L = mTable->GetState();
    if (!QM_STYLE_LOOKUP(L, tag)) {
        lua_pop(L, 1);
        return nullptr;
    }
    TLuaFunction* function = new TLuaFunction(L);
    lua_pop(L, 1);
    return function;
}
