// TScript: running Lua code with the engine's error reporting, and driving waiting code as a task.
#include "lua/script.h"

#include <cstring>

#include "foundation/debug.h"
#include "lua/lualoader.h"
#include "lua/luaobject.h"
#include "lua/scriptcode.h"

// Runs Lua text and files with logged errors, and lets a script wait and carry on later as an
// animation task. RunScript, DoLuaString and CallGlobal push a function and hand it to
// RunFunction, which calls it under the _ALERT handler. If the one requested result is itself a
// function, it starts on a separate coroutine thread that Animate resumes until it ends or fails.
// While code is waiting, calls that ask for fewer than two results are first offered to
// InjectFunction as a closure. Handles on Lua values must be deleted before their state closes.
str TScript::mLuaPath = "assets/?;?;../?;../../?";

namespace {

char gScriptKey;  // its address is the registry key of the script that made a state

// The indent starts at 2 and grows by 2 per level, so the levels at 2, 4, 6, 8 and 10 are printed
// and the sixth becomes '...'. This also ends the recursion for a table that contains itself.
char const* const kDumpTableSource =
    "function _Internal_DumpEntry( key, value, indent )\n"
    "  local text = string.rep( ' ', indent ) .. tostring( key ) .. ' -> '\n"
    "  if type( value ) == 'table' then\n"
    "    return text .. '{\\n' .. _Internal_DumpTable( value, indent + 2 ) .. string.rep( ' ', indent ) .. '}\\n'\n"
    "  end\n"
    "  return text .. tostring( value ) .. '\\n'\n"
    "end\n"
    "function _Internal_DumpTable( t, indent )\n"
    "  if indent > 10 then return string.rep( ' ', indent ) .. '...\\n' end\n"
    "  local text = ''\n"
    "  table.foreach( t, function( key, value ) text = text .. _Internal_DumpEntry( key, value, indent ) end )\n"
    "  return text\n"
    "end\n"
    "function DumpTable( t )\n"
    "  DebugOut( 'Dump Table: \\n' .. _Internal_DumpTable( t, 2 ) )\n"
    "  _accumulated_table_data = ''\n"
    "end\n";

// The closure hands on at most six arguments, with nil for those not given.
char const* const kGetClosureSource =
    "function GetClosure( f, ... ) return function() return f( arg[1], arg[2], arg[3], arg[4], "
    "arg[5], arg[6] ); end; end";

char const* ErrorText(lua_State* L) {
    char const* text = lua_tostring(L, -1);
    return text ? text : "(error object is not a string)";
}

// _ALERT: the error handler of every protected call; logs and returns nothing.
int LuaError(lua_State* L) {
    char const* text = lua_tostring(L, -1);
    WriteDbg("Lua error: %s", text ? text : luaL_typename(L, -1));
    // Without a result the error object becomes nil, which ReportStringError takes as nothing left
    // to report.
    return 0;
}

// DebugOut: the hook for script debug output; the text is dropped.
int LuaDebugOut(lua_State* L) { return 0; }

// toparams(t): t[1] ... t[n] as separate results, n counted as lua_getn counts.
int ParamsFromTable(lua_State* L) {
    if (!lua_istable(L, 1)) return 0;
    int n = lua_getn(L, 1);
    if (!lua_checkstack(L, n)) return luaL_error(L, "toparams: too many values (%d)", n);
    for (int i = 1; i <= n; i++) lua_rawgeti(L, 1, i);
    return n;
}

void OpenLibrary(lua_State* L, lua_CFunction open, char const* name) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

bool IsMainThread(lua_State* L) {
    bool isMain = lua_pushthread(L) == 1;
    lua_pop(L, 1);
    return isMain;
}

}  // namespace

TLuaThread::~TLuaThread() { delete mAnchor; }

// A null L makes the script create and own a state, and record itself in the registry for
// FromState. With a given state that record is left as it was, so FromState on a NewThread
// coroutine finds the script that made the state.
TScript::TScript(lua_State* L) : TAnimTask(nullptr), mState(L) {
    Pause();
    if (!mState) {
        mState = luaL_newstate();
        mOwnsState = true;
        lua_pushlightuserdata(mState, &gScriptKey);
        lua_pushlightuserdata(mState, this);
        lua_rawset(mState, LUA_REGISTRYINDEX);
        lua_pushlightuserdata(mState, this);
        lua_setglobal(mState, "_SCRIPT");
    }
    LuaInit();
}

