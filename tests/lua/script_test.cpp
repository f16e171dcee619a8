/*
 * Drives TScript from outside: scripts held in memory are run, suspended, resumed and made to
 * fail, and the outcome is read back from Lua globals, the stack or captured stderr. A chunk that
 * returns a function becomes the script's coroutine, and while that waits, later calls are first
 * offered to InjectFunction and otherwise run directly. The fixture swaps the timer source for a
 * fake clock, so time moves on only when a test changes gNow. Stack depth is checked after many
 * failures, because a leftover value would shift the arguments and results of later calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/assetmanager.h"
#include "lua/luaobject.h"
#include "luatest.h"
#include "lua/script.h"
#include "lua/scriptcode.h"
#include "foundation/tasklist.h"
#include "foundation/timer.h"

namespace {

// Not reset between tests; they only add to it, so time never runs backwards.
uint32_t gNow = 1000;
uint32_t FakeNow() { return gNow; }

class ScriptTest : public testing::Test {
protected:
    void SetUp() override { qmSetTimerSource(FakeNow); }
    // Without this, FakeNow would remain the timer source for tests that run later in the same
    // process.
    void TearDown() override { qmSetTimerSource(nullptr); }

    // A global that is missing or not numeric reads as 0, so a test expecting 0 could not tell the
    // cases apart.
    static double Number(TScript& s, char const* name) {
        lua_getglobal(s.GetState(), name);
        double n = lua_tonumber(s.GetState(), -1);
        lua_pop(s.GetState(), 1);
        return n;
    }
    // Goes through Lua's tostring so that nil and booleans give text such as "nil" or "true".
    // lua_tostring alone returns null for them, which must not reach the std::string constructor.
    static std::string String(TScript& s, char const* name) {
        lua_State* L = s.GetState();
        lua_getglobal(L, "tostring");
        lua_getglobal(L, name);
        lua_call(L, 1, 1);
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    // Scripts local to a test body are destroyed before this member, so the files stay registered
    // for as long as those scripts live.
    TMemoryScripts mFiles;
};

// Waits as the window system does: yields and, when resumed with a command, runs it.
char const* const kCommandLoop =
    "return function() while true do local message, command = coroutine.yield() "
    "if command then command() end end end";

// Resumes the waiting code with (nil, function), as the window script hands calls over.
class TInjectingScript : public TScript {
public:
    // Expects the function on top of the stack. The nil goes beneath it, so the waiting yield
    // returns message = nil and command = function, and the loop calls it. A result of 0 from
    // Resume also covers a coroutine that yielded again, as this loop does.
    bool InjectFunction() override {
        lua_pushnil(GetState());
        lua_insert(GetState(), -2);
        return Resume(2) == 0;
    }
};

TEST_F(ScriptTest, MissingFilesFailSilently) {
    TScript script;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(script.RunScript(""));
    EXPECT_FALSE(script.RunScript("scripts/none.lua"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ScriptTest, SyntaxErrorIsReportedOnceAndLeavesTheStack) {
    mFiles.Add("bad.lua", "x = 1\nif then\n");
    TScript script;
    lua_State* L = script.GetState();
    // Two values placed beforehand show that a failed load removes only what it pushed itself.
    lua_pushinteger(L, 7);
    lua_pushstring(L, "keep");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(script.RunScript("bad.lua"));
    std::string log = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(log.rfind("Lua error: bad.lua:2:", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_EQ(lua_gettop(L), 2);
    EXPECT_STREQ(lua_tostring(L, -1), "keep");
}

TEST_F(ScriptTest, RuntimeErrorInAFileIsReportedThroughAlert) {
    mFiles.Add("fails.lua", "local a = nil\nreturn a.b");
    TScript script;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(script.RunScript("fails.lua"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Lua error: fails.lua:2:"), std::string::npos) << log;
    EXPECT_NE(log.find("Failed to run script fails.lua: 2"), std::string::npos) << log;
    EXPECT_EQ(lua_gettop(script.GetState()), 0);
}

TEST_F(ScriptTest, ChunkReturningAFunctionRunsOnAsTheScriptsCoroutine) {
    mFiles.Add("co.lua", "return function() steps = 1 coroutine.yield() steps = 2 coroutine.yield() steps = 3 end");
    TTaskList tasks;
    TScript* script = new TScript;
    // The list takes the script over, so the test does not delete it.
    tasks.AdoptTask(script);
    EXPECT_EQ(script->GetTimeUntilReady(), -1);  // created paused
    // Runs the chunk and then the function it returned, up to the first yield; that is why steps
    // is already 1 and the stack is empty.
    ASSERT_TRUE(script->RunScript("co.lua"));
    EXPECT_EQ(Number(*script, "steps"), 1);
    EXPECT_TRUE(script->CoroutineActive());
    EXPECT_NE(script->GetTimeUntilReady(), -1);
    EXPECT_EQ(lua_gettop(script->GetState()), 0);

    // Each round advances the clock by 16 and resumes the coroutine once: steps goes to 2, then to
    // 3, where the function ends and the script pauses itself.
    gNow += 16;
    tasks.DoAll(TTask::kIdleContext);
    EXPECT_EQ(Number(*script, "steps"), 2);
    gNow += 16;
    tasks.DoAll(TTask::kIdleContext);
    EXPECT_EQ(Number(*script, "steps"), 3);
    EXPECT_FALSE(script->CoroutineActive());
    EXPECT_EQ(script->GetTimeUntilReady(), -1);  // finished: paused, still in the list
    EXPECT_TRUE(tasks.Contains(script));
}

TEST_F(ScriptTest, CallIntoAWaitingScriptIsInjectedIntoTheWaitingCode) {
    TInjectingScript script;
    ASSERT_TRUE(script.DoLuaString(kCommandLoop));
    ASSERT_TRUE(script.CoroutineActive());
    // coroutine.running() is nil on the main thread of this interpreter, so a non-nil result
    // proves the chunk ran inside the waiting loop.
    ASSERT_TRUE(script.DoLuaString("injected = coroutine.running() ~= nil"));
    EXPECT_EQ(String(script, "injected"), "true");  // ran inside the coroutine
    EXPECT_TRUE(script.CoroutineActive());

    // Seven arguments: the closure carries the first six.
    lua_State* L = script.GetState();
    // The loaded chunk only builds the function. Calling it leaves that function below the seven
    // arguments, the layout RunFunction(7, 0) expects.
    ASSERT_EQ(luaL_loadstring(L, "return function(...) count = arg.n seventh = arg[7] end"), 0);
    lua_call(L, 0, 1);
    for (int i = 1; i <= 7; i++) lua_pushinteger(L, i);
    EXPECT_EQ(script.RunFunction(7, 0), 0);
    // arg.n counts what arrived: six values, so arg[7] is nil although seven were pushed.
    EXPECT_EQ(Number(script, "count"), 6);
    EXPECT_EQ(String(script, "seventh"), "nil");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptTest, DeclinedInjectionCallsTheFunctionDirectly) {
    TScript script;
    ASSERT_TRUE(script.DoLuaString(kCommandLoop));
    ASSERT_TRUE(script.CoroutineActive());
    // A plain TScript does not take the injection, so the chunk runs on the main thread, where
    // coroutine.running() is nil.
    ASSERT_TRUE(script.DoLuaString("direct = coroutine.running() == nil"));
    EXPECT_EQ(String(script, "direct"), "true");
}

TEST_F(ScriptTest, FailedCoroutineLeavesTheStateUsable) {
    TScript script;
    // The first run stops at the yield without an error; the failure comes at the next resume,
    // within Animate.
    ASSERT_TRUE(script.DoLuaString("return function() coroutine.yield() error('broken') end"));
    testing::internal::CaptureStderr();
    // Animate returns true even though the coroutine died. The failure shows in the log, in
    // CoroutineActive and in the paused time of -1.
    EXPECT_TRUE(script.Animate());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("lua_resume ERROR: [string"), std::string::npos) << log;
    EXPECT_NE(log.find("broken"), std::string::npos);
    EXPECT_FALSE(script.CoroutineActive());
    EXPECT_EQ(script.GetTimeUntilReady(), -1);

    // A new coroutine starts and waits again on the same state.
    ASSERT_TRUE(script.DoLuaString("return function() again = 1 coroutine.yield() again = 2 end"));
    EXPECT_TRUE(script.CoroutineActive());
    script.Animate();
    EXPECT_EQ(Number(script, "again"), 2);
}

TEST_F(ScriptTest, ResumeWithNothingWaitingReportsAndReturnsAnError) {
    TScript script;
    testing::internal::CaptureStderr();
    EXPECT_NE(script.Resume(0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "lua_resume ERROR: cannot resume dead coroutine\n");
    EXPECT_EQ(lua_gettop(script.GetState()), 0);
}

TEST_F(ScriptTest, DoLuaStringReportsParsingAndRunningErrors) {
    TScript script;
    // Parse errors are passed to this Lua global, so the script can see the text that is also
    // written to stderr.
    ASSERT_TRUE(script.DoLuaString("function LuaErrorMessage(text) reported = text end"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(script.DoLuaString("x = = 1"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("DoLuaString Lua Error: [string \"x = = 1\"]:1:"), std::string::npos) << log;
    EXPECT_NE(log.find("\n\twhen parsing x = = 1"), std::string::npos) << log;
    EXPECT_EQ(String(script, "reported").find("Lua Error: "), 0u);

    // The default _ALERT returns nothing: only its line is written for a run-time error.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(script.DoLuaString("error('late')"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Lua error: [string \"error('late')\"]:1: late\n");

    // An _ALERT that returns the message brings the "running" report.
    ASSERT_TRUE(script.DoLuaString("_ALERT = function(m) return m end"));
    testing::internal::CaptureStderr();
    // Asks for two results. The report shows that count and then status 2, the run-time error
    // code.
    EXPECT_FALSE(script.DoLuaString("error('late')", -1, 2));
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("\twhen running"), std::string::npos) << log;
    EXPECT_NE(log.find("TScript::RunFunction failure. Too many return results? (2, FAILURE CODE 2)"), std::string::npos);
    EXPECT_EQ(lua_gettop(script.GetState()), 0);
}

TEST_F(ScriptTest, FailingErrorHandlersAreLoggedNotFatal) {
    mFiles.Add("bad.lua", "if");
    TScript script;
    // Both reporting functions raise errors themselves. The run-time error goes through _ALERT and
    // the parse error of a string through LuaErrorMessage, so each path must survive its own
    // handler failing.
    ASSERT_TRUE(script.DoLuaString("_ALERT = function(m) error('handler broke') end "
                                   "LuaErrorMessage = function(m) error('reporter broke') end"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(script.DoLuaString("error('x')"));
    EXPECT_FALSE(script.DoLuaString("x = = 1"));
    EXPECT_FALSE(script.RunScript("bad.lua"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Lua error handler failed"), std::string::npos) << log;
    EXPECT_NE(log.find("Lua error reporter failed: "), std::string::npos) << log;
    EXPECT_NE(log.find("reporter broke"), std::string::npos);
    EXPECT_NE(log.find("handler broke"), std::string::npos);
    EXPECT_EQ(lua_gettop(script.GetState()), 0);

    // A syntax error in a file is reported through _ALERT, so removing that global makes the
    // report itself fail, which must again only be logged.
    ASSERT_TRUE(script.DoLuaString("_ALERT = nil"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(script.RunScript("bad.lua"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Lua error reporter failed"), std::string::npos);
}

TEST_F(ScriptTest, ToparamsAndGetnCountAsTheOlderInterpreter) {
    // A numeric n decides the count, so {n = 2, 1, 2, 3} gives 2. Otherwise the largest positive
    // integer key does: [5] gives 5 despite the gap, and {1, nil, 3} gives 3. A non-numeric n is
    // ignored, as are the keys 2.5 and -3.
    struct {
        char const* table;
        int count;
    } const cases[] = {
        {"{1, 2, 3}", 3}, {"{}", 0}, {"{n = 5}", 5}, {"{n = 2, 1, 2, 3}", 2},
        {"{[1] = 1, [5] = 5}", 5}, {"{n = 'x', 1}", 1}, {"{[2.5] = 1, [-3] = 1}", 0}, {"{1, nil, 3}", 3},
    };
    TScript script;
    for (auto const& c : cases) {
        std::string code = std::string("local t = ") + c.table +
                           " params = select('#', toparams(t)) getn = table.getn(t)";
        ASSERT_TRUE(script.DoLuaString(code.c_str())) << c.table;
        EXPECT_EQ(Number(script, "params"), c.count) << c.table;
        EXPECT_EQ(Number(script, "getn"), c.count) << c.table;
        // Puts the same table on the stack so that lua_getn on the C++ side is held to the same
        // count as the two Lua functions.
        ASSERT_TRUE(script.DoLuaString((std::string("return ") + c.table).c_str(), -1, 1));
        EXPECT_EQ(lua_getn(script.GetState(), -1), c.count) << c.table;
        lua_pop(script.GetState(), 1);
    }
    // The hole is passed on as nil and does not end the list, so c still receives the third value.
    ASSERT_TRUE(script.DoLuaString("a, b, c = toparams({1, nil, 3})"));
    EXPECT_EQ(String(script, "b"), "nil");
    EXPECT_EQ(Number(script, "c"), 3);
}

TEST_F(ScriptTest, DumpTableGoesToDebugOut) {
    TScript script;
    // Replacing DebugOut catches the dump in a global. Entries are searched for one by one because
    // Lua does not fix the order in which a table is traversed.
    ASSERT_TRUE(script.DoLuaString("DebugOut = function(s) dumped = s end DumpTable({a = 1, b = {c = 'x'}})"));
    std::string dump = String(script, "dumped");
    EXPECT_EQ(dump.rfind("Dump Table: \n", 0), 0u);
    EXPECT_NE(dump.find("  a -> 1\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  b -> {\n    c -> x\n  }\n"), std::string::npos) << dump;
    EXPECT_EQ(String(script, "_accumulated_table_data"), "");
}

TEST_F(ScriptTest, CompiledFilesAreSharedAndAFailedCompileIsTriedAgain) {
    // Never passed to TScriptCode::Get, yet compiled files are registered in it, as the GetAsset
    // lookup below shows.
    TAssetManager registry;
    mFiles.Add("shared.lua", "return 1");
    str error;
    std::shared_ptr<TScriptCode> first = TScriptCode::Get("shared.lua", "", &error);
    ASSERT_TRUE(first);
    // Equal pointers mean the file was not compiled into a second object. The error argument may
    // be null.
    EXPECT_EQ(TScriptCode::Get("shared.lua", "", nullptr), first);
    EXPECT_EQ(first->GetTypeName(), std::string("TScriptCode"));
    EXPECT_FALSE(TScriptCode::Get("", "", nullptr));

    mFiles.Add("later.lua", "x = ");
    EXPECT_FALSE(TScriptCode::Get("later.lua", "", &error));
    EXPECT_NE(std::string(error.c_str()).find("later.lua:1:"), std::string::npos) << error.c_str();
    // Replaces the text under the same name. The earlier failure must not have been remembered, or
    // this compile would not be tried.
    mFiles.Add("later.lua", "x = 1");
    std::shared_ptr<TScriptCode> later = TScriptCode::Get("later.lua", "", nullptr);
    EXPECT_TRUE(later);
    EXPECT_EQ(AssetCast<TScriptCode>(registry.GetAsset("later.lua")), later);

    // A script runs its compiled file from the registry.
    TScript script;
    ASSERT_TRUE(script.RunScript("later.lua"));
    EXPECT_EQ(Number(script, "x"), 1);
    EXPECT_TRUE(first->IsKindOf(TAsset::ClassId()));
}

TEST_F(ScriptTest, RequireDofileAndLoadfileReadThroughTheFileLayer) {
    // The counter shows how often the file runs. The shift 1 << 5 gives 32, and _REQUIREDNAME
    // holds the name passed to require.
    mFiles.Add("lib/util.lua", "loads = (loads or 0) + 1 return { answer = 1 << 5, name = _REQUIREDNAME }");
    mFiles.Add("data.lua", "return 'a', 'b'");
    TScript script;
    // With this path 'util' becomes lib/util.lua. The second require returns the first result
    // without running the file, so loads stays 1 and u == u2.
    TScript::mLuaPath = "lib/?.lua;?";
    ASSERT_TRUE(script.DoLuaString("u = require('util') u2 = require('util') "
                                   "x, y = dofile('data.lua') f = loadfile('data.lua') g, msg = loadfile('none.lua')"));
    // The path is static and shared by every script, so it is set back for later tests; the error
    // message checked below also quotes it.
    TScript::mLuaPath = "assets/?;?;../?;../../?";
    EXPECT_EQ(Number(script, "loads"), 1);
    ASSERT_TRUE(script.DoLuaString("answer = u.answer name = u.name same = u == u2 ftype = type(f)"));
    EXPECT_EQ(Number(script, "answer"), 32);
    EXPECT_EQ(String(script, "name"), "util");
    EXPECT_EQ(String(script, "same"), "true");
    EXPECT_EQ(String(script, "y"), "b");
    EXPECT_EQ(String(script, "ftype"), "function");
    EXPECT_EQ(String(script, "msg"), "cannot open none.lua");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(script.DoLuaString("require('missing')"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not load package `missing' from path `assets/?;?;../?;../../?'"),
              std::string::npos);
}

TEST_F(ScriptTest, DeferredTablesGoAtTheNextRunThroughTheOwningScript) {
    TScript script;
    lua_State* L = script.GetState();
    // Overwriting _SCRIPT shows that finding the owner from a state does not depend on that
    // global.
    ASSERT_TRUE(script.DoLuaString("t = {v = 3} _SCRIPT = 'overwritten'"));
    lua_getglobal(L, "t");
    TLuaTable* table = new TLuaTable(L);
    // From here the script deletes the handle at its next run, so the test must neither delete it
    // nor use it after that run.
    TLuaTable::DeferDelete(table);
    EXPECT_EQ(table->GetNumber("v", 0), 3);  // still readable until the next run

    // A coroutine of the state hands its tables to the state's owner too.
    TScript* thread = script.NewThread();
    EXPECT_EQ(TScript::FromState(thread->GetState()), &script);
    lua_getglobal(thread->GetState(), "t");
    TLuaTable* fromThread = new TLuaTable(thread->GetState());
    EXPECT_EQ(fromThread->GetState(), L);  // bound to the main thread
    TLuaTable::DeferDelete(fromThread);
    // The handle made from the thread is bound to the main thread, so it stays readable once the
    // thread is gone.
    delete thread;
    EXPECT_EQ(fromThread->GetNumber("v", 0), 3);

    ASSERT_TRUE(script.DoLuaString("x = 1"));  // deletes both handles

    // A state the engine did not make is left alone.
    lua_State* foreign = luaL_newstate();
    EXPECT_EQ(TScript::FromState(foreign), nullptr);
    lua_newtable(foreign);
    TLuaTable* kept = new TLuaTable(foreign);
    testing::internal::CaptureStderr();
    // No script owns this state, so there is no next run to wait for: the call only logs, and the
    // handle still belongs to the test.
    TLuaTable::DeferDelete(kept);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("TLuaTable::DeferDelete"), std::string::npos);
    // Must come before lua_close, because the handle refers to a value in that state.
    delete kept;
    lua_close(foreign);
}

TEST_F(ScriptTest, NewThreadSharesTheGlobalsAndRunsItsOwnCoroutine) {
    TScript script;
    ASSERT_TRUE(script.DoLuaString("function Anim() frame = 1 coroutine.yield() frame = 2 end"));
    TScript* thread = script.NewThread();
    lua_State* co = thread->GetState();
    // The function goes onto the thread's own stack, although it was defined through the main
    // script: both see the same globals.
    lua_getglobal(co, "Anim");
    EXPECT_EQ(qmLuaResume(co, 0), 0);
    EXPECT_TRUE(thread->CoroutineActive());
    EXPECT_EQ(Number(script, "frame"), 1);
    // A call into the waiting thread script is injected, declined and run directly.
    ASSERT_TRUE(thread->DoLuaString("side = 1"));
    EXPECT_EQ(Number(script, "side"), 1);
    EXPECT_TRUE(thread->Animate());
    EXPECT_EQ(Number(script, "frame"), 2);
    EXPECT_FALSE(thread->CoroutineActive());
    // Deleted while the script it came from still exists, since the thread lives in that script's
    // Lua state.
    delete thread;
}

TEST_F(ScriptTest, GlobalsAndPops) {
    TScript script;
    script.SetGlobalString("s", "text");
    script.SetGlobalNumber("n", 2.5);
    EXPECT_EQ(String(script, "s"), "text");
    EXPECT_EQ(Number(script, "n"), 2.5);
    lua_State* L = script.GetState();
    lua_newtable(L);
    // A table has no string conversion, so the result is empty, but the value is still popped.
    EXPECT_STREQ(script.PopString().c_str(), "");
    // Unlike TLuaTable::GetColor there is no default here: the text 'x' and the missing fourth
    // component both read as 0.
    ASSERT_TRUE(script.DoLuaString("return {0.5, 'x', 1}", -1, 1));
    TColor c = script.PopColor();
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0);
    EXPECT_FLOAT_EQ(c.b, 1);
    EXPECT_FLOAT_EQ(c.a, 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
