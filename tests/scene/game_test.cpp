// The in-game window's fixed step over a fed clock, and the sub-scene stepped once per game
// step when its window shares the game's modal.
#include "scenefixture.h"

#include "lua/luaobject.h"
#include "scene/game.h"
#include "scene/subgame.h"
#include "startup/gamemain.h"
#include "ui/windowhelpers.h"
#include "ui/zrbutton.h"
#include "widgets/image.h"
#include "windows/modalwindow.h"
#include "windows/windowstyle.h"
#include "world/inventory.h"
#include "world/tgamestate.h"

#include <cmath>

namespace {

// Each row gives clock readings that are fed in turn to one game. The step count is the elapsed
// time divided by 16, rounded down and capped at 10: 100 ms gives 6 steps, 500 ms would give 31
// but runs 10. Time left over after a step is not carried on, so five ticks 20 ms apart give 5
// steps, not 6.
TEST_F(SceneTest, GameStepRunsOneFixed16MsStepPerWhole16MsElapsed) {
    struct Case {
        char const* what;
        std::vector<unsigned> calls;  // clock readings of successive animation ticks
        unsigned slowBy;              // how much later the clock reads after the steps
        int steps;
        unsigned lastAnimTime;
    } const cases[] = {
        {"one tick", {20}, 0, 1, 20},
        {"ticks 20 ms apart drop their 4 ms rest", {20, 40, 60, 80, 100}, 0, 5, 100},
        {"a 500 ms stall runs 10 steps", {500}, 0, 10, 500},
        {"less than a step", {15}, 0, 0, 15},
        {"steps taking 64 ms keep the reading", {100}, 64, 6, 100},
        {"steps taking 65 ms drop the lost time", {100}, 65, 6, 165},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TGame game;
        // Starting from 0 makes the first reading the elapsed time itself.
        game.SetLastAnimTime(0);
        // The game time is a static counter that runs on from one case to the next, so only its
        // growth is compared.
        int const before = TGame::GetGameTime();
        int steps = 0;
        // The second argument is the clock read again once the steps are done. A lag of up to 64
        // ms leaves the tick's own reading, 100, as the last time; at 65 ms the later reading,
        // 165, replaces it, so the next tick does not try to catch up.
        for (unsigned now : c.calls) steps += game.AdvanceTo(now, [&] { return now + c.slowBy; });
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(TGame::GetGameTime() - before, c.steps);
        // After a tick of 15 ms the last time is still 0, so those 15 ms count towards the next
        // tick.
        EXPECT_EQ(game.GetLastAnimTime(), c.lastAnimTime);
    }
}

TEST_F(SceneTest, SubSceneInTheGamesModalIsSteppedOncePerGameStep) {
    AddFile("quest/closeup.lua", "scene_spec = {}\n");
    ASSERT_TRUE(mScene->LoadSceneByName("quest/closeup.lua"));
    // The scene and its sub-scene use the same script; the sub-scene is fetched only after the
    // Update that follows this call.
    mScene->ChainToSubScene("closeup");
    mScene->Update();
    tScene* sub = *SubScene();
    ASSERT_NE(sub, nullptr);
    // The music volume moves once per step: it counts the sub-scene's steps.
    sub->SetMusicVolumeCurrent(0);
    sub->SetMusicVolumeTarget(1);
    // At 0.125 a step the volume reads 0.125 after one step and 0.25 after two, so a step run
    // twice or left out shows at once.
    sub->SetMusicVolumeSpeed(0.125f);

    TModalWindow gameModal;
    auto* game = new TGame();
    auto* sameModal = new tSubGame();
    gameModal.AdoptChild(game, false);
    gameModal.AdoptChild(sameModal, false);
    TModalWindow dialog;
    auto* overGame = new tSubGame();
    dialog.AdoptChild(overGame, false);

    // The answer depends on the modal each window sits in: the first shares the game's, the second
    // is in a dialog without a game.
    EXPECT_FALSE(sameModal->StepsSubScene());
    EXPECT_TRUE(overGame->StepsSubScene());
    game->Update();
    sameModal->OnTaskAnimate();
    EXPECT_FLOAT_EQ(sub->GetMusicVolume(), 0.125f);
    // A dialog over the game stops the game's step; the sub-scene's window in it steps it.
    overGame->OnTaskAnimate();
    EXPECT_FLOAT_EQ(sub->GetMusicVolume(), 0.25f);
}

}  // namespace

namespace {

TEST_F(SceneTest, GameRunsWhileTheInGameWindowExists) {
    lua_State* L = luaL_newstate();
    RegisterMainLuaGlobals(L);
    auto running = [L] {
        EXPECT_EQ(luaL_dostring(L, "return IsGameRunning()"), 0);
        bool result = lua_toboolean(L, -1) != 0;
        // Emptying the stack keeps results from piling up over the repeated calls.
        lua_settop(L, 0);
        return result;
    };
    EXPECT_FALSE(running());
    {
        // The constructor sets g_pGame and the destructor clears it, so the inner block marks the
        // time in which the script function returns true.
        TGame game;
        EXPECT_EQ(g_pGame, &game);
        EXPECT_TRUE(running());
    }
    EXPECT_EQ(g_pGame, nullptr);
    EXPECT_FALSE(running());
    lua_close(L);
}

}  // namespace

