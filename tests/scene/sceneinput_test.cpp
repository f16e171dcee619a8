// Scene input: clicks reaching the click-following actor and the clicked actor's handler, a
// person answering the hero's arrival, the choice list taking clicks, hover text and its box,
// the cursor, keys and the script setters.
#include "scenefixture.h"

#include "actors/girl.h"
#include "gfx/cursormanager.h"
#include "scene/game.h"
#include "text/textgraphic.h"
#include "text/textsprite.h"
#include "windows/modalwindow.h"
#include "world/tgamestate.h"

namespace {

class SceneInputTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        AddRoom();
        ASSERT_TRUE(mScene->LoadSceneByName("room"));
        mScene->Update();  // the actors' first step
        mHero = mScene->GetActorByName("HERO");
        mDoor = mScene->GetActorByName("DOOR");
        ASSERT_EQ(mHero->GetMode(), MODE::FOLLOWCLICKS);
    }
    tGirl* mHero = nullptr;
    tGirl* mDoor = nullptr;
};

TEST_F(SceneInputTest, ClickOnTheMeshSendsTheFollowingActorToTheNearestGroundPoint) {
    struct Case {
        TPoint click;
        tVector2<float> target;
    } const cases[] = {
        {{300, 300}, {300, 300}},  // on the ground
        {{700, 300}, {600, 300}},  // beside it: the closest ground point
    };
    for (Case const& c : cases) {
        EXPECT_TRUE(mScene->OnMouseDown(c.click));
        EXPECT_EQ(mScene->GetClickedAtScreen(), tVector2<float>(float(c.click.x), float(c.click.y)));
        EXPECT_EQ(mHero->GetFinalTarget(), c.target);
    }
    EXPECT_EQ(Global(*mScene, "clicked_by"), "nil");
}

TEST_F(SceneInputTest, ClickOnAnActorReachesItsHandler) {
    EXPECT_EQ(mScene->CheckScreenPoint(tVector2<float>(150, 150)), mDoor);
    EXPECT_EQ(mScene->CheckScreenPoint(tVector2<float>(250, 150)), nullptr);
    mScene->OnMouseDown(TPoint(150, 150));
    EXPECT_EQ(Global(*mScene, "clicked_by"), "HERO");

    // The zone stands where the actor stands, turned with it.
    mDoor->SetPosition({300, 300});
    EXPECT_EQ(mScene->CheckScreenPoint(tVector2<float>(450, 450)), mDoor);
    mDoor->SetRadians(1.5707964f);
    EXPECT_EQ(mScene->CheckScreenPoint(tVector2<float>(150, 450)), mDoor);
    EXPECT_EQ(mScene->CheckScreenPoint(tVector2<float>(450, 450)), nullptr);
}

TEST_F(SceneInputTest, WhileTheChoiceListIsShownClicksOnlyPickChoices) {
    tTextSpec& spec = mScene->GetSaySpec();
    spec.m_box[0] = 0, spec.m_box[1] = 0, spec.m_box[2] = 400, spec.m_box[3] = 100;
    spec.m_flags = 0;
    spec.m_font = str();
    mScene->CreateChoiceText("<a id='yes'>Yes, gladly</a>");
    ASSERT_FALSE(mScene->IsChoiceDone());
    tVector2<float> const target = mHero->GetFinalTarget();

    mScene->OnMouseDown(TPoint(300, 90));  // beside every line
    EXPECT_FALSE(mScene->IsChoiceDone());
    mScene->OnMouseDown(TPoint(5, 10));
    EXPECT_TRUE(mScene->IsChoiceDone());
    EXPECT_EQ(gGamestate.GetString("conv"), "yes");
    EXPECT_EQ(mHero->GetFinalTarget(), target);
    EXPECT_EQ(Global(*mScene, "clicked_by"), "nil");
}

