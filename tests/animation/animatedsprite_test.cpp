// Animated sprites: playing the animation script on an injected clock, pausing, fading, the
// script library, retiring coroutines and sprites that remove themselves.
#include "animation/animatedsprite.h"

#include "animation/animatedtexture.h"
#include "animfiles.h"
#include "foundation/clock.h"
#include "lua/script.h"
#include "foundation/tasklist.h"

namespace {

std::string ScriptedXml(std::string const& script) {
    // The script goes in right before the closing tag, whose length is counted back from the end,
    // so kThreeFrameXml has to end with exactly that tag. The script is not escaped and must not
    // contain characters that XML reserves, such as < or &.
    std::string xml = kThreeFrameXml;
    xml.insert(xml.size() - std::string("</sequence>").size(), "<script>" + script + "</script>");
    return xml;
}

class AnimatedSpriteTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        // The task list is a static setting of the class, shared by all animated sprites, and
        // points into this fixture. TearDown has to unset it before tasks is destroyed.
        TAnimatedSprite::SetTaskList(&tasks);
        files.Add("anims/walk.xml", kThreeFrameXml);
    }
    void TearDown() override {
        // The sprites go first, while the task list their coroutines run on is still set.
        sprites.clear();
        TAnimatedSprite::SetTaskList(nullptr);
        AnimationTest::TearDown();
    }

    // A sprite playing the animation of anims/<name>.xml.
    std::shared_ptr<TAnimatedSprite> Sprite(std::string const& name = "walk") {
        auto sprite = TAnimatedSprite::Create(0);
        EXPECT_TRUE(sprite->Init(("anims/" + name + ".xml").c_str(), "", ""));
        // The fixture owns every sprite made here as well, so a sprite lives until TearDown even
        // when the test's own pointer is gone. A test about the last owner has to clear this list
        // itself.
        sprites.push_back(sprite);
        return sprite;
    }
    std::shared_ptr<TAnimatedSprite> Scripted(std::string const& script) {
        // Sprites made from the same file share one animation, so each script needs a file name of
        // its own. Being static, the counter goes on across tests and does not repeat a name.
        static int serial = 0;
        std::string name = "scripted" + std::to_string(++serial);
        files.Add("anims/" + name + ".xml", ScriptedXml(script));
        return Sprite(name);
    }

    // Moves the platform timer on and runs the task list once.
    void Advance(uint32_t ms) {
        // The time moves before the tasks run, so they see the new time. The list runs once
        // however large ms is, and Advance(0) runs it with no time passing.
        gFakeNow += ms;
        tasks.DoAll(TTask::kIdleContext);
    }

    TTaskList tasks;
    std::vector<std::shared_ptr<TAnimatedSprite>> sprites;
};

}  // namespace

TEST_F(AnimatedSpriteTest, DefaultScriptShowsEachFrameFor60Milliseconds) {
    auto sprite = Sprite();
    sprite->Play("DoAnim");
    // Play runs the script up to its first wait, so frame 0 shows before any task has run. The
    // changes are then due at 60 and 120 ms, and the script ends at 180 ms with the last frame
    // left standing.
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
    EXPECT_TRUE(sprite->IsPlaying(0));
    Advance(59);
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
    Advance(1);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    Advance(60);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2);
    EXPECT_TRUE(sprite->IsPlaying(0));
    Advance(60);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2);
    EXPECT_FALSE(sprite->IsPlaying(0));
}

TEST_F(AnimatedSpriteTest, OwnFrameIsKeptEvenWhereTheAnimationHasNone) {
    auto sprite = Sprite();
    sprite->SetCurrentFrame(1);
    // The animation has frames 0 to 2. The sprite stores 5 all the same, while the shared texture
    // stays at 1, the last frame it could show.
    sprite->SetCurrentFrame(5);
    EXPECT_EQ(sprite->GetCurrentFrame(), 5);
    EXPECT_EQ(sprite->GetAnimatedTexture()->GetCurrentFrame(), 1);
    // Values below -1 are ignored, so the sprite keeps 5. The value -1 itself is accepted and
    // reaches the texture.
    sprite->SetCurrentFrame(-2);
    EXPECT_EQ(sprite->GetCurrentFrame(), 5);
    sprite->SetCurrentFrame(-1);
    EXPECT_EQ(sprite->GetAnimatedTexture()->GetCurrentFrame(), -1);
}

