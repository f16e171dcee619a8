// Actor coroutines: the RESUME conditions they yield, the code handed back, failures and ends.
#include <functional>

#include "actorfixture.h"

namespace {

using V = tVector2<float>;

// Gives the code that the coroutine stored in the global "result", or -1 while it is still nil.
// The codes expected here are positive, so -1 cannot be mistaken for one. The value is popped to
// leave the scene's Lua stack as it was.
int Result(tStubScene& scene) {
    lua_getglobal(scene.m_lua, "result");
    int value = lua_isnumber(scene.m_lua, -1) ? static_cast<int>(lua_tonumber(scene.m_lua, -1)) : -1;
    lua_pop(scene.m_lua, 1);
    return value;
}

// Each case: what the coroutine yields, what happens after the yield, how many steps pass, and
// the code the coroutine gets back (-1: not resumed).
struct ResumeCase {
    char const* name;
    // Lua source pasted between the parentheses of coroutine.yield, so one row can pass several
    // conditions, or a condition with its argument such as a delay.
    char const* yield;
    // Runs once the coroutine has reached its yield and before the first step, so whatever it does
    // counts as happening during the wait.
    std::function<void(tStubScene&, tGirl&)> after;
    int steps;
    int expected;
};

void Nothing(tStubScene&, tGirl&) {}

// When several conditions hold, the order in which they are tested decides, not the order in the
// yield: click and walk together give 1. Delays of 0 and 1 both end in the first step, and a delay
// of 5 in the fifth. A signal is handed back as NOW (3), not as a code of its own. Codes are taken
// modulo 32, so 32 + 3 acts as 3.
TEST_F(ActorTest, EachResumeConditionWakesTheCoroutineWithItsCode) {
    ResumeCase const cases[] = {
        {"now resumes in the next step", "RESUME.NOW", Nothing, 1, 3},
        {"standing on the target holds at once", "RESUME.ON_WALKTO", Nothing, 1, 1},
        {"walk and click together: walk first", "RESUME.ON_CLICK, RESUME.ON_WALKTO",
         [](tStubScene&, tGirl& g) { g.OnMouseDown(TPoint(1, 1)); }, 1, 1},
        {"a click after the yield", "RESUME.ON_CLICK",
         [](tStubScene&, tGirl& g) { g.OnMouseDown(TPoint(1, 1)); }, 1, 4},
        {"no click, no resume", "RESUME.ON_CLICK", Nothing, 5, -1},
        {"delay 0 is the next step", "RESUME.ON_DELAY, 0", Nothing, 1, 2},
        {"delay 1 is the next step", "RESUME.ON_DELAY, 1", Nothing, 1, 2},
        {"delay 5 waits 4 steps more", "RESUME.ON_DELAY, 5", Nothing, 4, -1},
        {"delay 5 holds on the fifth step", "RESUME.ON_DELAY, 5", Nothing, 5, 2},
        {"a signal resumes with NOW", "RESUME.ON_SIGNAL", [](tStubScene&, tGirl& g) { g.Signal(); }, 1, 3},
        {"no signal, no resume", "RESUME.ON_SIGNAL", Nothing, 3, -1},
        {"a signal to one that waits for none", "RESUME.ON_CLICK", [](tStubScene&, tGirl& g) { g.Signal(); }, 3, -1},
        {"background abort hands back ON_ABORT", "RESUME.ON_BGABORT",
         [](tStubScene& s, tGirl&) { s.m_bgAborted = true; }, 1, 8},
        {"no animated sprite: ON_ANIM never holds", "RESUME.ON_ANIM", Nothing, 3, -1},
        {"no effect: ON_PARTY holds at once", "RESUME.ON_PARTY", Nothing, 1, 10},
        {"a running fade", "RESUME.ON_FADE", [](tStubScene& s, tGirl&) { s.m_fadeDone = false; }, 2, -1},
        {"a finished fade", "RESUME.ON_FADE", Nothing, 1, 11},
        {"an open choice", "RESUME.ON_CHOICE", [](tStubScene& s, tGirl&) { s.m_choiceDone = false; }, 2, -1},
        {"another actor that does not exist", "RESUME.ON_OTHER_WALKTO, 'NOBODY'", Nothing, 3, -1},
        {"another actor on its target, by table", "RESUME.ON_OTHER_WALKTO, scene.OTHER", Nothing, 1, 17},
        {"another actor on its target, by name", "RESUME.ON_OTHER_WALKTO, 'OTHER'", Nothing, 1, 17},
        {"a code no test reads", "25", Nothing, 3, -1},
        {"codes wrap at 32", "32 + RESUME.NOW", Nothing, 1, 3},
    };
    for (ResumeCase const& c : cases) {
        SCOPED_TRACE(c.name);
        mScene = std::make_unique<tStubScene>();
        // OTHER has to be there before G, because G's command evaluates scene.OTHER while G is
        // being spawned. It has no walk to make, so it already stands on its target.
        mScene->Spawn("{name = 'OTHER'}", V(7, 7));
        ASSERT_EQ(mScene->Run("result = nil"), "");
        // Spawn runs the command up to its yield. The assignment to "result" happens only when the
        // yield returns, so it shows whether the coroutine was resumed.
        tGirl* girl = mScene->Spawn(std::string("{name = 'G', command = function(self) result = coroutine.yield(") +
                                    c.yield + ") end}");
        c.after(*mScene, *girl);
        mScene->Steps(c.steps);
        EXPECT_EQ(Result(*mScene), c.expected);
    }
}

TEST_F(ActorTest, AClickBeforeTheYieldDoesNotCount) {
    tGirl* girl = mScene->Spawn(R"({name = 'G', command = function(self)
        coroutine.yield(RESUME.NOW)
        result = coroutine.yield(RESUME.ON_CLICK) end})");
    // This click arrives while the coroutine still waits for NOW. The first step moves it on to
    // the click wait, and the two steps after that must not find the old click. The second click,
    // made during the wait, gives 4.
    girl->OnMouseDown(TPoint(1, 1));
    mScene->Steps(3);
    EXPECT_EQ(Result(*mScene), -1);
    girl->OnMouseDown(TPoint(1, 1));
    mScene->Step();
    EXPECT_EQ(Result(*mScene), 4);
}

