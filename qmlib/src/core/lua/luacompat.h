// The engine's Lua interpreter interface. The interpreter is Lua 5.1 built as C++ (its headers
// declare the C linkage themselves, and a Lua error unwinds C++ objects); this header adds the
// calls of the older interpreter generation the engine's code and scripts are written for.
#pragma once

#include <cstddef>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include "lua/instructionbudget.h"

// A userdata that holds one pointer; it is left on the stack.
void lua_newuserdatabox(lua_State* L, void* pointer);
// The pointer held by the userdata at index, or null for any other value.
void* lua_unboxpointer(lua_State* L, int index);

// A table's size: its field "n" when that is a number, else its largest positive integer key
// that holds a value. 0 for a value that is not a table.
int lua_getn(lua_State* L, int index);

// Loads a chunk (through the dialect translator) and runs it in protected mode with all its
// results left on the stack. On failure the error goes to the global _ALERT (or the debug log),
// is popped, and Lua's error code is returned.
int lua_dobuffer(lua_State* L, char const* buffer, size_t size, char const* name);

// Sets the collector's threshold in kilobytes; a threshold at or below the memory in use
// collects at once, so 0 runs a full collection.
void lua_setgcthreshold(lua_State* L, int kilobytes);

// Writes the compiled form of the Lua function on top of the stack (the stack is unchanged).
// False when the value is not a Lua function.
bool qmLuaDumpFunction(lua_State* L, std::string& chunk);

// Every lua_resume result is read through this: 0 and LUA_YIELD are success.
inline bool qmLuaResumeSucceeded(int status) { return status == 0 || status == LUA_YIELD; }
// Resumes a coroutine (or starts the function below the values) with the top nargs values.
// Returns 0 when it yielded or finished, else Lua's error code with the error value on top.
int qmLuaResume(lua_State* L, int nargs);
// Suspended inside a yield.
inline bool qmLuaIsSuspended(lua_State* L) { return lua_status(L) == LUA_YIELD; }

// The state's main thread: handles are bound to it, never to the coroutine that made them.
// Known for every state whose main thread was recorded (qmLuaRecordMainThread); for another state
// the given thread is returned.
lua_State* qmLuaMainThread(lua_State* L);
void qmLuaRecordMainThread(lua_State* mainThread);

// Installs the compatibility globals in the state's global table: table.getn with the rule of
// lua_getn, the shift functions the dialect translator calls, and require, dofile, loadfile and
// loadstring reading through the engine's file layer and the dialect translator; and xpcall and
// newproxy as the instruction budget bounds them.
void qmLuaOpenCompat(lua_State* L);

// Calls the function below its nargs arguments in protected mode. When the handler of an error
// fails itself, that is logged; the process never aborts. Used for error reporters.
int qmLuaCallReporter(lua_State* L, int nargs);

// Names of the shift functions in the global table; the dialect translator emits calls of them.
extern char const* const kLuaShiftLeftName;
extern char const* const kLuaShiftRightName;
