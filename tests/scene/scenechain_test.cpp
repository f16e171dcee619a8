// Requests carried out by the scene's step: chaining to a scene that loads and to one that
// fails, the request made while loading, sub-scenes, game over, popups; fades and music.
#include "scenefixture.h"

#include <fstream>
#include <iterator>

#include "actors/girl.h"
#include "audio/gameclock.h"
#include "binding/zrluastring.h"
#include "scene/game.h"
#include "world/tgamestate.h"

namespace {

// Drives scene changes through the public requests of tScene and checks the scene, the global
// gGamestate and the saved game afterwards. A request such as ChainTo, ChainToSubScene, GameOver
// or DoPopup is only recorded when made; the next Update carries it out, so the tests look before
// and after that call. Tests that need a sub-scene stepped or closed go through TGame::Update,
// which works on the active scene. Each test starts in "room" with no saved game and with "hall"
// ready as a destination; the last tests step the fade, the slide and the music volume by hand.
class SceneChainTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        AddRoom();
        // The first line runs while the script loads, so the global keeps what GetLastScene() gave
        // at that very moment, not after the chain.
        AddFile("quest/hall.lua", "hall_seen_last = game:GetLastScene()\n"
                                  "scene_spec = { actorlist = { { name = 'BUTLER' } } }\n");
        ASSERT_TRUE(mScene->LoadSceneByName("room"));
        // Gives the state a current scene by hand, so that a later chain has a name to move to
        // GetLastScene().
        gGamestate.SetScene("room", false);
    }
    // The scene name of the saved game, as the next run would load it.
    std::string SavedScene() {
        // The live name is overwritten first, so "hall" can only come back from the saved game.
        // This and the load change gGamestate, so call it after the checks of the live state.
        gGamestate.SetScene("elsewhere", false);
        return lf_LoadGame() ? gGamestate.GetCurrentScene().c_str() : "(none)";
    }
};

TEST_F(SceneChainTest, ChainToASceneThatLoadsReplacesActorsAndSavesTheNewName) {
    mScene->ChainTo("hall");
    EXPECT_EQ(mScene->GetName(), "room");  // only recorded
    mScene->Update();
    EXPECT_EQ(mScene->GetName(), "hall");
    EXPECT_EQ(mScene->GetChainTo(), "");
    // HERO is only in the room's actor list and BUTLER only in the hall's, so the pair shows a
    // replacement, not a merge.
    EXPECT_EQ(mScene->GetActorByName("HERO"), nullptr);
    EXPECT_NE(mScene->GetActorByName("BUTLER"), nullptr);
    EXPECT_EQ(gGamestate.GetCurrentScene(), "hall");
    EXPECT_EQ(gGamestate.GetLastScene(), "room");
    EXPECT_EQ(Global(*mScene, "hall_seen_last"), "room");  // the names move before the load
    EXPECT_EQ(SavedScene(), "hall");
}

TEST_F(SceneChainTest, TheSavedGameHoldsTheStateFromBeforeTheNewScenesScriptsRan) {
    // Counts in two places: "visits" in the script's top level and "greeted" in an actor's
    // command. Both must be missing from the save, or every Continue would count them twice.
    AddFile("quest/counter.lua", R"(
game:Set('visits', game:Get('visits') + 1)
scene_spec = { actorlist = { { name = 'GREETER',
  command = function(self) game:Set('greeted', game:Get('greeted') + 1) end } } }
)");
    // With 5 before the chain, the live state goes to 6 while the save keeps 5; loading the save
    // and then its scene gives 6 again, not 7.
    gGamestate.Set("visits", 5);
    mScene->ChainTo("counter");
    mScene->Update();
    ASSERT_EQ(mScene->GetName(), "counter");
    EXPECT_EQ(gGamestate.Get("visits"), 6);
    EXPECT_EQ(gGamestate.Get("greeted"), 1);

    // Continuing loads the saved game and then its scene, whose scripts count once more.
    ASSERT_TRUE(lf_LoadGame());
    EXPECT_EQ(gGamestate.GetCurrentScene(), "counter");
    EXPECT_EQ(gGamestate.GetLastScene(), "room");
    EXPECT_EQ(gGamestate.Get("visits"), 5);
    EXPECT_EQ(gGamestate.Get("greeted"), 0);
    ASSERT_TRUE(mScene->LoadSceneByName(gGamestate.GetCurrentScene()));
    EXPECT_EQ(gGamestate.Get("visits"), 6);
    // No Update came after this load: an actor's command already runs up to its first yield while
    // the scene loads.
    EXPECT_EQ(gGamestate.Get("greeted"), 1);
}

