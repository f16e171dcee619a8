// Counting Lua instructions between the engine's entries into Lua.
#include "lua/instructionbudget.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Instructions between two calls of the count hook: small against the budget, large enough that
// the hook costs nothing measurable.
constexpr int kHookSlice = 10000;

void CountSlice(lua_State* L, lua_Debug*);

// Lua runs on the main thread only; these are per thread all the same.
thread_local uint64_t tBudget = kLuaInstructionBudget;
thread_local uint64_t tUsed = 0;
thread_local int tDepth = 0;

void SetCount(lua_State* L, int count) {
    if (lua_gethookcount(L) != count) lua_sethook(L, CountSlice, LUA_MASKCOUNT, count);
}

// Raises the budget error where the running function stands (level 0: a count hook runs
// without a call frame of its own), so the message names the loop's line.
[[noreturn]] void RaiseSpent(lua_State* L) {
    char text[96];
    snprintf(text, sizeof text, "the script ran %llu instructions without yielding",
             static_cast<unsigned long long>(tBudget));
    luaL_where(L, 0);
    lua_pushstring(L, text);
    lua_concat(L, 2);
    lua_error(L);
    abort();  // lua_error does not return
}

void CountSlice(lua_State* L, lua_Debug*) {
    int count = lua_gethookcount(L);
    if (tDepth == 0) {  // Lua entered by a road that does not count
        SetCount(L, kHookSlice);
        return;
    }
    tUsed += static_cast<uint64_t>(count);
    if (tUsed <= tBudget) {
        SetCount(L, kHookSlice);
        return;
    }
    // Once spent, the hook fires at every instruction of every thread it reaches, so code
    // that catches the error (a pcall in a loop) fails again at once and the error leaves.
    SetCount(L, 1);
    RaiseSpent(L);
}

void Arm(lua_State* L) {
    if (lua_gethook(L) != CountSlice || lua_gethookcount(L) != kHookSlice)
        lua_sethook(L, CountSlice, LUA_MASKCOUNT, kHookSlice);
}

}  // namespace

void qmLuaSetInstructionBudget(uint64_t instructions) { tBudget = instructions; }
uint64_t qmLuaGetInstructionBudget() { return tBudget; }

TLuaBudgetScope::TLuaBudgetScope(lua_State* L) {
    if (tDepth++ == 0) tUsed = 0;
    if (L) Arm(L);
}

TLuaBudgetScope::~TLuaBudgetScope() { --tDepth; }

int qmLuaPCall(lua_State* L, int nargs, int nresults, int errfunc) {
    TLuaBudgetScope scope(L);
    return lua_pcall(L, nargs, nresults, errfunc);
}