TScript::~TScript() {
    // This step and the next write to the registry, so they come before lua_close. For the same
    // reason a script from NewThread must be deleted before the script that owns the state.
    DeleteDeferredTables();
    ReleaseRunThread();
    if (mThread) {
        delete mThread;
    } else if (mOwnsState) {
        lua_close(mState);
    }
}

TScript* TScript::FromState(lua_State* L) {
    if (!L || !lua_checkstack(L, 2)) return nullptr;
    lua_pushlightuserdata(L, &gScriptKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    TScript* script = static_cast<TScript*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return script;
}

void TScript::LuaInit() {
    lua_State* L = mState;
    if (qmLuaMainThread(L) == L && IsMainThread(L)) qmLuaRecordMainThread(L);
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
    qmLuaOpenCompat(L);
    lua_register(L, "_ALERT", LuaError);
    lua_register(L, "DebugOut", LuaDebugOut);
    lua_register(L, "toparams", ParamsFromTable);
    if (qmLuaLoadBuffer(L, kDumpTableSource, strlen(kDumpTableSource), "DumpTable") != 0 ||
        qmLuaPCall(L, 0, 0, 0) != 0) {
        WriteDbg("Lua error: %s", ErrorText(L));
        lua_pop(L, 1);
    }
}

void TScript::SetGlobalString(str const& name, str const& value) {
    lua_pushstring(mState, value.c_str());
    lua_setglobal(mState, name.c_str());
}

void TScript::SetGlobalNumber(str const& name, double value) {
    lua_pushnumber(mState, value);
    lua_setglobal(mState, name.c_str());
}

str TScript::PopString() {
    str value = lua_isstring(mState, -1) ? str(lua_tostring(mState, -1)) : str();
    lua_pop(mState, 1);
    return value;
}

TColor TScript::PopColor() {
    float channel[4] = {0, 0, 0, 0};
    if (lua_istable(mState, -1)) {
        for (int i = 0; i < 4; i++) {
            // Raw reads, with 0 for missing or non-number entries: {1, 0.5} gives (1, 0.5, 0, 0),
            // so alpha is 0 as well.
            lua_rawgeti(mState, -1, i + 1);
            if (lua_isnumber(mState, -1)) channel[i] = static_cast<float>(lua_tonumber(mState, -1));
            lua_pop(mState, 1);
        }
    }
    lua_pop(mState, 1);
    return TColor(channel[0], channel[1], channel[2], channel[3]);
}

lua_State* TScript::WaitingThread() const { return mRunThread ? mRunThread : mState; }

bool TScript::CoroutineActive(int) const { return qmLuaIsSuspended(WaitingThread()); }

bool TScript::RunScript(str const& file) {
    lua_State* L = mState;
    int top = lua_gettop(L);
    if (file.empty() || !qmLuaResourceExists(file)) return false;
    str compileError;
    std::shared_ptr<TScriptCode> code = TScriptCode::Get(file, mLuaPath, &compileError);
    bool ok = false;
    if (code && qmLuaLoadBuffer(L, code->GetData(), code->GetLength(), file.c_str()) == 0) {
        int status = RunFunction(0, 1);
        ok = status == 0;
        if (!ok) WriteDbg("Failed to run script %s: %d", file.c_str(), status);
    } else {
        str message = compileError;
        // The load error lies on L's stack, so it is read before lua_settop drops it.
        if (message.empty() && code) message = ErrorText(L);
        lua_settop(L, top);
        lua_getglobal(L, "_ALERT");
        lua_pushstring(L, message.c_str());
        qmLuaCallReporter(L, 1);
    }
    lua_settop(L, top);
    return ok;
}

bool TScript::DoLuaString(str const& code, int length, int r) {
    lua_State* L = mState;
    int top = lua_gettop(L);
    // Set directly rather than by running "LUA_PATH='...'", so no path can break the chunk.
    SetGlobalString("LUA_PATH", mLuaPath);
    size_t size = length < 0 ? code.length() : static_cast<size_t>(length);
    char const* phase = "parsing";
    int status = qmLuaLoadBuffer(L, code.c_str(), size, code.c_str());
    if (status == 0) {
        phase = "running";
        // An r of 0 still asks for one result, so that a returned function can start as a
        // coroutine; the value is then dropped. With r above 0 the results stay on the stack for
        // the caller.
        status = RunFunction(0, r == 0 ? 1 : r);
        if (status == 0) {
            if (r == 0) lua_settop(L, top);
            return true;
        }
    }
    ReportStringError(phase, code);
    lua_settop(L, top);
    return false;
}

// Calls the global directly with the number, or falls back to running the text, so code must spell
// the same call as name(number). The text is used while code is waiting and when the name does not
// hold a Lua function.
bool TScript::CallGlobal(char const* name, double number, str const& code) {
    lua_State* L = mState;
    if (CoroutineActive()) return DoLuaString(code);
    int top = lua_gettop(L);
    SetGlobalString("LUA_PATH", mLuaPath);
    // A raw read: it runs no metamethod, so it neither fails nor differs from what the text's own
    // read finds when it finds a Lua function.
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1) || lua_iscfunction(L, -1)) {
        lua_settop(L, top);
        return DoLuaString(code);
    }
    lua_pushnumber(L, number);
    if (RunFunction(1, 0) == 0) {
        lua_settop(L, top);
        return true;
    }
    ReportStringError("running", code);
    lua_settop(L, top);
    return false;
}