// The actor covers one unit a step, so four steps take it to x = 4 and the fifth to the target at
// 5. The resume comes in the sixth.
TEST_F(ActorTest, AWaitForArrivalResumesWhenTheWalkEnds) {
    tGirl* girl = mScene->Spawn(R"({name = 'G', command = function(self)
        self:FaceNow(DIR.E)
        self:WalkToXY({x = 5, y = 0})
        result = coroutine.yield(RESUME.ON_WALKTO) end})");
    mScene->Steps(4);
    EXPECT_EQ(Result(*mScene), -1);
    EXPECT_EQ(girl->GetPosition(), V(4, 0));
    mScene->Step();
    EXPECT_EQ(girl->GetPosition(), V(5, 0));
    // The conditions are tested at the start of a step: the next step resumes it.
    EXPECT_EQ(Result(*mScene), -1);
    mScene->Step();
    EXPECT_EQ(Result(*mScene), 1);
}

// Both coroutines start during Spawn, which sets ticks to 1. The first step raises it to 2 and
// makes BROKEN fail, and the two steps at the end bring it to 4, showing that STEADY missed no
// turn.
TEST_F(ActorTest, AFailingCoroutineIsReportedAndOnlyItsActorGoes) {
    tGirl* steady = mScene->Spawn(R"({name = 'STEADY', command = function(self)
        while true do ticks = (ticks or 0) + 1; coroutine.yield(RESUME.NOW) end end})");
    mScene->Spawn(R"({name = 'BROKEN', command = function(self)
        coroutine.yield(RESUME.NOW)
        error("boom") end})");
    // lua_resume returns LUA_YIELD, a nonzero status, for a coroutine that yields, so a nonzero
    // status alone must not be treated as a failure.
    EXPECT_TRUE(gActorErrors.empty()) << "a yield is no error";
    mScene->Step();
    EXPECT_EQ(mScene->GetActors(), std::vector<tGirl*>{steady});
    ASSERT_EQ(gActorErrors.size(), 1u);
    EXPECT_EQ(gActorErrors[0].title, "#ResumeHelper");
    EXPECT_NE(gActorErrors[0].body.find("boom"), std::string::npos);
    // Status 2 is LUA_ERRRUN, a runtime error.
    EXPECT_TRUE(Logged("tGirl[BROKEN]::lua_resume returned(2)"));
    mScene->Steps(2);
    EXPECT_EQ(mScene->Run("assert(ticks == 4)"), "");
}

TEST_F(ActorTest, AFailedCoroutineIsNeverResumedAgain) {
    tGirl* girl = mScene->Spawn(R"({name = 'G', command = function(self)
        coroutine.yield(RESUME.NOW)
        error("boom") end})");
    // Update is called directly rather than through the scene's step, which would remove the
    // expired actor and leave the pointer dangling. The first call fails in the script, and the
    // other two must not resume the dead coroutine, or more errors would be reported.
    for (int i = 0; i < 3; ++i) girl->Update();
    EXPECT_TRUE(girl->IsExpired());
    EXPECT_EQ(gActorErrors.size(), 1u);
}

