// The older interpreter's calls on top of Lua 5.1: boxed pointers, table sizes, running a buffer,
// the collector threshold, chunk dumping, the resume helper and the main-thread record.
#include "lua/luacompat.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "foundation/debug.h"
#include "lua/lualoader.h"

// Gives a Lua 5.1 state the older calls and runs chunks, coroutines and error reporters under the
// instruction budget. A chunk that fails in lua_dobuffer goes to ReportToAlert, which calls the
// script's _ALERT through qmLuaCallReporter; a failure there ends in the debug log, so reporting
// never recurses. qmLuaRecordMainThread must run on a state before qmLuaMainThread can find its
// main thread.
char const* const kLuaShiftLeftName = "__qm_lshift";
char const* const kLuaShiftRightName = "__qm_rshift";

namespace {

char gMainThreadKey;  // its address is the registry key of a state's main thread

void PushMainThreadKey(lua_State* L) { lua_pushlightuserdata(L, &gMainThreadKey); }

int DumpWriter(lua_State*, void const* block, size_t size, void* target) {
    static_cast<std::string*>(target)->append(static_cast<char const*>(block), size);
    return 0;
}

// A Lua number as a 32-bit integer: truncated towards zero and wrapped modulo 2^32.
uint32_t ToUInt32(lua_Number n) {
    if (!std::isfinite(n)) return 0;
    double wrapped = std::fmod(std::trunc(n), 4294967296.0);
    // fmod keeps the sign, so -1 becomes 4294967295, the same bits as a 32-bit -1.
    if (wrapped < 0) wrapped += 4294967296.0;
    return static_cast<uint32_t>(wrapped);
}

// The shift count is taken modulo 32, as 32-bit processors do.
int LuaShiftLeft(lua_State* L) {
    uint32_t value = ToUInt32(luaL_checknumber(L, 1));
    uint32_t count = ToUInt32(luaL_checknumber(L, 2)) & 31u;
    // The signed cast lets bit 31 become the sign: 1 shifted by 31 gives -2147483648.
    lua_pushnumber(L, static_cast<int32_t>(value << count));
    return 1;
}

// Arithmetic shift: the sign is kept.
int LuaShiftRight(lua_State* L) {
    int32_t value = static_cast<int32_t>(ToUInt32(luaL_checknumber(L, 1)));
    uint32_t count = ToUInt32(luaL_checknumber(L, 2)) & 31u;
    lua_pushnumber(L, value >> count);
    return 1;
}

int LuaTableGetn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushinteger(L, lua_getn(L, 1));
    return 1;
}

// Makes a relative index absolute so that later pushes don't shift its meaning: with three values
// on the stack, -1 becomes 3. Pseudo-indices pass unchanged.
int AbsoluteIndex(lua_State* L, int index) {
    return (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(L) + index + 1;
}

// Hands the error on top to _ALERT, or to the debug log when there is none; pops it.
void ReportToAlert(lua_State* L) {
    lua_getglobal(L, "_ALERT");
    if (lua_isfunction(L, -1)) {
        lua_insert(L, -2);
        qmLuaCallReporter(L, 1);
        return;
    }
    // The error lies below the value fetched for _ALERT, hence -2 here and two values to pop.
    char const* message = lua_tostring(L, -2);
    WriteDbg("Lua error: %s", message ? message : "(error object is not a string)");
    lua_pop(L, 2);
}

}  // namespace

void lua_newuserdatabox(lua_State* L, void* pointer) {
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = pointer;
}

void* lua_unboxpointer(lua_State* L, int index) {
    // A light userdata has another type, and a bare newproxy block has size 0, so both give null.
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(void*)) return nullptr;
    return *static_cast<void**>(lua_touserdata(L, index));
}