void TScript::ReportStringError(char const* phase, str const& code) {
    lua_State* L = mState;
    // A runtime error that LuaError has logged arrives here as nil and is not reported twice;
    // syntax errors arrive as text.
    if (!lua_isstring(L, -1)) return;
    str text = str::getFormatted("Lua Error: %s\n\twhen %s", lua_tostring(L, -1), phase);
    WriteDbg("DoLuaString %s %s", text.c_str(), code.c_str());
    lua_getglobal(L, "LuaErrorMessage");
    if (!lua_isnil(L, -1)) {
        lua_pushstring(L, text.c_str());
        qmLuaCallReporter(L, 1);
    } else {
        lua_pop(L, 1);
    }
}

int TScript::ProtectedCall(int n, int r) {
    lua_State* L = mState;
    // With five values and n = 2 the function is at 3. _ALERT is inserted there, which moves the
    // function to 4, and is removed from 3 after the call, so just the results or the error object
    // remain.
    int function = lua_gettop(L) - n;
    lua_getglobal(L, "_ALERT");
    lua_insert(L, function);
    int status = qmLuaPCall(L, n, r, function);
    lua_remove(L, function);
    if (status == LUA_ERRERR) WriteDbg("Lua error handler failed: %s", ErrorText(L));
    return status;
}

// Defines GetClosure on first use. On success the function is left on the stack, on failure
// nothing is.
bool TScript::PushGetClosure() {
    lua_State* L = mState;
    lua_getglobal(L, "GetClosure");
    if (!lua_isnil(L, -1)) return true;
    lua_pop(L, 1);
    if (qmLuaLoadBuffer(L, kGetClosureSource, strlen(kGetClosureSource), kGetClosureSource) != 0 ||
        qmLuaPCall(L, 0, 0, 0) != 0) {
        WriteDbg("Lua error: %s", ErrorText(L));
        lua_pop(L, 1);
        return false;
    }
    lua_getglobal(L, "GetClosure");
    return true;
}

// The call goes to the waiting code as a closure; when that code does not take it, the closure
// is called directly (with the closure as the only value left for the call).
int TScript::InjectCall(int n, int r) {
    lua_State* L = mState;
    if (!PushGetClosure()) {
        lua_pop(L, n + 1);
        lua_pushnil(L);
        return LUA_ERRRUN;
    }
    // Moves GetClosure below the function and its arguments: for n = 2, f, a, b, GetClosure
    // becomes GetClosure, f, a, b.
    lua_insert(L, -(n + 2));
    int status = ProtectedCall(n + 1, 1);
    if (status != 0) return status;
    // The handle takes the closure off the stack and keeps it, because InjectFunction pops the
    // copy it is offered.
    TLuaFunction closure(L);
    closure.Push(L);
    if (InjectFunction()) {
        PushNils(r);
        return 0;
    }
    // The -1 tells RunFunction to call the closure now on the stack, with no arguments since the
    // closure holds them.
    closure.Push(L);
    return -1;
}