// The returned values are resume codes on purpose: values from a return must not be read as
// conditions the way yielded ones are. The mask ends at 0, and the actor stays in the scene
// without a running coroutine.
TEST_F(ActorTest, ACoroutineThatReturnsValuesEndsQuietly) {
    tGirl* girl = mScene->Spawn(R"({name = 'DONE', command = function(self)
        coroutine.yield(RESUME.NOW)
        return RESUME.NOW, RESUME.ON_DELAY end})");
    mScene->Steps(3);
    EXPECT_EQ(mScene->GetActors(), std::vector<tGirl*>{girl});
    EXPECT_EQ(girl->GetResumeMask(), 0u);
    EXPECT_FALSE(girl->IsExpired());
    EXPECT_TRUE(gActorErrors.empty());
    EXPECT_TRUE(Logged("tGirl[DONE] coroutine ended returning 2 values"));
}

// StartProc runs the new function at once up to its own yield and then returns to the old
// coroutine, which carries on to set "after". From then on the actor's wait belongs to the new
// coroutine.
TEST_F(ActorTest, StartProcFromTheOwnCoroutineTakesOverTheWait) {
    tGirl* girl = mScene->Spawn(R"({name = 'G', command = function(self)
        coroutine.yield(RESUME.NOW)
        self:StartProc(function(me) second = coroutine.yield(RESUME.ON_SIGNAL) end)
        collectgarbage("collect")  -- nothing but the resume holds this coroutine now
        after = true
        coroutine.yield(RESUME.NOW) end})");
    mScene->Step();
    EXPECT_EQ(mScene->Run("assert(after)"), "");
    // The old coroutine yielded NOW last, after the new one had yielded ON_SIGNAL. Had that later
    // yield been taken, the mask would hold the NOW bit instead.
    EXPECT_EQ(girl->GetResumeMask(), 1u << static_cast<int>(RESUME::ON_SIGNAL));
    mScene->Steps(2);
    EXPECT_EQ(mScene->Run("assert(second == nil)"), "");
    girl->Signal();
    mScene->Step();
    EXPECT_EQ(mScene->Run("assert(second == RESUME.NOW)"), "");
    EXPECT_TRUE(gActorErrors.empty());
}

TEST_F(ActorTest, StartProcWithoutAFunctionKeepsTheCoroutine) {
    tGirl* girl = mScene->Spawn(R"({name = 'G', command = function(self) coroutine.yield(RESUME.ON_CLICK) end})");
    // A string is logged and otherwise ignored, so the click wait of the running coroutine stays
    // in the mask.
    ASSERT_EQ(mScene->Run("scene.G:StartProc('walk')"), "");
    EXPECT_TRUE(Logged("tGirl::StartProc wasn't passed a function [walk]"));
    EXPECT_EQ(girl->GetResumeMask(), 1u << static_cast<int>(RESUME::ON_CLICK));
}

// Expire marks the actor but does not cut its coroutine short: the lines after it run up to the
// next yield. The scene removes the actor before the step returns, so its pointer must not be kept
// across a step like this one.
TEST_F(ActorTest, AnActorExpiringInItsOwnCoroutineGoesAfterTheStep) {
    mScene->Spawn(R"({name = 'G', command = function(self)
        coroutine.yield(RESUME.NOW)
        self:Expire()
        stillRunning = true
        coroutine.yield(RESUME.NOW) end})");
    mScene->Step();
    EXPECT_TRUE(mScene->GetActors().empty());
    EXPECT_EQ(mScene->Run("assert(stillRunning)"), "");
}

TEST_F(ActorTest, HandlersAreCalledProtectedAndTheirErrorsCountAsZero) {
    tGirl* a = mScene->Spawn(R"({name = 'A', on_click = function(self, other) return 7 end})");
    tGirl* b = mScene->Spawn(R"({name = 'B', on_click = function(self, other) error("bad click") end})");
    // The second argument is the actor whose handler is called: A's returns 7 here, and B's raises
    // the error in the next call.
    EXPECT_EQ(CallGirlHandler(b, a, "on_click"), 7);
    EXPECT_EQ(CallGirlHandler(a, b, "on_click"), 0);
    // A handler that was never defined gives 0 as well, but without a report, so the error count
    // below stays at 1.
    EXPECT_EQ(CallGirlHandler(a, b, "on_nothing"), 0);
    ASSERT_EQ(gActorErrors.size(), 1u);
    EXPECT_EQ(gActorErrors[0].title, "#on_click");
    // The failing and missing handlers must leave nothing on the shared Lua stack, just like the
    // successful one.
    EXPECT_EQ(lua_gettop(mScene->m_lua.state()), 0);
}

}  // namespace
