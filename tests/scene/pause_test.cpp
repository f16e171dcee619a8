// The main loop pauses the game when the application becomes inactive while the in-game window
// is in the top modal window, and only then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../windows/windowfixture.h"
#include "foundation/event.h"
#include "framework/gameclock.h"
#include "framework/gamemain.h"
#include "scene/game.h"
#include "windows/modalwindow.h"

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

}  // namespace
