// TScript: one Lua state, or one coroutine of a state, for the whole engine: the engine's base
// globals, running files and source strings with uniform error reporting, and driving Lua code
// that waits in a yield as an animation task. A script is created paused; running code that
// returns a function starts that function as the script's coroutine, resumed by the task, and a
// call made into the script while the coroutine waits is handed to the waiting code
// (InjectFunction).
//
// The coroutine always runs on a Lua thread of its own, never on the script's state itself, so a
// coroutine that fails leaves the state able to run code and start the next coroutine.
#pragma once

#include <vector>

#include "foundation/animtask.h"
#include "lua/luacompat.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"

class TLuaObjectWrapper;
class TLuaTable;

// Keeps a coroutine object referenced (through its registry anchor) while a TScript runs on it.
class TLuaThread {
public:
    TLuaThread(TLuaObjectWrapper* anchor, lua_State* coroutine) : mAnchor(anchor), mState(coroutine) {}
    virtual ~TLuaThread();
    TLuaThread(TLuaThread const&) = delete;
    TLuaThread& operator=(TLuaThread const&) = delete;

    TLuaObjectWrapper* mAnchor;
    lua_State* mState;
};

class TScript : public TAnimTask {
public:
    // Null opens a new state owned by this script; otherwise the script runs on the given state
    // or coroutine. Either way the base globals are installed (LuaInit).
    explicit TScript(lua_State* L = nullptr);
    ~TScript() override;
    TScript(TScript const&) = delete;
    TScript& operator=(TScript const&) = delete;

    // The search path of require, installed as LUA_PATH before each source string runs.
    static str mLuaPath;

    // The engine script that made the state L belongs to (found through the registry, so no
    // script can redirect it), or null for a state the engine did not make.
    static TScript* FromState(lua_State* L);

    lua_State* GetState() const { return mState; }

    // The base, string and table libraries, the compatibility globals, _ALERT, DebugOut,
    // toparams and DumpTable.
    void LuaInit();

    void SetGlobalString(str const& name, str const& value);
    void SetGlobalNumber(str const& name, double value);
    // The value on top as a string ("" without a string form), popped.
    str PopString();
    // The table on top as a colour {r, g, b, a}; absent or non-numeric entries read 0. Popped.
    TColor PopColor();

    // True while the script's Lua code is suspended inside a yield.
    bool CoroutineActive(int unused = 0) const;

    // Runs a Lua file (compiled once and cached); false when it is missing, does not compile or
    // fails. The stack is left as it was.
    bool RunScript(str const& file);
    // Runs a source string (length -1: all of it) asking for r results, which stay on the stack
    // when r is not 0. Errors are reported as "Lua Error: %s\n\twhen %s"; false on failure, and
    // then the stack is as it was.
    bool DoLuaString(str const& code, int length = -1, int r = 0);
    // Calls the global function name with one number and no results, as DoLuaString(code) does
    // when code is that call written out ("name(number);"), without compiling code: a failure is
    // reported as DoLuaString reports it, naming code. When the global is no Lua function of its
    // own (missing, a C function, reached through a metatable) or the waiting code would get the
    // call, code itself runs, so every outcome is the one the text gives.
    bool CallGlobal(char const* name, double number, str const& code);
    // Calls the function below its n arguments on top of the stack, asking for r results.
    // 0 on success, with r values on the stack (nils when the call went to waiting code);
    // otherwise Lua's error code with one error value on the stack.
    int RunFunction(int n, int r);
    // Resumes the waiting code with the top n values as the results of its yield. 0 on success.
    int Resume(int n);

    // Task step: resumes the waiting code once; pauses the task when the code failed or ended.
    bool Animate() override;
    // Receives, on top of the stack, a function without parameters to run inside the waiting
    // code; true when it took the function. This version pops it and declines.
    virtual bool InjectFunction();

    // The handle is deleted at the next Resume or RunFunction, or with the script.
    void DeferDeleteTable(TLuaTable* table);

    // A new script on a new coroutine of this state, owned by the caller.
    TScript* NewThread();

private:
    void DeleteDeferredTables();
    // The report of a failed DoLuaString or CallGlobal, with the error value on top.
    void ReportStringError(char const* phase, str const& code);
    int ProtectedCall(int n, int r);
    bool PushGetClosure();
    int InjectCall(int n, int r);
    // Starts the function below its n arguments on a new coroutine thread (both are moved there).
    int StartCoroutine(int n);
    void ReleaseRunThread();
    // The thread the waiting code runs on: the coroutine thread, or the state itself when it is a
    // coroutine that was resumed directly.
    lua_State* WaitingThread() const;
    void PushNils(int n);

    lua_State* mState;
    TLuaThread* mThread = nullptr;  // set for a script made by NewThread
    std::vector<TLuaTable*> mDeferredTables;
    bool mOwnsState = false;
    lua_State* mRunThread = nullptr;           // the coroutine started by RunFunction or Resume
    TLuaObjectWrapper* mRunAnchor = nullptr;   // keeps that coroutine referenced
};
