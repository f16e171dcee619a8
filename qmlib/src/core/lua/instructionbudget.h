// The budget between yields: a script that runs a very large number of Lua instructions, or
// keeps the processor busy for a long time, without giving control back to the engine (an
// endless loop in a scene's or an actor's code) ends with a Lua error inside that call, which
// the caller reports as any script error, instead of freezing the game. The budget counts from
// the moment the engine enters Lua (a resume or a protected call that is not itself inside
// running Lua code) until control comes back, across every coroutine and state that runs
// meanwhile; both bounds are high enough that no sound script meets them.
//
// A count hook on each thread that runs does the counting (a coroutine made in Lua inherits its
// maker's hook, so every coroutine resumed in the call is counted); every few slices of
// instructions it also reads the thread's processor time, so a loop whose every step is a call
// of a C function (pcall(error, "x") throws and catches at each step) is bounded by the time it
// takes rather than by its few instructions. Once the budget is spent the hook fires at every
// instruction, so a script that catches the error with pcall or coroutine.resume meets it again
// at its next instruction and the error leaves the script.
//
// Lua runs no hook inside a hook, a message handler called for an error the hook raised, or a
// finalizer (__gc), so the states' xpcall and newproxy are the engine's own
// (qmLuaBoundBaseLibrary): a message handler runs only while the budget lasts, and a proxy's
// finalizer runs in a coroutine of its own, where the hook counts it; its budget error is raised
// where the collection ran, and any other error it raises is logged.
//
// What the budget cannot bound: time spent inside one call of a C function (a string pattern
// that backtracks over a long subject, string.rep of a huge count, table.sort of a huge table),
// as the hook runs only between Lua instructions, so such a call ends when it ends and the
// error comes at the script's next instruction; and a hook a script sets through the debug
// library, or a finalizer it puts on a userdata that is no proxy (through the debug library, or
// on the metatable of an io file or an engine message), which Lua runs outside the count.
#pragma once

#include <cstdint>

#include "lauxlib.h"
#include "lua.h"

// The budget in Lua instructions and in seconds of the thread's processor time: a plain loop
// runs the instructions in about half a second. Tests lower them to see them end a loop quickly.
constexpr uint64_t kLuaInstructionBudget = 200000000;
constexpr double kLuaTimeBudget = 1.0;
void qmLuaSetInstructionBudget(uint64_t instructions);
uint64_t qmLuaGetInstructionBudget();
void qmLuaSetTimeBudget(double seconds);

// Marks one entry of the engine into Lua on the thread L for its lifetime; the outermost entry
// starts the count from zero.
class TLuaBudgetScope {
public:
    explicit TLuaBudgetScope(lua_State* L);
    ~TLuaBudgetScope();
    TLuaBudgetScope(TLuaBudgetScope const&) = delete;
    TLuaBudgetScope& operator=(TLuaBudgetScope const&) = delete;
};

// Whether the entry under way has spent its budget: no more script code may run in it.
bool qmLuaBudgetSpent();

// lua_pcall within the budget; the engine calls Lua code through it (and resumes through
// qmLuaResume, which does the same).
int qmLuaPCall(lua_State* L, int nargs, int nresults, int errfunc);

// Replaces the base library's xpcall and newproxy in the state with the bounded ones above.
void qmLuaBoundBaseLibrary(lua_State* L);