// A numeric "n" field of zero or more wins, truncated and capped at the int maximum; otherwise the
// table is scanned for its largest positive whole key. Raw access keeps metamethods from running.
int lua_getn(lua_State* L, int index) {
    index = AbsoluteIndex(L, index);
    if (!lua_istable(L, index) || !lua_checkstack(L, 3)) return 0;
    lua_pushstring(L, "n");
    lua_rawget(L, index);
    if (lua_type(L, -1) == LUA_TNUMBER) {
        lua_Number n = lua_tonumber(L, -1);
        lua_pop(L, 1);
        if (n >= 0) return n < 2147483647.0 ? static_cast<int>(n) : 2147483647;
    } else {
        lua_pop(L, 1);
    }
    lua_Number largest = 0;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_type(L, -2) == LUA_TNUMBER) {
            lua_Number key = lua_tonumber(L, -2);
            // Holes don't end the scan: keys 1, 2 and 5 give 5, while 2.5 and the string "7" are
            // ignored.
            if (key > largest && key == std::floor(key) && key < 2147483647.0) largest = key;
        }
        // Only the value is popped, because lua_next needs the key to continue.
        lua_pop(L, 1);
    }
    return static_cast<int>(largest);
}

int lua_dobuffer(lua_State* L, char const* buffer, size_t size, char const* name) {
    int status = qmLuaLoadBuffer(L, buffer, size, name);
    // On success the chunk's results stay on the stack for the caller; on failure the message is
    // consumed by the report.
    if (status == 0) status = qmLuaPCall(L, 0, LUA_MULTRET, 0);
    if (status != 0) ReportToAlert(L);
    return status;
}

void lua_setgcthreshold(lua_State* L, int kilobytes) {
    // No threshold is stored: a full collection runs now if memory in use has reached the figure,
    // so 0 always collects.
    if (kilobytes <= lua_gc(L, LUA_GCCOUNT, 0)) lua_gc(L, LUA_GCCOLLECT, 0);
}

bool qmLuaDumpFunction(lua_State* L, std::string& chunk) {
    // C functions have no bytecode to dump. The function stays on the stack in either case.
    if (!lua_isfunction(L, -1) || lua_iscfunction(L, -1)) return false;
    chunk.clear();
    return lua_dump(L, DumpWriter, &chunk) == 0;
}

int qmLuaResume(lua_State* L, int nargs) {
    TLuaBudgetScope scope(L);
    int status = lua_resume(L, nargs);
    return qmLuaResumeSucceeded(status) ? 0 : status;
}

void qmLuaRecordMainThread(lua_State* mainThread) {
    PushMainThreadKey(mainThread);
    lua_pushthread(mainThread);
    lua_rawset(mainThread, LUA_REGISTRYINDEX);
}

lua_State* qmLuaMainThread(lua_State* L) {
    // With no room for the lookup, the thread passed in is the answer, as it is when nothing was
    // recorded.
    if (!lua_checkstack(L, 2)) return L;
    PushMainThreadKey(L);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_State* mainThread = lua_tothread(L, -1);
    lua_pop(L, 1);
    return mainThread ? mainThread : L;
}

int qmLuaCallReporter(lua_State* L, int nargs) {
    int status = qmLuaPCall(L, nargs, 0, 0);
    if (status != 0) {
        char const* message = lua_tostring(L, -1);
        WriteDbg("Lua error reporter failed: %s", message ? message : "(error object is not a string)");
        // Popping the message leaves the stack the same after failure as after success: function
        // and arguments gone, nothing added.
        lua_pop(L, 1);
    }
    return status;
}

void qmLuaOpenCompat(lua_State* L) {
    lua_register(L, kLuaShiftLeftName, LuaShiftLeft);
    lua_register(L, kLuaShiftRightName, LuaShiftRight);
    lua_getglobal(L, "table");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, LuaTableGetn);
        lua_setfield(L, -2, "getn");
    }
    lua_pop(L, 1);
    qmLuaOpenLoaders(L);
    // This replaces the globals xpcall and newproxy, so the base library must be opened earlier or
    // it would overwrite them.
    qmLuaBoundBaseLibrary(L);
}