TEST_F(AnimatedSpriteTest, SpritesSharingAnAnimationDrawTheirOwnFrames) {
    auto red = Sprite(), blue = Sprite();
    // Both sprites use the same texture object, which has a single current frame. Drawing and hit
    // testing therefore have to select the sprite's own frame each time, or red would show the
    // frame set last for blue.
    ASSERT_EQ(red->GetAnimatedTexture(), blue->GetAnimatedTexture());
    red->SetCurrentFrame(0);
    blue->SetCurrentFrame(2);
    red->mDrawSpec.mMatrix[2] = TVec3(100, 100, 1);
    blue->mDrawSpec.mMatrix[2] = TVec3(200, 100, 1);
    BeginFrame(TColor(0, 0, 0, 1));
    red->Draw(TDrawSpec(), 0);
    blue->Draw(TDrawSpec(), 0);
    EndFrame();
    EXPECT_TRUE(ColourNear(Pixel(100, 100), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(200, 100), 0, 0, 255));
    EXPECT_TRUE(blue->HitTest(TPoint(200, 100), TDrawSpec(), 128, 0));
}

TEST_F(AnimatedSpriteTest, BoundsFollowTheRegistrationPointOfTheSpritesFrame) {
    auto sprite = Sprite();  // frames 10 x 10 with registration point (5, 5)
    sprite->mDrawSpec.mMatrix[2] = TVec3(100, 100, 1);
    // The position 100 less the registration point 5 gives 95, and the frame size of 10 gives 105.
    // The next check makes sure that GetRect does not leave the pivot flag set in the sprite's own
    // spec.
    EXPECT_EQ(sprite->GetRect(TDrawSpec(), 0), TRect(95, 95, 105, 105));
    EXPECT_EQ(sprite->mDrawSpec.mFlags & TDrawSpec::kCentreIsPivot, 0u);
    // With the flag set by the caller, mCentre replaces the registration point. At (0, 0) the
    // rectangle starts at the position itself.
    sprite->mDrawSpec.mFlags = TDrawSpec::kCentreIsPivot;
    sprite->mDrawSpec.mCentre = TVec2(0, 0);
    EXPECT_EQ(sprite->GetRect(TDrawSpec(), 0), TRect(100, 100, 110, 110));
}

TEST_F(AnimatedSpriteTest, HaltStopsTheTreeAndPauseFalseResumesItOneMillisecondLater) {
    auto parent = Scripted("function Spin() while 1 do frames{1,2,3} end end");
    auto child = Scripted("function Spin() delay(10); while 1 do frames{1,2,3} end end");
    auto grandchild = Scripted("function Spin() delay(10); while 1 do frames{1,2,3} end end");
    parent->AddChild(child);
    child->AddChild(grandchild);
    child->Play("Spin");
    grandchild->Play("Spin");
    parent->Play("Spin");
    // The argument -1 reaches the whole tree, down to the grandchild, where 0 means just the
    // sprite itself.
    parent->Pause(true, -1);
    Advance(100);
    EXPECT_EQ(child->GetCurrentFrame(), 0);
    EXPECT_EQ(grandchild->GetCurrentFrame(), 0);
    parent->Pause(false, -1);
    // After the pause 1 ms is enough for the next frame, although child and grandchild wait 10 ms
    // per frame. The 100 ms spent halted are not made up for: each sprite moves on by one frame
    // only.
    Advance(1);
    EXPECT_EQ(child->GetCurrentFrame(), 1);
    EXPECT_EQ(grandchild->GetCurrentFrame(), 1);
    EXPECT_EQ(parent->GetCurrentFrame(), 1);
}

TEST_F(AnimatedSpriteTest, HaltFromTheScriptReachesEveryAnimatedDescendant) {
    auto parent = Scripted("function Stop() halt() end");
    auto child = Scripted("function Spin() delay(10); while 1 do frames{1,2,3} end end");
    parent->AddChild(TSprite::Create(0));  // a plain sprite in between is skipped
    parent->AddChild(child);
    child->Play("Spin");
    parent->Play("Idle");  // gives the parent a coroutine, which Pause needs
    // An empty name retires the coroutine and starts none. The parent is then idle itself, and
    // only the question with -1, which includes descendants, finds the child playing.
    parent->Play("");
    EXPECT_FALSE(parent->IsPlaying(0));
    EXPECT_TRUE(parent->IsPlaying(-1));  // the child still plays
    EXPECT_FALSE(parent->IsPlaying(0));
    parent->Play("Stop");
    // Fifty milliseconds are five times the child's delay, so a child that was not halted would
    // have left frame 0.
    Advance(50);
    EXPECT_EQ(child->GetCurrentFrame(), 0);
}

