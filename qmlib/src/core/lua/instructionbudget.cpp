// Counting Lua instructions between the engine's entries into Lua.
#include "lua/instructionbudget.h"

namespace {

// Instructions between two calls of the count hook: small against the budget, large enough that
// the hook costs nothing measurable.
constexpr int kHookSlice = 10000;

// Lua runs on the main thread only; these are per thread all the same.
thread_local uint64_t tBudget = kLuaInstructionBudget;
thread_local uint64_t tUsed = 0;
thread_local int tDepth = 0;

void CountSlice(lua_State* L, lua_Debug*) {
    if (tDepth == 0) return;  // Lua entered by a road that does not count
    tUsed += kHookSlice;
    // Once over, every later slice fails again, so code that catches the error cannot go on.
    if (tUsed > tBudget)
        luaL_error(L, "the script ran %llu instructions without yielding", static_cast<unsigned long long>(tBudget));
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