TEST_F(SceneInputTest, HoverOverAnActorShowsItsNameInABoxAndChangesTheCursor) {
    mScene->OnMouseMove(TPoint(150, 150));
    EXPECT_EQ(mScene->GetHoverActor(), mDoor);
    ASSERT_NE(mScene->GetFloatText(), nullptr);
    EXPECT_NE(mScene->GetFloatText()->GetText().find("Front door"), str::npos);
    mScene->UpdateMouseCursor();
    EXPECT_EQ(gCursorManager.GetCurrentCursor(), "cursor_object");

    TRect const box = mScene->GetFloatBox();
    EXPECT_LT(box.bottom, 150);  // above the pointer
    BeginFrame(TColor(0, 0, 1, 1));
    mScene->SetFadeColor(TColor(0, 0, 0, 0));
    mScene->SetFadeTarget(TColor(0, 0, 0, 0));
    mScene->Draw();
    EndFrame();
    EXPECT_TRUE(ColourNear(Pixel(box.left + 1, box.top + 2), 178, 178, 178));  // the box's fill
    EXPECT_TRUE(ColourNear(Pixel(box.left, box.top + 2), 0, 0, 0));           // its frame

    mScene->OnMouseMove(TPoint(400, 300));
    EXPECT_EQ(mScene->GetHoverActor(), nullptr);
    EXPECT_EQ(mScene->GetFloatText(), nullptr);
    mScene->UpdateMouseCursor();
    EXPECT_EQ(gCursorManager.GetCurrentCursor(), "cursor");

    mHero->SetMode(MODE::CUTSCENE);
    mScene->UpdateMouseCursor();
    EXPECT_EQ(gCursorManager.GetCurrentCursor(), "cursor_inactive");
}

TEST_F(SceneInputTest, HoverBoxIsPushedBackIntoTheTextBounds) {
    TRect const bounds(10, 10, 790, 590);
    struct Case {
        TRect box, expected;
    } const cases[] = {
        {{0, 100, 50, 120}, {10, 100, 60, 120}},      // out on the left
        {{780, 100, 800, 120}, {770, 100, 790, 120}},  // out on the right
        {{100, 0, 150, 20}, {100, 10, 150, 30}},       // out at the top
        {{100, 580, 150, 600}, {100, 570, 150, 590}},  // out at the bottom
        {{100, 0, 150, 700}, {100, -110, 150, 590}},   // higher than the bounds: the bottom wins
        {{0, 100, 900, 120}, {-60, 100, 840, 120}},    // wider: the centring rule as it stands
    };
    for (Case const& c : cases) {
        TRect box = c.box;
        PushBoxBackOnScreen(box, bounds);
        EXPECT_EQ(box, c.expected) << c.box.left << "," << c.box.top;
    }
}

TEST_F(SceneInputTest, KeyHookIsCalledAndItsErrorsShown) {
    EXPECT_FALSE(mScene->OnKeyDown(ZRKEY::ARROW_UP));
    ASSERT_EQ(Run(*mScene, "function on_key(k) last_key = k; if k == ZRKEY.ARROW_DOWN then error('bad key') end end"), "");
    EXPECT_TRUE(mScene->OnKeyDown(ZRKEY::ARROW_UP));
    EXPECT_EQ(Global(*mScene, "last_key"), "2");
    EXPECT_TRUE(mScene->OnKeyDown(ZRKEY::ARROW_DOWN));
    ASSERT_EQ(gSceneErrors.size(), 1u);
    EXPECT_EQ(gSceneErrors[0].title, "#on_key");
}

