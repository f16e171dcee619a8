// zrLua: the state handle and the Lua-side object model of the game's classes.
#include "binding/zrlua.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "binding/zrluaerror.h"
#include "binding/zrluaobj.h"
#include "lua/lualoader.h"
#include "util/zrlog.h"

// Holds a Lua state, closing it only when owned, and builds the tables that make native classes
// usable from scripts. For a class, createvtable comes first and leaves its method table on the
// stack, setmethodclosure fills that table, and newcobject then gives instances the class
// metatable. callfield goes the other way, from native code into a script's handler. All of this
// shares one Lua stack, so pushes and pops must balance, on failure paths too.
void zrLua::open() {
    close();
    m_L = luaL_newstate();
    m_owned = true;
    if (m_L) qmLuaRecordMainThread(m_L);
}

void zrLua::assign(lua_State* L, bool owned) {
    // The state is already held, so only ownership changes; going on to close() could destroy the
    // very state being assigned.
    if (L == m_L) {
        m_owned = owned;
        return;
    }
    close();
    m_L = L;
    m_owned = owned;
}

void zrLua::close() {
    // A handle constructed from a bare lua_State* does not own it, so the dispatchers' temporary
    // zrLua objects leave the running state open on destruction.
    if (m_owned && m_L) lua_close(m_L);
    m_L = nullptr;
    m_owned = false;
}

lua_State* zrLua::newthread() { return lua_newthread(m_L); }

void zrLua::openlibs() {
    luaL_openlibs(m_L);
    qmLuaOpenCompat(m_L);
}

int zrLua::loadbuffer(char const* buffer, size_t length, char const* chunkName) {
    return qmLuaLoadBuffer(m_L, buffer, length, chunkName);
}

void zrLua::getglobal(char const* name) { lua_getglobal(m_L, name); }
void zrLua::setglobal(char const* name) { lua_setglobal(m_L, name); }

void zrLua::setglobalnumber(char const* name, double value) {
    lua_pushnumber(m_L, value);
    lua_setglobal(m_L, name);
}

