// The base library's xpcall and newproxy as the instruction budget needs them: Lua calls a
// message handler and a finalizer with its hooks off, so neither may run script code unbounded.
#include <cstring>

#include "foundation/debug.h"
#include "lua/instructionbudget.h"
#include "lua/luacompat.h"

namespace {

// The registry's table from each proxy's own metatable to the one the script sees (weak keys).
char gProxiesKey;

// The events a proxy answers from the metatable the script sees; the binary ones take the
// handler of either operand, as Lua does.
constexpr char const* kUnaryEvents[] = {"__index", "__newindex", "__call", "__tostring", "__len", "__unm"};
constexpr char const* kBinaryEvents[] = {"__add", "__sub", "__mul", "__div", "__mod", "__pow",
                                         "__concat", "__eq", "__lt", "__le"};

// --- xpcall ---

// The message handler of a bounded xpcall (the script's handler is upvalue 1). Once the budget
// is spent, the error may come from the count hook, where no hook runs, so the handler is not
// called and the message passes as it is.
int GuardedHandler(lua_State* L) {
    if (qmLuaBudgetSpent()) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int BoundedXpcall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushcclosure(L, GuardedHandler, 1);  // the function, the guarded handler
    lua_insert(L, 1);
    int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

// --- newproxy ---

void PushProxies(lua_State* L) {
    lua_pushlightuserdata(L, &gProxiesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Pushes the metatable the script sees when the value is a proxy; false (nothing pushed) else.
bool PushVisibleMetatable(lua_State* L, int index) {
    if (!lua_getmetatable(L, index)) return false;
    PushProxies(L);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return false;
    }
    lua_insert(L, -2);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

// Pushes the handler of an event for the value at index: a proxy's from the metatable the
// script sees, any other value's from its metatable; nil when there is none.
void PushHandler(lua_State* L, int index, char const* event) {
    if (PushVisibleMetatable(L, index)) {
        lua_pushstring(L, event);
        lua_rawget(L, -2);
        lua_remove(L, -2);
    } else if (!luaL_getmetafield(L, index, event)) {
        lua_pushnil(L);
    }
}

int NoHandler(lua_State* L, char const* event) {
    if (strcmp(event, "__eq") == 0) {  // two different proxies
        lua_pushboolean(L, 0);
        return 1;
    }
    if (strcmp(event, "__tostring") == 0) {
        lua_pushfstring(L, "userdata: %p", lua_touserdata(L, 1));
        return 1;
    }
    return luaL_error(L, "attempt to use a userdata value (no %s in its metatable)", event);
}

// Answers an event of a proxy (the event name is upvalue 1).
int ProxyEvent(lua_State* L) {
    char const* event = lua_tostring(L, lua_upvalueindex(1));
    bool binary = false;
    for (char const* name : kBinaryEvents) binary = binary || strcmp(name, event) == 0;
    int top = lua_gettop(L);
    for (int operand = 1; operand <= (binary ? 2 : 1) && operand <= top; ++operand) {
        PushHandler(L, operand, event);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        bool table = lua_istable(L, -1);
        if (table && strcmp(event, "__index") == 0) {
            lua_pushvalue(L, 2);
            lua_gettable(L, -2);
            return 1;
        }
        if (table && strcmp(event, "__newindex") == 0) {
            lua_pushvalue(L, 2);
            lua_pushvalue(L, 3);
            lua_settable(L, -3);
            return 0;
        }
        lua_insert(L, 1);
        lua_call(L, top, LUA_MULTRET);
        return lua_gettop(L);
    }
    return NoHandler(L, event);
}

// The finalizer of every proxy: the script's __gc, run in a coroutine of its own, whose hook
// counts it (this call runs with the hooks of its thread off). The budget's error leaves where
// the collection ran; another error of a finalizer is logged, as no handler could run for it.
int FinalizeProxy(lua_State* L) {
    if (!PushVisibleMetatable(L, 1)) return 0;
    lua_pushliteral(L, "__gc");
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) return 0;
    lua_State* finalizer = lua_newthread(L);
    lua_insert(L, -2);
    lua_pushvalue(L, 1);
    lua_xmove(L, finalizer, 2);
    if (qmLuaResume(finalizer, 1) == 0) return 0;
    if (qmLuaBudgetSpent()) {
        lua_xmove(finalizer, L, 1);
        lua_error(L);
    }
    char const* message = lua_tostring(finalizer, -1);
    WriteDbg("Lua error in a finalizer: %s", message ? message : "(error object is not a string)");
    return 0;
}

// A proxy's own metatable: the finalizer, every event answered from the one the script sees,
// which getmetatable returns.
void PushOwnMetatable(lua_State* L, int visible) {
    lua_newtable(L);
    lua_pushvalue(L, visible);
    lua_setfield(L, -2, "__metatable");
    lua_pushcfunction(L, FinalizeProxy);
    lua_setfield(L, -2, "__gc");
    auto add = [L](char const* event) {
        lua_pushstring(L, event);
        lua_pushcclosure(L, ProxyEvent, 1);
        lua_setfield(L, -2, event);
    };
    for (char const* event : kUnaryEvents) add(event);
    for (char const* event : kBinaryEvents) add(event);
}

// newproxy(false): a bare userdata; newproxy(true): one with a metatable of its own;
// newproxy(proxy): one that shares that proxy's.
int BoundedNewproxy(lua_State* L) {
    lua_settop(L, 1);
    lua_newuserdata(L, 0);
    if (!lua_toboolean(L, 1)) return 1;
    if (lua_isboolean(L, 1)) {
        lua_newtable(L);  // what the script sees
        PushOwnMetatable(L, lua_gettop(L));
        PushProxies(L);
        lua_pushvalue(L, -2);
        lua_pushvalue(L, -4);
        lua_rawset(L, -3);
        lua_pop(L, 1);
        lua_remove(L, -2);
    } else {
        bool isProxy = PushVisibleMetatable(L, 1);
        if (isProxy) lua_pop(L, 1);
        luaL_argcheck(L, isProxy, 1, "boolean or proxy expected");
        lua_getmetatable(L, 1);
    }
    lua_setmetatable(L, 2);
    return 1;
}

}  // namespace

void qmLuaBoundBaseLibrary(lua_State* L) {
    lua_pushlightuserdata(L, &gProxiesKey);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_register(L, "xpcall", BoundedXpcall);
    lua_register(L, "newproxy", BoundedNewproxy);
}