TEST_F(SceneInputTest, ScriptSettersOfTheScene) {
    EXPECT_EQ(Run(*mScene, R"(
scene:SetTextBoundsLTRB(20, 30, 40, 50)
scene:SetRoomScale(100, 500, 0.5, 1)
assert(scene:ComputeRoomScale(300) == 0.75 and scene:ComputeRoomScale(50) == 0.5 and scene:ComputeRoomScale(700) == 1)
scene:SetCameraFollowActor('DOOR')
scene:SetMode(MODE.DIALOG)
assert(scene:GetMode() == MODE.DIALOG)
local v = scene:GetClickedAtWorld()
scene:DoInvAdd('key', BAG.BAG_INV)
scene:AdjustBGVoxAlpha(0.5)
)"),
              "");
    EXPECT_EQ(mScene->GetTextBounds(), TRect(20, 30, 760, 550));
    EXPECT_EQ(mScene->GetCameraActor(), mHero);  // a name is no actor
    EXPECT_EQ(Run(*mScene, "scene:SetCameraFollowActor(scene.DOOR)"), "");
    EXPECT_EQ(mScene->GetCameraActor(), mDoor);
    EXPECT_EQ(Run(*mScene, "scene:SetCameraFollowActor(nil)"), "");
    EXPECT_EQ(mScene->GetCameraActor(), nullptr);
    EXPECT_EQ(Run(*mScene, "scene:ConversationMode(scene.DOOR)"), "");
    EXPECT_TRUE(mScene->IsConversationMode());
    EXPECT_EQ(mScene->GetConversationActor(), mDoor);
    EXPECT_EQ(Run(*mScene, "scene:ConversationMode(false)"), "");
    EXPECT_FALSE(mScene->IsConversationMode());
    EXPECT_FLOAT_EQ(g_BGVoxAlpha, 0.5f);

    // A room scale whose first scale is the larger gives the first scale below it.
    mScene->SetRoomScale(0, 600, 1, 0.5f);
    EXPECT_FLOAT_EQ(mScene->ComputeRoomScale(300), 1.0f);
}

TEST_F(SceneInputTest, ExpiredActorIsRemovedFromTheSceneAndItsTable) {
    mScene->SetCameraFollowActor(mDoor);
    mScene->OnMouseMove(TPoint(150, 150));
    ASSERT_EQ(mScene->GetHoverActor(), mDoor);
    mDoor->Expire();
    mScene->Update();
    EXPECT_EQ(mScene->GetActorByName("DOOR"), nullptr);
    EXPECT_EQ(mScene->GetHoverActor(), nullptr);
    EXPECT_EQ(mScene->GetCameraActor(), nullptr);
    EXPECT_EQ(Run(*mScene, "assert(scene.DOOR == nil and scene.HERO ~= nil)"), "");
}

// A person who answers the hero's arrival: its zone's "walkto" point is where she stands, and
// its on_arrive signals its coroutine. The person steps before her: it is first in the list and
// the deeper.
class PersonTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        AddRoom();
        AddMesh("personzone", "v 100 100\nv 200 100\nv 200 200\nv 100 200\nv 150 250 label=walkto\nt 0 1 2\nt 0 2 3\n");
        AddFile("quest/person.lua", R"(
scene_spec = {
  ground = "room",
  actorlist = {
    { name = "NELL", halo = "personzone",
      command = function(self)
        self:SetDepthValue(100)
        while true do
          answer = coroutine.yield(RESUME.ON_SIGNAL)
          talks = (talks or 0) + 1
        end
      end,
      on_arrive = function(hero, self) arrived = true; self:Signal() end },
    { name = "HERO", command = function(self) self:SetDepthValue(0); self:SetPositionXY(150, 250); self:SetMode(MODE.FOLLOWCLICKS) end },
  },
}
)");
        ASSERT_TRUE(mScene->LoadSceneByName("person"));
        mScene->Update();  // the actors' first step
        ASSERT_EQ(mScene->GetActors().front(), mScene->GetActorByName("NELL"));
    }
};

// The hero's arrival signals the person in the hero's step; the person's coroutine resumes in
// the next step, with NOW.
TEST_F(PersonTest, ASignalGivenInAStepIsAnsweredInTheNextStepWithNow) {
    mScene->OnMouseDown(TPoint(150, 150));
    mScene->OnMouseUp(TPoint(150, 150));
    mScene->Update();
    ASSERT_EQ(Global(*mScene, "arrived"), "true");
    EXPECT_EQ(Global(*mScene, "talks"), "nil");
    mScene->Update();
    EXPECT_EQ(Global(*mScene, "talks"), "1");
    EXPECT_EQ(Global(*mScene, "answer"), "3");
    mScene->Update();
    EXPECT_EQ(Global(*mScene, "talks"), "1");
}

}  // namespace

