// Registry handles on Lua values and the typed reads of table entries.
#include "lua/luaobject.h"

#include "foundation/debug.h"
#include "lua/script.h"

namespace {

// Keeps Lua values alive for C++ code and reads table entries through them. A handle stores its
// value in the registry under its own address, so pushing it is a raw registry lookup and
// destroying it clears that slot. The Get methods push a key on the main thread's stack, let
// PushEntryForKey swap it for the entry, and leave the matching Pop method to convert and remove
// it, so the stack ends at the height it had. Reads that may run metamethods go through a
// protected call of GetTableEntry.
int GetTableEntry(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// t[key] with the metamethods of t, which may fail: stack t, key -> value (nil on failure).
void ProtectedGet(lua_State* L) {
    lua_pushcfunction(L, GetTableEntry);
    lua_insert(L, -3);
    if (qmLuaPCall(L, 2, 1, 0) != 0) {
        char const* message = lua_tostring(L, -1);
        WriteDbg("Lua error: %s", message ? message : "(error reading a table entry)");
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

}  // namespace

TLuaObjectWrapper::TLuaObjectWrapper(lua_State* L) : mState(qmLuaMainThread(L)) {
    lua_checkstack(L, 2);
    lua_pushlightuserdata(L, this);
    // The key must lie below the value for lua_rawset, which pops both. The threads of a state
    // share the registry, so a value taken from a coroutine's stack can be read back through the
    // main thread.
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::~TLuaObjectWrapper() {
    lua_checkstack(mState, 2);
    lua_pushlightuserdata(mState, this);
    // Storing nil removes the entry, so Lua may collect the value. The state must still be open at
    // this point.
    lua_pushnil(mState);
    lua_rawset(mState, LUA_REGISTRYINDEX);
}

void TLuaObjectWrapper::Push() const { Push(mState); }

void TLuaObjectWrapper::Push(lua_State* L) const {
    lua_checkstack(L, 2);
    lua_pushlightuserdata(L, const_cast<TLuaObjectWrapper*>(this));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void TLuaTable::PushEntryForKey() const {
    lua_State* L = mState;
    lua_checkstack(L, 4);
    Push();
    lua_insert(L, -2);
    bool withMetatable = lua_getmetatable(L, -2) != 0;
    if (withMetatable) lua_pop(L, 1);
    if (lua_istable(L, -2) && !withMetatable) {
        lua_rawget(L, -2);
    } else if (withMetatable) {
        // Turns t, key into t, t, key: ProtectedGet uses up the upper pair, and the lower t stays
        // for the common lua_remove at the end.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        ProtectedGet(L);
    } else {
        // A value that is neither a table nor has a metatable cannot be indexed, so nil replaces
        // the key and no error is raised.
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    lua_remove(L, -2);
}

bool TLuaTable::PushValue(double index) const {
    lua_pushnumber(mState, index);
    PushEntryForKey();
    if (!lua_isnil(mState, -1)) return true;
    lua_pop(mState, 1);
    return false;
}

bool TLuaTable::PushValue(char const* key) const {
    lua_pushstring(mState, key);
    PushEntryForKey();
    if (!lua_isnil(mState, -1)) return true;
    lua_pop(mState, 1);
    return false;
}

double TLuaTable::PopNumber(double defaultValue) const {
    // Only nil selects the default: an entry of false or "abc" gives 0, and "12" gives 12.
    double value = lua_isnil(mState, -1) ? defaultValue : lua_tonumber(mState, -1);
    lua_pop(mState, 1);
    return value;
}

str TLuaTable::PopString(str const& defaultValue) const {
    str value = defaultValue;
    if (!lua_isnil(mState, -1)) {
        char const* text = lua_isstring(mState, -1) ? lua_tostring(mState, -1) : "";
        value = text;
    }
    lua_pop(mState, 1);
    return value;
}

TLuaTable* TLuaTable::PopTable() const {
    // The new handle's constructor pops the table, so this branch needs no pop of its own.
    if (lua_istable(mState, -1)) return new TLuaTable(mState);
    lua_pop(mState, 1);
    return nullptr;
}

TColor TLuaTable::PopColor(TColor const& defaultValue) const {
    if (!lua_istable(mState, -1)) {
        lua_pop(mState, 1);
        return defaultValue;
    }
    return qmLuaPopColor(mState, defaultValue);
}

double TLuaTable::GetNumber(double index, double defaultValue) const {
    lua_pushnumber(mState, index);
    PushEntryForKey();
    return PopNumber(defaultValue);
}

double TLuaTable::GetNumber(char const* key, double defaultValue) const {
    lua_pushstring(mState, key);
    PushEntryForKey();
    return PopNumber(defaultValue);
}

str TLuaTable::GetString(double index, str const& defaultValue) const {
    lua_pushnumber(mState, index);
    PushEntryForKey();
    return PopString(defaultValue);
}

str TLuaTable::GetString(char const* key, str const& defaultValue) const {
    lua_pushstring(mState, key);
    PushEntryForKey();
    return PopString(defaultValue);
}

TLuaTable* TLuaTable::GetTable(double index) const {
    lua_pushnumber(mState, index);
    PushEntryForKey();
    return PopTable();
}

TLuaTable* TLuaTable::GetTable(char const* key) const {
    lua_pushstring(mState, key);
    PushEntryForKey();
    return PopTable();
}

TColor TLuaTable::GetColor(str const& key, TColor const& defaultValue) const {
    lua_pushstring(mState, key.c_str());
    PushEntryForKey();
    return PopColor(defaultValue);
}

TColor TLuaTable::GetColor(double index, TColor const& defaultValue) const {
    lua_pushnumber(mState, index);
    PushEntryForKey();
    return PopColor(defaultValue);
}

void TLuaTable::DeferDelete(TLuaTable* table) {
    if (!table) return;
    TScript* owner = TScript::FromState(table->GetState());
    if (owner) {
        owner->DeferDeleteTable(table);
        return;
    }
    // A state the engine did not make: nobody can delete the handle safely later, so it is
    // kept (its value stays referenced) rather than freed while a caller may still read it.
    WriteDbg("TLuaTable::DeferDelete: the Lua state has no engine script; the table handle is kept");
}

TColor qmLuaPopColor(lua_State* L, TColor const& defaultValue) {
    // The handle takes the table off L, and the reads then run on the main thread's stack. With
    // {1, 0.5}, red and green come from the table, blue and alpha from the default.
    TLuaTable table(L);
    TColor c;
    c.a = static_cast<float>(table.GetNumber(4.0, defaultValue.a));
    c.b = static_cast<float>(table.GetNumber(3.0, defaultValue.b));
    c.g = static_cast<float>(table.GetNumber(2.0, defaultValue.g));
    c.r = static_cast<float>(table.GetNumber(1.0, defaultValue.r));
    return c;
}