int TScript::RunFunction(int n, int r) {
    lua_State* L = mState;
    DeleteDeferredTables();
    if (CoroutineActive() && r < 2) {
        int status = InjectCall(n, r);
        if (status >= 0) return status;
        n = 0;
    }
    int status = ProtectedCall(n, r);
    if (status != 0) {
        if (r >= 2)
            WriteDbg("TScript::RunFunction failure. Too many return results? (%d, FAILURE CODE %d)", r, status);
        return status;
    }
    // If code is waiting after the call, no second coroutine is started, since StartCoroutine
    // would release the first.
    if (CoroutineActive()) return 0;
    if (r == 1 && lua_isfunction(L, -1)) {
        // The function stays as the call's result; a copy runs as the script's coroutine.
        if (GetTimeUntilReady() == -1) SetDelay(0, true, true, false);
        lua_pushvalue(L, -1);
        if (StartCoroutine(0) != 0) WriteDbg("lua_resume error: %s", ErrorText(mRunThread));
        // Code that ended or failed at its first resume leaves nothing to wait for. RunFunction
        // returns 0 in either case, because the call itself succeeded.
        if (!CoroutineActive()) {
            ReleaseRunThread();
            Pause();
        }
    }
    return 0;
}

int TScript::StartCoroutine(int n) {
    lua_State* L = mState;
    ReleaseRunThread();
    mRunThread = lua_newthread(L);
    // The handle pops the new thread and keeps it from being collected, which leaves the function
    // and its n arguments on top for lua_xmove.
    mRunAnchor = new TLuaObjectWrapper(L);
    lua_xmove(L, mRunThread, n + 1);
    return qmLuaResume(mRunThread, n);
}

void TScript::ReleaseRunThread() {
    delete mRunAnchor;
    mRunAnchor = nullptr;
    mRunThread = nullptr;
}

int TScript::Resume(int n) {
    lua_State* L = mState;
    DeleteDeferredTables();
    if (n > lua_gettop(L)) n = lua_gettop(L);
    int status;
    if (mRunThread) {
        lua_xmove(L, mRunThread, n);
        status = qmLuaResume(mRunThread, n);
    } else if (!qmLuaIsSuspended(L) && IsMainThread(L)) {
        // A main state never runs a coroutine itself: a function below the values starts on a
        // coroutine thread, as resuming the state would start it.
        if (lua_gettop(L) > n && lua_isfunction(L, -(n + 1))) {
            status = StartCoroutine(n);
        } else {
            lua_pop(L, n);
            lua_pushstring(L, "cannot resume dead coroutine");
            status = LUA_ERRRUN;
        }
    } else {
        status = qmLuaResume(L, n);
    }
    // The error text lies on the thread that ran, or on L when no coroutine was started.
    lua_State* thread = mRunThread ? mRunThread : L;
    if (status != 0) {
        WriteDbg("lua_resume ERROR: %s", ErrorText(thread));
        lua_pop(thread, 1);
    }
    if (mRunThread && !qmLuaIsSuspended(mRunThread)) ReleaseRunThread();
    return status;
}

bool TScript::Animate() {
    if (Resume(0) != 0) Pause();
    if (!CoroutineActive()) Pause();
    // The result is true after an error too; the task is halted through Pause, not through the
    // return value.
    return true;
}

bool TScript::InjectFunction() {
    // The offered function is popped even though it is not taken; false makes InjectCall hand the
    // closure back for a direct call.
    lua_pop(mState, 1);
    return false;
}

void TScript::DeferDeleteTable(TLuaTable* table) { mDeferredTables.push_back(table); }

void TScript::DeleteDeferredTables() {
    std::vector<TLuaTable*> tables;
    // The list is emptied first, so a table deferred during the deletes waits for the next round
    // instead of changing the vector being walked.
    tables.swap(mDeferredTables);
    for (TLuaTable* table : tables) delete table;
}

TScript* TScript::NewThread() {
    lua_State* coroutine = lua_newthread(mState);
    // The anchor pops the coroutine from mState and keeps it alive as long as the new script,
    // which the caller owns.
    TLuaThread* thread = new TLuaThread(new TLuaObjectWrapper(mState), coroutine);
    TScript* script = new TScript(coroutine);
    script->mThread = thread;
    return script;
}

void TScript::PushNils(int n) {
    for (int i = 0; i < n; i++) lua_pushnil(mState);
}