namespace {

TEST_F(SceneTest, GameStepKeepsTheHUDButtonsUpToDate) {
    TGame game;
    auto* diary = new tZRButton();
    diary->SetName("DiaryButton");
    auto* image = new TImage();
    image->SetName("image0");
    diary->AdoptChild(image, false);
    auto* bye = new TWindow();
    bye->SetName("bye");
    auto* back = new TWindow();
    back->SetName("return");
    for (TWindow* child : {static_cast<TWindow*>(diary), bye, back}) game.AdoptChild(child, false);
    lua_State* L = luaL_newstate();
    {
        // The table and the style built on it go at the end of this block, before lua_close ends
        // the state they use.
        lua_newtable(L);
        TLuaTable table(L);
        TWindowStyle style(&table);
        // The children are adopted first, so they are already in place when this runs.
        game.PostChildrenInit(style);
    }
    lua_close(L);
    EXPECT_TRUE(game.GetFlags() & TWindow::kOpaque);
    auto shown = [](TWindow* w) { return (w->GetFlags() & kWindowEnabledFlag) != 0; };

    game.Update();
    // While flash_diary is not set, the diary picture rests at this fixed alpha.
    EXPECT_FLOAT_EQ(image->GetAlpha(), 0.7f);
    EXPECT_FALSE(shown(bye));
    EXPECT_FALSE(shown(back));

    gGamestate.Set("flash_diary", 1);
    gGamestate.Set("canreturnfromscene", 1);
    mScene->SetConversationMode(true, nullptr);
    for (int i = 0; i < 12; ++i) {
        game.Update();
        int const t = TGame::GetGameTime();
        // The division is between integers, so the alpha holds for five steps and then jumps: game
        // times 10 to 14 all use sin(2), about 0.95. Twelve steps cross at least two such jumps.
        // The time is read after Update because the step uses the counter it has already advanced.
        EXPECT_FLOAT_EQ(image->GetAlpha(), float((std::sin(double(t / 5)) + 1) * 0.5)) << t;
    }
    EXPECT_TRUE(shown(bye));
    EXPECT_TRUE(shown(back));
    gGamestate.Set("flash_diary", 0);
}

}  // namespace

namespace {

TEST_F(SceneTest, GameStepShowsTheBagsArrowsAsItsViewCanMove) {
    TGame game;
    std::vector<TWindow*> parts;
    for (char const* name : {"BAG_INV_bg", "BAG_INV_left", "BAG_INV_right"}) {
        auto* window = new TWindow();
        window->SetName(name);
        game.AdoptChild(window, false);
        parts.push_back(window);
    }
    // One digit for each window in the order background, left arrow, right arrow; "101" means that
    // only the left arrow is off.
    auto shown = [&] {
        std::string flags;
        for (TWindow* w : parts) flags += (w->GetFlags() & kWindowEnabledFlag) ? '1' : '0';
        return flags;
    };
    tInventory* bag = gGamestate.GetInventory(BAG_INV);
    ASSERT_NE(bag, nullptr);
    bag->clear();
    game.Update();
    EXPECT_EQ(shown(), "000");
    for (char const* key : {"apple", "bell", "comb"}) bag->AddInventory(key, tInventoryEntry(), false);
    bag->SetShown(2, 2);
    game.Update();
    EXPECT_EQ(shown(), "101");  // the view shows the first two of three
    // Three items with two in view leave just one place to move to, so this reaches the end and
    // the arrows swap.
    bag->MoveInventory(1);
    game.Update();
    EXPECT_EQ(shown(), "110");
    // The bag belongs to the global game state, not to this game window, so it is emptied here.
    bag->clear();
}

}  // namespace

namespace {

// A movie can start before the game's first step (New Game's intro): the HUD under it, and under
// a question asked over the game after it, is the game state's, not the buttons as they were made.
TEST_F(SceneTest, MovieWindowBringsTheHUDUpToDateFirst) {
    TGame game;
    std::vector<TWindow*> parts;
    for (char const* name : {"bye", "return", "BAG_INV_bg", "BAG_INV_left", "BAG_INV_right"}) {
        auto* window = new TWindow();
        window->SetName(name);
        game.AdoptChild(window, false);
        parts.push_back(window);
    }
    tInventory* bag = gGamestate.GetInventory(BAG_INV);
    ASSERT_NE(bag, nullptr);
    bag->clear();
    // With this at 0 and the bag empty, all five windows should be off.
    gGamestate.Set("canreturnfromscene", 0);
    // No Update has run on this game, so the windows' state has to come from this call.
    game.ToFlashWindow();
    for (TWindow* part : parts) EXPECT_FALSE(part->GetFlags() & kWindowEnabledFlag) << part->GetName().c_str();
}

}  // namespace