namespace {

// A room twice as wide as the screen, so the camera can scroll; DOOR's zone is (100, 100) to
// (200, 200) in the world.
class HoverFollowTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        AddRoom();
        AddPng("quest/wide.png", 1600, 600, Solid(40, 40, 40));
        AddFile("quest/wide.lua", R"(
scene_spec = {
  bg_image = { "quest/wide.png" },
  ground = "room",
  actorlist = {
    { name = "HERO", command = function(self) self:SetMode(MODE.FOLLOWCLICKS) end },
    { name = "DOOR", halo = "doorzone", point_at_name = "door_label",
      on_click = function(by, door) clicked_by = by.name end },
  },
}
)");
        AddStrings("quest/strings_wide.xml", {{"door_label", "Front door"}});
        AddFile("quest/closeup.lua", "scene_spec = {}\n");
        ASSERT_TRUE(mScene->LoadSceneByName("wide"));
        mGame = new TGame();
        mGameModal.AdoptChild(mGame, false);
        mGame->Update();  // the actors' first step
        mDoor = mScene->GetActorByName("DOOR");
        ASSERT_NE(mDoor, nullptr);
        mScene->SetCameraFollowActor(nullptr);  // the tests move the camera themselves
        mScene->SetFadeColor(TColor(0, 0, 0, 0));
        mScene->SetFadeTarget(TColor(0, 0, 0, 0));
    }

    // The pointer moves; the scene sees the move only when nothing lies over it.
    void MoveMouse(TPoint p, bool seen = true) {
        sContext->SetMouse(p);
        if (seen) mScene->OnMouseMove(p);
    }

    // Points at the door and remembers where its label's box is drawn.
    void PointAtTheDoor() {
        MoveMouse(TPoint(150, 150));
        ASSERT_EQ(mScene->GetHoverActor(), mDoor);
        mBox = mScene->GetFloatBox();
        ASSERT_TRUE(LabelOnScreen());
    }

    // Draws the main scene and reads back whether the label's grey box is where it was.
    bool LabelOnScreen() {
        BeginFrame(TColor(0, 0, 1, 1));
        mScene->Draw();
        EndFrame();
        return ColourNear(Pixel(mBox.left + 1, mBox.top + 2), 178, 178, 178);
    }

    TModalWindow mGameModal;
    TGame* mGame = nullptr;
    tGirl* mDoor = nullptr;
    TRect mBox;
};

TEST_F(HoverFollowTest, LabelFollowsWhatIsUnderAStillMouse) {
    // The camera scrolls: once that is drawn, the wall under the mouse has no name.
    PointAtTheDoor();
    mScene->SetCameraPosition({400, 0});
    LabelOnScreen();
    mGame->Update();
    EXPECT_EQ(mScene->GetHoverActor(), nullptr);
    EXPECT_FALSE(LabelOnScreen()) << "the label stayed after the camera moved";
    // ... and back: the door is under the mouse again.
    mScene->SetCameraPosition({0, 0});
    LabelOnScreen();
    mGame->Update();
    EXPECT_EQ(mScene->GetHoverActor(), mDoor);
    EXPECT_TRUE(LabelOnScreen());

    // A close-up opens and closes while the mouse moved off the door.
    mScene->ChainToSubScene("closeup");
    mGame->Update();
    ASSERT_NE(*SubScene(), nullptr);
    mGame->Update();
    EXPECT_FALSE(LabelOnScreen()) << "the label shows over the close-up";
    MoveMouse(TPoint(400, 300), false);  // the main scene waits while the close-up is open
    (*SubScene())->RequestClose();
    mGame->Update();
    ASSERT_EQ(*SubScene(), nullptr);
    mGame->Update();
    EXPECT_EQ(mScene->GetHoverActor(), nullptr);
    EXPECT_FALSE(LabelOnScreen()) << "the label stayed after the close-up closed";

    // The actor under the mouse leaves the scene.
    PointAtTheDoor();
    mDoor->Expire();
    mGame->Update();
    EXPECT_EQ(mScene->GetActorByName("DOOR"), nullptr);
    EXPECT_EQ(mScene->GetFloatText(), nullptr);
    EXPECT_FALSE(LabelOnScreen()) << "the label stayed after its actor left";
}

