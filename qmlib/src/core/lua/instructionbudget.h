// The instruction budget between yields: a script that runs a very large number of Lua
// instructions without giving control back to the engine (an endless loop in a scene's or an
// actor's code) ends with a Lua error inside that call, which the caller reports as any script
// error, instead of freezing the game. The budget counts from the moment the engine enters Lua
// (a resume or a protected call that is not itself inside running Lua code) until control comes
// back, across every coroutine and state that runs meanwhile; it is high enough that no sound
// script meets it. A count hook on each thread that runs does the counting (a coroutine made
// in Lua inherits its maker's hook, so every coroutine resumed in the call is counted). Once the
// budget is spent the hook fires at every instruction, so a script that catches the error with
// pcall or coroutine.resume meets it again at its next instruction and the error leaves the
// script. What the budget cannot bound is time spent inside one call of a C function (a string
// pattern that backtracks over a long subject, string.rep of a huge count, table.sort of a huge
// table): the hook runs only between Lua instructions, so such a call ends when it ends, and the
// error comes at the script's next instruction.
#pragma once

#include <cstdint>

#include "lauxlib.h"
#include "lua.h"

// The budget in Lua instructions; tests lower it to see it end a loop quickly.
constexpr uint64_t kLuaInstructionBudget = 200000000;
void qmLuaSetInstructionBudget(uint64_t instructions);
uint64_t qmLuaGetInstructionBudget();

// Marks one entry of the engine into Lua on the thread L for its lifetime; the outermost entry
// starts the count from zero.
class TLuaBudgetScope {
public:
    explicit TLuaBudgetScope(lua_State* L);
    ~TLuaBudgetScope();
    TLuaBudgetScope(TLuaBudgetScope const&) = delete;
    TLuaBudgetScope& operator=(TLuaBudgetScope const&) = delete;
};

// lua_pcall within the budget; the engine calls Lua code through it (and resumes through
// qmLuaResume, which does the same).
int qmLuaPCall(lua_State* L, int nargs, int nresults, int errfunc);