TEST_F(AnimatedSpriteTest, FadeOutStepsTheAlphaOnEachShownFrame) {
    auto sprite = Scripted("function Fade() delay(10); fadeout(4); frames{1,2,3,1,2,3} end");
    sprite->Play("Fade");
    // The first frame is shown within Play, so the alpha has already dropped by a quarter when it
    // is first read. Five runs show the other five frames: the alpha reaches 0 at the fourth frame
    // and does not go below it. Quarters are exact as floats, so comparing with == works.
    std::vector<float> alphas{sprite->mDrawSpec.mAlpha};
    for (int i = 0; i < 5; ++i) {
        Advance(10);
        alphas.push_back(sprite->mDrawSpec.mAlpha);
    }
    EXPECT_EQ(alphas, (std::vector<float>{0.75f, 0.5f, 0.25f, 0, 0, 0}));
}

TEST_F(AnimatedSpriteTest, PauseZeroWaitsForTheNextRunAndNoArgumentWaitsForPauseFalse) {
    auto sprite = Scripted("function Go() SetCurrentFrame(0); pause(0); SetCurrentFrame(1); "
                           "WaitLuaNextFrame(); SetCurrentFrame(2) end");
    sprite->Play("Go");
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
    // pause(0) gives way until the next run of the list, even when no time has passed.
    Advance(0);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    // WaitLuaNextFrame without an argument has no time limit. The sprite counts as playing
    // throughout the wait, and only Pause(false) lets it go on.
    Advance(5000);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    EXPECT_TRUE(sprite->IsPlaying(0));
    sprite->Pause(false, 0);
    Advance(1);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2);
    EXPECT_FALSE(sprite->IsPlaying(0));
}

// A coroutine whose function has returned, or that never started, stays finished when un-paused.
TEST_F(AnimatedSpriteTest, UnpausingAFinishedScriptLeavesItFinished) {
    for (char const* function : {"Done", ""}) {
        auto sprite = Scripted("function Done() SetCurrentFrame(1) end");
        sprite->Play(function);
        Advance(10);
        EXPECT_FALSE(sprite->IsPlaying(0)) << function;
        // A failed resume is reported on stderr, so empty output shows that un-pausing did not try
        // to resume a finished coroutine. The second Advance covers a resume that comes one run
        // late.
        testing::internal::CaptureStderr();
        sprite->Pause(true, 0);
        sprite->Pause(false, 0);
        Advance(10);
        Advance(10);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << function;
        EXPECT_FALSE(sprite->IsPlaying(0)) << function;
    }
}

TEST_F(AnimatedSpriteTest, PlayRetiresThePreviousCoroutine) {
    auto sprite = Sprite();
    sprite->Play("DoAnim");
    EXPECT_TRUE(sprite->IsPlaying(0));
    sprite->Play("");
    EXPECT_FALSE(sprite->IsPlaying(0));
    Advance(60);
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);  // the old coroutine is not resumed
    testing::internal::CaptureStderr();
    // The call itself returns normally. The missing function shows up only as a resume error in
    // the log.
    sprite->Play("NoSuchFunction");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("TAnimatedSprite::Play: lua_resume error: "),
              std::string::npos);
}

TEST_F(AnimatedSpriteTest, SpriteWithoutAnimationPlaysNothing) {
    auto sprite = TAnimatedSprite::Create(0);
    sprite->Play("DoAnim");
    EXPECT_FALSE(sprite->IsPlaying(0));
    // Without an animation there is no script to run, so Play must not leave a task behind in the
    // list.
    EXPECT_EQ(tasks.Count(), 0);
    EXPECT_FALSE(sprite->Init("anims/none.xml", "", ""));
    EXPECT_EQ(sprite->GetAnimatedTexture(), nullptr);
    EXPECT_EQ(sprite->mTexture, nullptr);
    // A plain texture can still be set. It fills mTexture, but does not count as an animation.
    sprite->SetTexture(SolidTexture(4, 4, true, TColor32(255, 255, 255, 255)));
    EXPECT_NE(sprite->mTexture, nullptr);
    EXPECT_EQ(sprite->GetAnimatedTexture(), nullptr);
}

TEST_F(AnimatedSpriteTest, ClockOfTheSpriteTimesItsCoroutine) {
    TClock clock;  // stands still until started
    auto sprite = Sprite();
    sprite->SetClock(&clock);
    sprite->Play("DoAnim");
    // The platform timer moves on by 200 ms, but the sprite reads its own clock, which is still at
    // rest. After Start it needs a full 60 ms of that clock for the next frame.
    Advance(200);
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
    clock.Start();
    Advance(60);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    // The clock is local to this test while the fixture keeps the sprite until TearDown, so the
    // sprite must let go of the pointer before the clock is destroyed.
    sprite->SetClock(nullptr);
}

