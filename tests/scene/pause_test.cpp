// With a window manager: the main loop pauses the game when the application becomes inactive
// while the in-game window is in the top modal window, and only then; a dialog over the game
// stops its steps; the HUD switches act on the screen's windows when there is no in-game window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../windows/windowfixture.h"
#include "audio/gameclock.h"
#include "engine/platform.h"
#include "events/event.h"
#include "scene/game.h"
#include "startup/gamemain.h"
#include "ui/windowhelpers.h"
#include "windows/modalwindow.h"
#include "world/pathfinding.h"

namespace {

class CodeRecordingScript : public TRecordingScript {
public:
    void DoLuaString(str const& code) override { code_run.push_back(code.c_str()); }
    std::vector<std::string> code_run;
};

class GamePauseTest : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        manager->AttachWindowScript(&recorder);
        gameModal = new TModalWindow();
        manager->PushModal(gameModal);
        game = new TGame();
        gameModal->AdoptChild(game, false);
    }
    void TearDown() override {
        if (IsPaused()) ExitPause();
        WindowManagerTest::TearDown();
    }
    int Pauses() const {
        int n = 0;
        for (std::string const& code : recorder.code_run) n += code.find("scripts/pause.lua") != std::string::npos;
        return n;
    }
    void Feed(tMainLoop& loop, int32_t type, int32_t code = 0) {
        TEvent event;
        event.type = type;
        event.code = code;
        loop.BeginTurn();
        loop.HandleEvent(&event);
    }

    CodeRecordingScript recorder;
    TModalWindow* gameModal = nullptr;
    TGame* game = nullptr;
    tMainLoop loop{tMainLoop::tHooks{[](TEvent*) {}, [](char const*) {}}};
};

TEST_F(GamePauseTest, DeactivationPausesTheGameOnceWhenItsModalIsOnTop) {
    Feed(loop, TEvent::kActivate, 0);
    EXPECT_EQ(Pauses(), 1);
    EnterPause(true);  // what the pause script does
    Feed(loop, TEvent::kMouseDown);
    Feed(loop, TEvent::kKeyDown);
    EXPECT_EQ(Pauses(), 1);
}

TEST_F(GamePauseTest, DeactivationUnderADialogDoesNotPause) {
    manager->PushModal(new TModalWindow());
    Feed(loop, TEvent::kActivate, 0);
    Feed(loop, TEvent::kMouseDown);
    EXPECT_EQ(Pauses(), 0);
}

// A step that opens a dialog (the ending's popup, then two steps to the game's end) may come
// early in a catch-up of several steps on a slow machine: the steps after it wait for the dialog.
TEST_F(GamePauseTest, UnderADialogTheGameRunsNoStepOfACatchUp) {
    game->SetLastAnimTime(0);
    manager->PushModal(new TModalWindow());
    int const before = TGame::GetGameTime();
    EXPECT_EQ(game->AdvanceTo(500, nullptr), 0);
    EXPECT_EQ(TGame::GetGameTime(), before);
}

}  // namespace

namespace {

TEST_F(WindowManagerTest, HUDSwitchesWithoutAGameActOnTheScreensWindows) {
    TWindow* intercept = AddChild(screen, TRect(0, 500, 800, 600));
    intercept->SetName("INTERCEPTSPEC");
    TWindow* hud = AddChild(screen, TRect(0, 0, 800, 100));
    hud->SetName("HUDBG");
    auto shown = [](TWindow* w) { return (w->GetFlags() & kWindowEnabledFlag) != 0; };

    SetHUDEnable(false);
    EXPECT_FALSE(IsHUDEnabled());
    EXPECT_FALSE(shown(intercept));
    EXPECT_FALSE(shown(hud));
    SetHUDOffset({10.7f, 20});
    EXPECT_EQ(intercept->GetRect(), TRect(10, 520, 810, 620));  // on the screen's bottom, moved
    EXPECT_EQ(hud->GetRect(), TRect(10, 20, 810, 120));
    SetHUDEnable(true);
    SetHUDOffset({0, 0});
    EXPECT_TRUE(shown(intercept));
    EXPECT_EQ(intercept->GetRect(), TRect(0, 500, 800, 600));
}

}  // namespace

namespace {

TEST_F(GamePauseTest, EscapePausesArrowsAreTakenAndCheatKeysNeedCheatMode) {
    EXPECT_TRUE(game->OnKeyDown(char(TEvent::kEscape), 0));
    EXPECT_EQ(Pauses(), 1);
    EXPECT_TRUE(game->OnKeyDown(char(TEvent::kLeft), 0));
    EXPECT_FALSE(game->OnKeyDown('x', 0));
    EXPECT_FALSE(game->OnKeyDown('s', 0));
    TPlatform::SetConfig(TPlatform::kCheatMode, "1");
    int const before = debugflag[0];
    EXPECT_TRUE(game->OnKeyDown('s', 0));
    EXPECT_NE(debugflag[0], before);
    game->OnKeyDown('s', 0);
    TPlatform::ClearConfig();
    EXPECT_FALSE(game->OnKeyUp('s'));
}

}  // namespace