// A still pointer's label never covers what an actor says: over the words it is drawn below
// the pointer, and above it again once they are gone.
TEST_F(HoverFollowTest, TheLabelStepsAsideFromWordsBeingSaid) {
    PointAtTheDoor();
    TRect const above = mScene->GetShownFloatBox();
    EXPECT_LT(above.bottom, 150);
    tGirl* hero = mScene->GetActorByName("HERO");
    ASSERT_EQ(Run(*mScene, "scene.HERO:ModifySaySpec({ x = 60, y = 100, w = 200, h = 40, fixed = 1, bubble = 0 })"), "");
    hero->SayRaw("Words under the label", 0);
    EXPECT_FALSE(LabelOnScreen()) << "the label stayed over the words";
    TRect const shown = mScene->GetShownFloatBox();
    tVector2<float> const at = hero->GetTextPos();
    unsigned const w = hero->GetTextSprite()->GetTextWidth(), h = hero->GetTextSprite()->GetTextHeight();
    ASSERT_GT(w, 0u);
    EXPECT_TRUE(shown.top >= int32_t(at.y + float(h)) || shown.bottom <= int32_t(at.y) || shown.left >= int32_t(at.x + float(w)) ||
                shown.right <= int32_t(at.x))
        << "the label lies over the words";
    EXPECT_GT(shown.top, 150) << "the label is not below the pointer";
    mBox = shown;
    EXPECT_TRUE(LabelOnScreen()) << "no label below the pointer";
    hero->SayRaw("", 0);
    LabelOnScreen();
    EXPECT_EQ(mScene->GetShownFloatBox().top, above.top) << "the label did not go back above the pointer";
}

TEST_F(HoverFollowTest, ClickIsResolvedAgainstTheFrameOnTheScreenWhileTheRoomScrolls) {
    ASSERT_FALSE(LabelOnScreen());  // a frame drawn with the camera at the left edge
    // The room scrolls on in the game step; the screen still shows the frame drawn before.
    ASSERT_EQ(Run(*mScene, "scene:SetCameraPosition({ x = 80, y = 0 })"), "");
    mScene->OnMouseDown(TPoint(150, 150));  // on the door as the screen shows it
    EXPECT_EQ(Global(*mScene, "clicked_by"), "HERO") << "the click on the door fell on the floor";
    EXPECT_EQ(mScene->GetClickedAtWorld(), tVector2<float>(150, 150));
    // Once the scrolled frame is shown, the same point of the screen is the wall beside the door.
    ASSERT_EQ(Run(*mScene, "clicked_by = nil"), "");
    LabelOnScreen();
    mScene->OnMouseDown(TPoint(150, 150));
    EXPECT_EQ(Global(*mScene, "clicked_by"), "nil");
    EXPECT_EQ(mScene->GetClickedAtWorld(), tVector2<float>(230, 150));
}

}  // namespace

