// Counting Lua instructions and processor time between the engine's entries into Lua.
#include "lua/instructionbudget.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Instructions between two calls of the count hook: small against the budget, large enough that
// the hook costs nothing measurable.
constexpr int kHookSlice = 10000;
// Slices between two readings of the processor time (a system call).
constexpr int kSlicesPerClockReading = 4;

void CountSlice(lua_State* L, lua_Debug*);

// Lua runs on the main thread only; these are per thread all the same.
thread_local uint64_t tBudget = kLuaInstructionBudget;
thread_local double tTimeBudget = kLuaTimeBudget;
thread_local uint64_t tUsed = 0;
thread_local int tDepth = 0;
thread_local int tSlices = 0;
thread_local double tStartedAt = -1;  // processor time at the entry's first slice
thread_local bool tOutOfTime = false;
thread_local bool tSpent = false;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void SetCount(lua_State* L, int count) {
    if (lua_gethookcount(L) != count) lua_sethook(L, CountSlice, LUA_MASKCOUNT, count);
}

// Raises the budget error where the running function stands (level 0: a count hook runs
// without a call frame of its own), so the message names the loop's line.
[[noreturn]] void RaiseSpent(lua_State* L) {
    char text[112];
    if (tOutOfTime)
        snprintf(text, sizeof text, "the script ran for %.2f s of processor time without yielding", tTimeBudget);
    else
        snprintf(text, sizeof text, "the script ran %llu instructions without yielding",
                 static_cast<unsigned long long>(tBudget));
    luaL_where(L, 0);
    lua_pushstring(L, text);
    lua_concat(L, 2);
    lua_error(L);
    abort();  // lua_error does not return
}

// The first slice of an entry starts its clock, so the many entries that end sooner never read it.
bool RanOutOfTime() {
    if (tStartedAt < 0) {
        tStartedAt = ThreadSeconds();
        return false;
    }
    if (++tSlices % kSlicesPerClockReading != 0) return false;
    return ThreadSeconds() - tStartedAt > tTimeBudget;
}

void CountSlice(lua_State* L, lua_Debug*) {
    int count = lua_gethookcount(L);
    if (tDepth == 0) {  // Lua entered by a road that does not count
        SetCount(L, kHookSlice);
        return;
    }
    tUsed += static_cast<uint64_t>(count);
    if (!tSpent) {
        tOutOfTime = tUsed <= tBudget && RanOutOfTime();
        tSpent = tUsed > tBudget || tOutOfTime;
    }
    if (!tSpent) {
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
void qmLuaSetTimeBudget(double seconds) { tTimeBudget = seconds; }
bool qmLuaBudgetSpent() { return tDepth > 0 && tSpent; }

TLuaBudgetScope::TLuaBudgetScope(lua_State* L) {
    if (tDepth++ == 0) {
        tUsed = 0;
        tSlices = 0;
        tStartedAt = -1;
        tOutOfTime = false;
        tSpent = false;
    }
    if (L) Arm(L);
}

TLuaBudgetScope::~TLuaBudgetScope() { --tDepth; }

int qmLuaPCall(lua_State* L, int nargs, int nresults, int errfunc) {
    TLuaBudgetScope scope(L);
    return lua_pcall(L, nargs, nresults, errfunc);
}