int zrLua::tointeger(int index) {
    if (lua_isboolean(m_L, index)) return lua_toboolean(m_L, index) ? 1 : 0;
    double n = std::trunc(static_cast<double>(lua_tonumber(m_L, index)));
    // NaN, unequal to itself, becomes 0. The limits are applied before the cast, which is
    // undefined outside the int range: -2.7 gives -2, 3e9 gives 2147483647.
    if (!(n == n)) return 0;
    if (n <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (n >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(n);
}

int zrLua::callfield(zrLuaObj const* object, char const* field, int nargs, char const* what, int absent) {
    if (object) {
        object->PushSelfOnto(*this);
        if (lua_istable(m_L, -1)) lua_getfield(m_L, -1, field);
        else lua_pushnil(m_L);  // a handle whose value is no table has no handlers
        lua_remove(m_L, -2);
    } else {
        lua_getglobal(m_L, field);
    }
    if (!lua_isfunction(m_L, -1)) {
        // The arguments go along with the non-function, leaving the stack as high as after a
        // completed call.
        lua_pop(m_L, nargs + 1);
        return absent;
    }
    // Moves the function beneath its arguments, as a protected call expects: with nargs 2, a b f
    // becomes f a b.
    lua_insert(m_L, -(nargs + 1));
    if (qmLuaPCall(m_L, nargs, 1, 0) != 0) {
        char const* text = lua_tostring(m_L, -1);
        GlobalLuaError(what, str(text ? text : "(no message)"));
        lua_pop(m_L, 1);
        return 0;
    }
    int result = tointeger(-1);
    lua_pop(m_L, 1);
    return result;
}

void zrLua::newuserdata(size_t size, void const* source) {
    void* block = lua_newuserdata(m_L, size);
    std::memcpy(block, source, size);
}

void zrLua::newcobject(char const* className, void* object) {
    lua_newtable(m_L);
    lua_getglobal(m_L, "vtable");
    if (lua_istable(m_L, -1)) lua_getfield(m_L, -1, className);
    else lua_pushnil(m_L);
    lua_remove(m_L, -2);  // the global "vtable" (or what stood in its place)
    // For an unregistered class the new table stays pushed, with no metatable and no "this".
    if (!lua_istable(m_L, -1)) {
        LOGFAIL("Failed to newcobject(%s)\n", className);
        ZRASSERT(false);
        lua_pop(m_L, 1);
        return;
    }
    lua_setmetatable(m_L, -2);
    lua_pushlightuserdata(m_L, object);
    lua_setfield(m_L, -2, "this");
}

void zrLua::createvtable(char const* className, char const* parentName) {
    lua_getglobal(m_L, "vtable");
    if (!lua_istable(m_L, -1)) {
        lua_pop(m_L, 1);
        lua_newtable(m_L);
        lua_pushvalue(m_L, -1);
        lua_setglobal(m_L, "vtable");
    }
    lua_getfield(m_L, -1, className);
    if (!lua_istable(m_L, -1)) {
        lua_pop(m_L, 1);
        lua_newtable(m_L);                 // the class metatable
        lua_pushvalue(m_L, -1);
        lua_setfield(m_L, -3, className);  // vtable[className] = metatable
        lua_remove(m_L, -2);               // vtable
        lua_newtable(m_L);                 // the method table
        lua_pushvalue(m_L, -1);
        lua_setfield(m_L, -3, "__index");
        lua_remove(m_L, -2);               // metatable
    } else {
        lua_remove(m_L, -2);
        lua_getfield(m_L, -1, "__index");
        lua_remove(m_L, -2);
        if (!lua_istable(m_L, -1)) {
            LOGFAIL("Failed to get __index of mtable for %s\n", className);
            ZRASSERT(false);
        }
    }
    if (!parentName) return;

    // Creates the parent's tables if it is not registered yet. The null parent name stops the
    // recursion and leaves the parent's own link untouched.
    createvtable(parentName, nullptr);
    lua_pop(m_L, 1);
    lua_getglobal(m_L, "vtable");
    lua_getfield(m_L, -1, parentName);
    lua_remove(m_L, -2);
    if (lua_isnil(m_L, -1)) {
        LOGFAIL("Failed to find parent vtable [%s]\n", parentName);
        lua_pop(m_L, 1);
        return;
    }
    // The parent's metatable becomes the metatable of this method table, so a method missing here
    // is looked up through its __index in the parent's methods, and onward up the chain.
    if (lua_istable(m_L, -2)) lua_setmetatable(m_L, -2);
    else lua_pop(m_L, 1);
}

void zrLua::stackdump(char const* tag) {
    int top = lua_gettop(m_L);
    LOGIT("zrLua[%p:%p]::stackdump(%s) STACK = %d\n", static_cast<void*>(this),
               static_cast<void*>(m_L), tag ? tag : "", top);
    for (int i = 1; i <= top; ++i) {
        // Reads a copy, because lua_tostring turns a number into a string in place and would alter
        // the slot.
        lua_pushvalue(m_L, i);
        char const* text = lua_tostring(m_L, -1);
        char const* type = luaL_typename(m_L, i);
        if (text) LOGIT("\t#%d = %s : %s\n", i, type, text);
        else LOGIT("\t#%d = %s : %p\n", i, type, lua_topointer(m_L, i));
        lua_pop(m_L, 1);
    }
}

char const* zrLua::GetSecondUpValueAsString() {
    int index = lua_upvalueindex(2);
    if (!lua_isstring(m_L, index)) return nullptr;
    return lua_tostring(m_L, index);
}

void zrLua::setmethodclosure(char const* name) {
    if (!lua_istable(m_L, -2)) {
        LOGFAIL("setmethod(%s) without a method table\n", name);
        ZRASSERT(false);
        // Dropping the closure keeps the stack as high as a successful store would.
        lua_pop(m_L, 1);
        return;
    }
    lua_setfield(m_L, -2, name);
}