namespace {

// Scripts that never yield: a loop in an actor's behaviour (as in a scene's Enter), in a message
// handler, in a finalizer, of calls of C functions, and one in a click handler. Each ends with
// the engine's script error once it runs past the budget; the scene goes on stepping its other
// actors. The budget is lowered so the loops end quickly.
class EndlessScriptTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        qmLuaSetInstructionBudget(2000000);
        qmLuaSetTimeBudget(0.05);
        AddRoom();
        AddFile("quest/loops.lua", R"(
steps = 0
scene_spec = {
  ground = "room",
  actorlist = {
    { name = "HERO", command = function(self)
        self:SetMode(MODE.FOLLOWCLICKS)
        while true do steps = steps + 1; coroutine.yield(RESUME.NOW) end
      end },
    { name = "LOOPER", command = function(self) while true do end end },
    { name = "CATCHER", command = function(self)
        while true do pcall(function() while true do end end) end
      end },
    { name = "RESUMER", command = function(self)
        local inner = coroutine.create(function() local n = 0; while true do n = n + 1 end end)
        while true do coroutine.resume(inner) end
      end },
    { name = "XPCALLER", command = function(self)
        xpcall(function() error("x") end, function(e) while true do end end)
      end },
    { name = "FINALIZER", command = function(self)
        local p = newproxy(true)
        getmetatable(p).__gc = function() while true do end end
        p = nil
        collectgarbage()
      end },
    { name = "PCALLER", command = function(self) while true do pcall(error, "x") end end },
    { name = "DOOR", halo = "doorzone", on_click = function(by, door) while true do end end },
  },
}
)");
    }
    void TearDown() override {
        qmLuaSetInstructionBudget(kLuaInstructionBudget);
        qmLuaSetTimeBudget(kLuaTimeBudget);
        SceneTest::TearDown();
    }
    int ErrorsNamingTheBudget() const {
        int n = 0;
        for (tShownSceneError const& e : gSceneErrors)
            if (e.body.find("without yielding") != std::string::npos) ++n;
        return n;
    }
};

TEST_F(EndlessScriptTest, ALoopThatNeverYieldsEndsWithTheScriptErrorAndTheGameGoesOn) {
    gSceneErrors.clear();
    ASSERT_TRUE(mScene->LoadSceneByName("loops"));  // LOOPER's first run loops
    mScene->Update();
    // A loop that catches the error, one that runs a coroutine which loops, one in the handler
    // of an error, one in a finalizer and one of C calls end all the same.
    EXPECT_EQ(ErrorsNamingTheBudget(), 6);
    for (char const* looper : {"LOOPER", "CATCHER", "RESUMER", "XPCALLER", "FINALIZER", "PCALLER"})
        EXPECT_EQ(mScene->GetActorByName(looper), nullptr) << looper;  // a failed behaviour ends its actor
    ASSERT_NE(mScene->GetActorByName("HERO"), nullptr);
    // The message names the count and the line of the loop that ran.
    std::string all;
    for (tShownSceneError const& e : gSceneErrors) all += e.body + "\n";
    EXPECT_NE(all.find(":10: the script ran 2000000 instructions without yielding"), std::string::npos) << all;
    EXPECT_NE(all.find(":12: the script ran 2000000 instructions without yielding"), std::string::npos) << all;
    EXPECT_NE(all.find(":16: the script ran 2000000 instructions without yielding"), std::string::npos) << all;
    EXPECT_NE(all.find(":23: the script ran 2000000 instructions without yielding"), std::string::npos) << all;
    // Each step of that loop is a few instructions and two C calls: the clock ends it.
    EXPECT_NE(all.find(":27: the script ran for 0.05 s of processor time without yielding"), std::string::npos)
        << all;
    gSceneErrors.clear();
    mScene->OnMouseDown(TPoint(150, 150));  // DOOR's click handler loops
    EXPECT_EQ(ErrorsNamingTheBudget(), 1);
    std::string before = Global(*mScene, "steps");
    mScene->Update();
    mScene->Update();
    EXPECT_NE(Global(*mScene, "steps"), before) << "the other actors stopped";
    EXPECT_EQ(ErrorsNamingTheBudget(), 1);
}

// The full budget is far beyond what the data set's scripts run between two yields, and still
// ends a loop.
TEST_F(EndlessScriptTest, TheDefaultBudgetEndsALoopToo) {
    qmLuaSetInstructionBudget(kLuaInstructionBudget);
    qmLuaSetTimeBudget(kLuaTimeBudget);
    gSceneErrors.clear();
    ASSERT_TRUE(mScene->LoadSceneByName("loops"));
    mScene->Update();
    EXPECT_EQ(ErrorsNamingTheBudget(), 6);
}

}  // namespace