TEST_F(AnimatedSpriteTest, ScriptLibraryRunsAnotherAnimationAndLoops) {
    files.Add("anims/other.xml", ScriptedXml("function Blink() SetCurrentFrame(2); showFrame() end"));
    // Frame lists in scripts count from 1, while SetCurrentFrame counts from 0: loop(2, {2}) shows
    // frame 1 twice, once in Play and once after 16 ms. The run command follows at 32 ms, and the
    // lines after it at 48 ms.
    auto sprite = Scripted("function Go() loop(2, {2}); run{'anims/other.xml', anim = 'Blink'}; "
                           "SetLayer(7); if isPlaying(0) then SetCurrentFrame(0) end end");
    sprite->Play("Go");
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    Advance(16);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    Advance(16);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2);  // "run" loaded other.xml and called Blink
    EXPECT_EQ(sprite->GetAnimatedTexture()->GetData().mFile, "anims/other.xml");
    Advance(16);
    EXPECT_EQ(sprite->mLayer, 7);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2);  // isPlaying is false inside the running coroutine
}

TEST_F(AnimatedSpriteTest, RandomStaysInItsRange) {
    for (int i = 0; i < 50; ++i) {
        // The upper bound is excluded, so the values are 10, 11 and 12. An empty range such as (7,
        // 7) returns its lower bound.
        uint32_t r = TAnimatedSprite::Random(10, 13);
        EXPECT_GE(r, 10u);
        EXPECT_LT(r, 13u);
    }
    EXPECT_EQ(TAnimatedSprite::Random(7, 7), 7u);
    auto sprite = Scripted("function Go() SetCurrentFrame(random(-5, 1)); frame = random(4, 4) end");
    sprite->Play("Go");
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
    lua_State* L = sprite->GetScript()->GetState();
    // The script stored its result in a global, which is read from the sprite's own Lua state. The
    // pop leaves the stack as it was.
    lua_getglobal(L, "frame");
    EXPECT_EQ(lua_tonumber(L, -1), 4);
    lua_pop(L, 1);
}

TEST_F(AnimatedSpriteTest, DyingTwiceInOneRunKeepsTheRunningCoroutineAlive) {
    auto sprite = Scripted("function Go() die(); die(); SetCurrentFrame(1); showFrame(); SetCurrentFrame(2) end");
    sprite->Play("Go");
    // die() does not cut the running step short: the code after both calls still sets frame 1. The
    // coroutine ends at its next wait, so frame 2 is never set.
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    EXPECT_FALSE(sprite->IsPlaying(-1));
    Advance(100);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);  // never resumed again
    EXPECT_EQ(tasks.Count(), 0);
    sprite->Play("Go");  // a new script
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
}

TEST_F(AnimatedSpriteTest, SpriteRemovingItsLastOwnerFinishesItsStepSafely) {
    auto parent = TSprite::Create(0);
    {
        auto sprite = Scripted("function Go() showFrame(); RemoveSprite(); SetCurrentFrame(2); showFrame(); "
                               "SetCurrentFrame(1) end");
        parent->AddChild(sprite);
        sprite->Play("Go");
        // With the fixture's list cleared and the local pointer leaving its scope, the parent is
        // the sprite's only owner.
        sprites.clear();
    }
    uint32_t live = gSpriteCount;
    // RemoveSprite drops that last owner while the sprite's own coroutine is running. The step has
    // to reach its next wait before the sprite goes, after which one sprite fewer is counted and
    // no task is left.
    Advance(16);
    EXPECT_TRUE(parent->mChildren.empty());
    EXPECT_EQ(gSpriteCount, live - 1);
    EXPECT_EQ(tasks.Count(), 0);
    Advance(16);
}

TEST_F(AnimatedSpriteTest, ErrorsAndWaitsInTheScriptsTopLevelCodeAreHarmless) {
    // The capture starts before the sprite is made, so an error logged while its script is loaded
    // is caught as well.
    testing::internal::CaptureStderr();
    auto broken = Scripted("function Go() SetCurrentFrame(1) end  this is not lua");
    broken->Play("DoAnim");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Lua Error"), std::string::npos);
    auto waiting = Scripted("showFrame(); SetCurrentFrame(2); function Go() SetCurrentFrame(1) end");
    EXPECT_NE(waiting->GetScript(), nullptr);
    // Top-level code runs during Init and does not stop at showFrame: frame 2 is already set, and
    // Go, which is defined after the wait, can be played.
    EXPECT_EQ(waiting->GetCurrentFrame(), 2);
    waiting->Play("Go");
    EXPECT_EQ(waiting->GetCurrentFrame(), 1);
}