// The rooms' first-visit moments (the data set's shared FirstVisitNow) are marked in the saved
// game, not undone by the room's entry, which is saved with the state from before its scripts
// ran: a Continue right after one comes back without it.
TEST_F(SceneChainTest, AFirstVisitStaysMarkedInTheSavedGame) {
    std::ifstream in(std::string(QM_PROJECT_DIR) + "/assets/quest/shared.lua", std::ios::binary);
    std::string const shared((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Takes the function up to the first "end" that stands alone at the start of a line. If the
    // file can't be read or the function is gone, from is npos, the second search gives npos too,
    // and the assertion below stops the test.
    size_t const from = shared.find("function FirstVisitNow("), to = shared.find("\nend\n", from);
    ASSERT_NE(to, std::string::npos);
    // the one function, without the rest of the script's settings of the HUD's colours
    AddFile("quest/shared.lua", "function WaitSteps(n) return coroutine.yield(RESUME.ON_DELAY, n) end\n" +
                                    shared.substr(from, to + 5 - from));
    AddFile("quest/visited.lua", R"(
scene_spec = { actorlist = { { name = 'VISITOR',
  command = function(self) if FirstVisitNow('told_visited') then greeted = true end end } } }
)");
    mScene->ChainTo("visited");
    mScene->Update();
    ASSERT_EQ(mScene->GetName(), "visited");
    // WaitSteps yields on a delay, so a coroutine that calls it goes on only in a later step; the
    // extra steps leave room for that.
    mScene->Update();
    mScene->Update();
    EXPECT_EQ(Global(*mScene, "greeted"), "true");
    // Loading replaces the live state, so the mark checked next must have come from the saved
    // game.
    ASSERT_TRUE(lf_LoadGame());
    EXPECT_EQ(gGamestate.Get("told_visited"), 1) << "the saved game forgot the first visit";
}

// Tries four ways to fail: a script that doesn't compile, one that raises an error, one whose
// scene_spec is no table, and one that doesn't exist. The cases share one scene, so each also
// relies on the one before having left the room whole.
TEST_F(SceneChainTest, ChainToASceneThatFailsLeavesTheOldSceneAndSavesNothing) {
    struct Case {
        char const* name;
        char const* script;  // null: no file at all
        char const* logged;
        char const* shownTitle;  // null: no dialog
    } const cases[] = {
        {"syntax", "scene_spec = {", "FILENAME quest/syntax.lua failed", "#script load"},
        {"raises", "error('broken room')", "FILENAME quest/raises.lua failed", "#script execute"},
        {"nospec", "scene_spec = 3", "scene_spec wasn't a table", nullptr},
        {"nofile", nullptr, "Couldn't open quest/nofile.lua", nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.script) AddFile(std::string("quest/") + c.name + ".lua", c.script);
        // Cleared for each case, so the count of one dialog and the log searches can't be met by
        // an earlier case.
        gSceneErrors.clear();
        gSceneLog.clear();
        // Kept as a pointer to tell the untouched actor from a new HERO of a reloaded room.
        tGirl* hero = mScene->GetActorByName("HERO");
        // Set to a value that a failed chain must not reset.
        gGamestate.Set("canreturnfromscene", 1);
        mScene->ChainTo(c.name);
        mScene->Update();
        EXPECT_EQ(mScene->GetName(), "room");
        EXPECT_EQ(mScene->GetActorByName("HERO"), hero);
        EXPECT_EQ(mScene->GetPlanes().size(), 3u);
        // Looks from the script's side: the Lua table of the scene must still hold the old actor
        // and mesh, not only the C++ object.
        EXPECT_EQ(Run(*mScene, "assert(scene.HERO and scene.mesh)"), "");
        // The label comes from the room's own string table, so this fails if the strings were
        // dropped or swapped before the load failed.
        EXPECT_EQ(mScene->grabstring(str("door_label")), "Front door");
        EXPECT_EQ(gGamestate.GetCurrentScene(), "room");
        EXPECT_EQ(gGamestate.GetLastScene(), "");
        EXPECT_EQ(gGamestate.Get("canreturnfromscene"), 1);
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_TRUE(Logged(std::string("Scene ") + c.name + " not loaded"));
        if (c.shownTitle) {
            ASSERT_EQ(gSceneErrors.size(), 1u);
            EXPECT_EQ(gSceneErrors[0].title, c.shownTitle);
            EXPECT_NE(gSceneErrors[0].body.find(c.name), std::string::npos) << gSceneErrors[0].body;
        }
    }
    // Also shows that the direct load in SetUp writes no save; only a chain that succeeds does.
    EXPECT_FALSE(lf_IsSavedGamePresent());
}

// The script asks for "room" from its own top level. The request is cleared once the load is over;
// if it stayed, the second Update would leave "loops" again.
TEST_F(SceneChainTest, ChainRequestMadeWhileTheNewSceneLoadsIsLost) {
    AddFile("quest/loops.lua", "scene:ChainTo('room')\nscene_spec = {}\n");
    mScene->ChainTo("loops");
    mScene->Update();
    EXPECT_EQ(mScene->GetName(), "loops");
    EXPECT_EQ(mScene->GetChainTo(), "");
    mScene->Update();
    EXPECT_EQ(mScene->GetName(), "loops");
}

// Loading runs the command to its first yield. The first Update resumes it, which records "hall"
// and sets the counter to 1 before the second yield, with the scene still in place. The second
// Update then changes the scene.
TEST_F(SceneChainTest, ActorCoroutineChainsTheSceneOnlyAtTheNextStep) {
    AddFile("quest/exit.lua", R"(
scene_spec = { actorlist = { { name = 'LEAVER', command = function(self)
  coroutine.yield(RESUME.NOW)
  scene:ChainTo('hall')
  steps_after_request = 1
  coroutine.yield(RESUME.NOW)
  steps_after_request = 2
end } } }
)");
    ASSERT_TRUE(mScene->LoadSceneByName("exit"));
    mScene->Update();
    EXPECT_EQ(mScene->GetName(), "exit");
    EXPECT_EQ(mScene->GetChainTo(), "hall");
    EXPECT_EQ(Global(*mScene, "steps_after_request"), "1");
    mScene->Update();
    EXPECT_EQ(mScene->GetName(), "hall");
}

// A behaviour that starts itself again before it ever yields nests resumes inside one another;
// the nesting ends in the actor's script error, and the scene and its other actors go on.
TEST_F(SceneChainTest, BehavioursThatRestartThemselvesBeforeYieldingEndInAScriptError) {
    struct Case {
        char const* name;
        // Lua source that defines the global "restart", which the scene below gives RUNAWAY as its
        // command.
        char const* command;
        bool runawayGoes;  // false: the copies that spawned the refused one stay, their commands over
    } const cases[] = {
        {"restarts", "function restart(self) self:StartProc(restart) end\n", true},
        {"respawns", "function restart(self) self:Spawn(self.actorspec) end\n", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AddFile(std::string("quest/") + c.name + ".lua",
                std::string(c.command) + "scene_spec = { actorlist = { { name = 'RUNAWAY', command = restart },\n"
                                         "  { name = 'CALM', command = function(self) coroutine.yield(RESUME.NOW)\n"
                                         "    calm_steps = 1 end } } }\n");
        gSceneErrors.clear();
        ASSERT_TRUE(mScene->LoadSceneByName(c.name));
        // Only errors that speak of nesting are counted: one refused resume must give one dialog,
        // not one for each level it unwinds through.
        int nestingErrors = 0;
        for (tShownSceneError const& error : gSceneErrors)
            if (error.title == "#ResumeHelper" && error.body.find("nested") != std::string::npos) ++nestingErrors;
        EXPECT_EQ(nestingErrors, 1);
        // An upper bound for "respawns", where each accepted Spawn leaves a copy in the list; the
        // nesting limit keeps that number finite.
        EXPECT_LE(mScene->GetActors().size(), 102u);
        mScene->Update();
        // CALM stopped at its yield during the load, so the value 1 shows that the step after the
        // error still resumes the others.
        EXPECT_EQ(Global(*mScene, "calm_steps"), "1");
        EXPECT_NE(mScene->GetActorByName("CALM"), nullptr);
        // Copies are spawned from the same actorspec and share the name, so the lookup finds one
        // as long as any of them stays.
        EXPECT_EQ(mScene->GetActorByName("RUNAWAY") == nullptr, c.runawayGoes);
    }
}

TEST_F(SceneChainTest, SubSceneOpensWithTheSaySpecAndReturnsInputToTheMainScene) {
    AddFile("quest/closeup.lua", "scene_spec = { actorlist = { { name = 'LOCK' } } }\n");
    // A value set only here, so that finding it in the sub-scene proves the say spec was handed
    // over.
    mScene->GetSaySpec().m_lineHeight = 33;
    mScene->ChainToSubScene("closeup");
    mScene->Update();
    tScene* sub = *SubScene();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(*ActiveScene(), sub);
    EXPECT_EQ(sub->GetName(), "closeup");
    EXPECT_EQ(sub->GetSaySpec().m_lineHeight, 33);
    EXPECT_TRUE(mScene->HasSubScene());
    EXPECT_FALSE(sub->HasSubScene());
    EXPECT_EQ(mScene->GetName(), "room");

    // While it is open the main scene's actors get no clicks.
    mScene->OnMouseDown(TPoint(150, 150));
    EXPECT_EQ(Global(*mScene, "clicked_by"), "nil");

    TGame game;
    // On a sub-scene this only asks for the close; the game's step removes it and makes the main
    // scene active again. After that, sub is no longer used.
    sub->ReturnFromScene();
    EXPECT_TRUE(sub->IsCloseRequested());
    game.Update();
    EXPECT_EQ(*SubScene(), nullptr);
    EXPECT_EQ(*ActiveScene(), mScene);
    mScene->OnMouseDown(TPoint(150, 150));
    EXPECT_EQ(Global(*mScene, "clicked_by"), "HERO");
}

TEST_F(SceneChainTest, SubScenesOwnChainReplacesTheSubSceneOnly) {
    AddFile("quest/closeup.lua", "scene_spec = {}\n");
    mScene->ChainToSubScene("closeup");
    mScene->Update();
    tScene* sub = *SubScene();
    ASSERT_NE(sub, nullptr);
    // Runs in the sub-scene's own Lua state, where "scene" means the sub-scene, so the request is
    // recorded there and not in the main scene.
    ASSERT_EQ(Run(*sub, "scene:ChainTo('hall')"), "");
    TGame game;
    game.Update();  // the active scene, the sub-scene, carries out its request
    // The tScene object stays the same; only what is loaded in it changes.
    EXPECT_EQ(*SubScene(), sub);
    EXPECT_EQ(sub->GetName(), "hall");
    EXPECT_EQ(mScene->GetName(), "room");
    EXPECT_NE(mScene->GetActorByName("HERO"), nullptr);
}

TEST_F(SceneChainTest, SubSceneThatFailsToLoadLeavesNoSubScene) {
    mScene->ChainToSubScene("nowhere");
    mScene->Update();
    EXPECT_EQ(*SubScene(), nullptr);
    EXPECT_FALSE(mScene->HasSubScene());
}

// No Update follows, so only the recorded request is checked: the name from SetReturnFromScene
// becomes the chain target.
TEST_F(SceneChainTest, ReturnWithoutSubSceneChainsToTheReturnScene) {
    gGamestate.SetReturnFromScene("hall");
    mScene->ReturnFromScene();
    EXPECT_EQ(mScene->GetChainTo(), "hall");
}

TEST_F(SceneChainTest, GameOverClearsTheSavedGameAndEndsTheStep) {
    // A save must exist first, or its absence at the end would prove nothing.
    ASSERT_TRUE(lf_SaveGame());
    ASSERT_TRUE(lf_IsSavedGamePresent());
    // Queued together with the game over, to show that the game over is handled first and the
    // chain isn't carried out in that step.
    mScene->ChainTo("hall");
    mScene->GameOver();
    mScene->Update();
    EXPECT_FALSE(mScene->IsGameOverPending());
    EXPECT_TRUE(Logged("GAME WAS OVER"));
    EXPECT_FALSE(lf_IsSavedGamePresent());
    EXPECT_EQ(mScene->GetName(), "room");  // nothing else of that step ran
}

TEST_F(SceneChainTest, PopupTextsBecomeLuaStringLiterals) {
    // Quotes and backslashes get a backslash in front, and the newline becomes the decimal escape
    // \010, so the literal stays on one source line.
    EXPECT_EQ(LuaStringLiteral("say \"hi\"\\\n"), "\"say \\\"hi\\\"\\\\\\010\"");
    // Every text reads back unchanged as Lua source, whatever it holds.
    for (char const* text : {"", "plain", "it's \"odd\"", "back\\slash\\", "tab\tline\nend\r", "]] --[[", "\x7f\x01"}) {
        std::string const assignment = std::string("result = ") + LuaStringLiteral(str(text)).c_str();
        ASSERT_EQ(Run(*mScene, assignment), "") << assignment;
        EXPECT_EQ(Global(*mScene, "result"), text);
    }
    // The popup keeps the raw text, quotes and line break included; the log line after the step
    // must show the same characters.
    mScene->DoPopup("gfx", "it's \"odd\"", "line\nbreak");
    ASSERT_TRUE(mScene->IsPopupPending());
    EXPECT_EQ(mScene->GetPopup().title, "it's \"odd\"");
    mScene->Update();
    EXPECT_FALSE(mScene->IsPopupPending());
    EXPECT_TRUE(Logged("DEFERRED POPUP (gfx, it's \"odd\", line\nbreak)"));
}

TEST_F(SceneChainTest, FadeAdvancesPerDrawnFrameUnlessPaused) {
    mScene->SetFadeColor(TColor(0, 0, 0, 1));
    mScene->SetFadeTarget(TColor(0, 0, 0, 0));
    BeginFrame(TColor(1, 1, 1, 1));
    EnterPause(false);
    mScene->Draw();
    EXPECT_FLOAT_EQ(mScene->GetFadeColor().a, 1.0f);
    ExitPause();
    int frames = 0;
    // The cap of 100 keeps a fade that never ends from hanging the test.
    while (!mScene->IsFadeDone() && frames < 100) {
        mScene->Draw();
        ++frames;
    }
    EndFrame();
    // Alpha goes from 1 to 0 in 40 draws, so the default speed comes to 0.025 a frame.
    EXPECT_EQ(frames, 40);

    // With speed 0 the colour never gets nearer its target, so the fade stays unfinished.
    mScene->SetFadeSpeed(0);
    mScene->SetFadeTarget(TColor(0, 0, 0, 1));
    mScene->UpdateFade();
    EXPECT_FALSE(mScene->IsFadeDone());
}

TEST_F(SceneChainTest, FadeCoversTheSceneAreaInItsColour) {
    mScene->SetFadeColor(TColor(1, 0, 0, 1));
    // Colour and target are equal, so drawing doesn't change the fade and the red stays at full
    // strength.
    mScene->SetFadeTarget(TColor(1, 0, 0, 1));
    mScene->SetScreenPosition({100, 100});
    mScene->SetScreenSize({200, 100});
    BeginFrame(TColor(0, 0, 1, 1));
    mScene->Draw();
    EndFrame();
    // The area covers x 100 to 300 and y 100 to 200: the first pixel is inside it, the second
    // shows the frame's blue background.
    EXPECT_TRUE(ColourNear(Pixel(150, 150), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(50, 50), 0, 0, 255));
}

TEST_F(SceneChainTest, DrawEnvironmentSlideGrowsTheSceneFromItsCornerAndEnds) {
    mScene->Update();  // a loaded scene's slide ends at its first step
    EXPECT_TRUE(mScene->IsDrawEnvSlideDone());
    mScene->SetDrawEnvSlidePos(0);
    mScene->UpdateDrawEnv();
    EXPECT_FLOAT_EQ(mScene->GetDrawEnv().mMatrix[0][0], 0.1f);   // 80 of 800
    EXPECT_FLOAT_EQ(mScene->GetDrawEnv().mMatrix[2][0], 640.0f);
    EXPECT_FLOAT_EQ(mScene->GetDrawEnv().mMatrix[2][1], 480.0f);
    mScene->SetDrawEnvSlideSpeed(0.5f);
    // One step at speed 0.5 moves the position from 0 to 0.5. The scale is then halfway from 0.1
    // to 1, which is 0.55, and the offset is half of 640.
    mScene->Update();
    mScene->UpdateDrawEnv();
    EXPECT_FLOAT_EQ(mScene->GetDrawEnv().mMatrix[1][1], 0.55f);
    EXPECT_FLOAT_EQ(mScene->GetDrawEnv().mMatrix[2][0], 320.0f);
    // The second step covers the remaining 0.5, but the slide counts as done only at the step
    // after it.
    mScene->Update();
    EXPECT_FALSE(mScene->IsDrawEnvSlideDone());
    mScene->Update();
    EXPECT_TRUE(mScene->IsDrawEnvSlideDone());
    mScene->UpdateDrawEnv();
    EXPECT_FLOAT_EQ(mScene->GetDrawEnv().mMatrix[0][0], 1.0f);
    EXPECT_FLOAT_EQ(mScene->GetDrawEnv().mMatrix[2][0], 0.0f);
}

TEST_F(SceneChainTest, MusicVolumeMovesTowardsItsTargetPerStep) {
    mScene->SetMusicVolumeCurrent(1);
    mScene->SetMusicVolumeTarget(0);
    mScene->SetMusicVolumeSpeed(0.3f);
    int steps = 0;
    while (!mScene->IsMusicVolumeFadeDone() && steps < 10) {
        mScene->Update();
        ++steps;
    }
    // The volume goes 0.7, 0.4, 0.1 and then stops at 0 instead of passing it, so the fourth step
    // ends the fade.
    EXPECT_EQ(steps, 4);
    EXPECT_FLOAT_EQ(mScene->GetMusicVolume(), 0.0f);
}

}  // namespace
