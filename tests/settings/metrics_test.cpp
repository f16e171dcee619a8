// The metric command sequences a handler relies on, and what they leave in the store.
#include "metricsfixture.h"

#include "audio/gameclock.h"
#include "audio/sfxservices.h"
#include "engine/platform.h"
#include "gfx/cursormanager.h"

namespace {
// Runs the metric calls and compares the exact commands they send, in order, with literal key and
// value pairs. The fixture's observer appends each command to gCommands, which a test clears
// between steps so that indexes start from 0 again, while Stored shows what a command left in the
// game-state store. The clock tests use the same fixture and move time by changing gFakeNow, so no
// test waits for real time. SceneName is the scene source that one test installs.
str SceneName() { return "kitchen"; }
}  // namespace

TEST_F(MetricsTest, SessionStartDeclaresTablesAndSnapshotsThenStartsTheSession) {
    MET_BeginSession();
    // The positions matter here: 0 to 4 declare the scene table, 15 to 19 the snapshot at 30, and
    // 29 ends the one at 59. SessionTime starts right after that, at 30. A new column or snapshot
    // moves the later indexes.
    ASSERT_EQ(gCommands.size(), 37u);
    std::vector<tCommand> sceneColumns(gCommands.begin(), gCommands.begin() + 5);
    EXPECT_EQ(sceneColumns, (std::vector<tCommand>{{"begin-status", "SceneChangeColumns"},
                                                   {"add-value", "SceneName"},
                                                   {"add-value", "HintsClicked"},
                                                   {"add-value", "SceneTime"},
                                                   {"end-status", "SceneChangeColumns"}}));
    // The end iterator is exclusive, so this takes the five commands 15 to 19.
    std::vector<tCommand> snapshot30(gCommands.begin() + 15, gCommands.begin() + 20);
    EXPECT_EQ(snapshot30, (std::vector<tCommand>{{"begin-elapsed(30)", "Progress-30"},
                                                 {"add-state", "UniqueLocationVisited"},
                                                 {"add-state", "ButterfliesCollected"},
                                                 {"add-state", "BottlesCollected"},
                                                 {"end-elapsed(30)", "Progress-30"}}));
    EXPECT_EQ(gCommands[29], (tCommand{"end-elapsed(59)", "Progress-59"}));
    EXPECT_EQ(gCommands[30], (tCommand{"SessionTime", "1"}));
    EXPECT_EQ(gCommands[36], (tCommand{"UniqueLocationVisited", "0"}));
    EXPECT_EQ(Stored("MapVisited"), "0");
}

TEST_F(MetricsTest, SessionEndReportsTheVersionOrAnEmptyValue) {
    for (char const* version : {"", "2.1"}) {
        TPlatform::ClearConfig();
        // With the empty version the key stays unset. The value is still sent, as an empty one, so
        // the row keeps its columns and the count stays 23 in both passes.
        if (*version) TPlatform::SetConfig(TPlatform::kGameVersion, version);
        gCommands.clear();
        MET_EndSession();
        ASSERT_EQ(gCommands.size(), 23u);
        // The timer is stopped by the first command, before the session row reports it at index
        // 14.
        EXPECT_EQ(gCommands[0], (tCommand{"SessionTime", "0"}));
        EXPECT_EQ(gCommands[12], (tCommand{"begin-session", "SessionData"}));
        EXPECT_EQ(gCommands[13], (tCommand{"add-value", version}));
        EXPECT_EQ(gCommands[14], (tCommand{"add-timer", "SessionTime"}));
        EXPECT_EQ(gCommands[22], (tCommand{"end-session", "SessionData"}));
    }
    TPlatform::ClearConfig();
}

TEST_F(MetricsTest, ResumeRestartsPlayTimeOnlyDuringPlay) {
    // Outside play a resume sends nothing, so it can't start PlayTime by accident.
    MET_Resume();
    EXPECT_TRUE(gCommands.empty());
    MET_BeginPlay();
    EXPECT_EQ(gCommands, (std::vector<tCommand>{{"PlayTime", "1"}, {"TaskTime", "restart"}, {"TaskTime", "1"}}));
    gCommands.clear();
    // Pausing stops PlayTime alone; TaskTime gets no command from either call.
    MET_Pause();
    MET_Resume();
    EXPECT_EQ(gCommands, (std::vector<tCommand>{{"PlayTime", "0"}, {"PlayTime", "1"}}));
    // Ending play also ends the effect of a resume, which is silent again below.
    MET_EndPlay();
    gCommands.clear();
    MET_Resume();
    EXPECT_TRUE(gCommands.empty());
}

TEST_F(MetricsTest, EventRowsNameTheActiveSceneAndSkipAnEmptySecondValue) {
    // Without a scene source the scene column holds the text NULL. The empty second value is left
    // out instead of being sent empty, which makes four commands, not five.
    MET_Event("InteractWithCharacter", "Bob", "");
    EXPECT_EQ(gCommands, (std::vector<tCommand>{{"begin-status", "InteractWithCharacter"},
                                                {"add-value", "NULL"},
                                                {"add-value", "Bob"},
                                                {"end-status", "InteractWithCharacter"}}));
    gCommands.clear();
    // With a source set, its name takes the scene column at index 1 and the second value appears
    // at index 3.
    MET_SetActiveSceneNameSource(&SceneName);
    MET_Event("InteractWithCharacter", "Bob", "cake");
    ASSERT_EQ(gCommands.size(), 5u);
    EXPECT_EQ(gCommands[1], (tCommand{"add-value", "kitchen"}));
    EXPECT_EQ(gCommands[3], (tCommand{"add-value", "cake"}));
}

TEST_F(MetricsTest, CountersCountInTheStoreAndASceneStartResetsThem) {
    MET_Count("HintsClicked");
    MET_Count("HintsClicked");
    EXPECT_EQ(Stored("HintsClicked"), "2");
    // The count itself lives in the store; the command carries "0" whatever the count is.
    EXPECT_EQ(gCommands[0], (tCommand{"++HintsClicked", "0"}));
    // A scene start puts the hint count back to 0 and sets SceneTime to 1, the value that marks a
    // running timer.
    MET_BeginScene("any");
    EXPECT_EQ(Stored("HintsClicked"), "0");
    EXPECT_EQ(Stored("SceneTime"), "1");
}

TEST_F(MetricsTest, SceneEndAndTaskRowsMatchTheirDeclarations) {
    // The values follow the column order declared at session start: name, hints, time. Changing
    // the order in one place only would put values under the wrong column.
    MET_EndScene("garden");
    EXPECT_EQ(gCommands, (std::vector<tCommand>{{"begin-status", "SceneChange"},
                                                {"add-value", "garden"},
                                                {"add-state", "HintsClicked"},
                                                {"add-timer", "SceneTime"},
                                                {"end-status", "SceneChange"}}));
    gCommands.clear();
    // Only the middle argument reaches the row. TaskTime is reported before it is restarted, so
    // the row holds the time of the finished task and the next task starts from zero.
    MET_TaskEvent("x", "bake", "y");
    EXPECT_EQ(gCommands, (std::vector<tCommand>{{"begin-status", "TaskComplete"},
                                                {"add-value", "bake"},
                                                {"add-timer", "TaskTime"},
                                                {"end-status", "TaskComplete"},
                                                {"TaskTime", "restart"},
                                                {"TaskTime", "1"}}));
    gCommands.clear();
    MET_Relay("door_open");
    EXPECT_EQ(gCommands, (std::vector<tCommand>{{"door_open", "0"}}));
}

using GameClockTest = MetricsTest;

TEST_F(GameClockTest, GameTimeStandsStillWhilePaused) {
    StartGameClock();
    // From 1000 the platform clock goes to 1100, where the pause begins. The 50000 that pass
    // during the pause must not show after ExitPause either, and the next 16 count in full.
    gFakeNow += 100;
    uint32_t before = GameClock()->GetTime();
    EnterPause(false);
    EXPECT_TRUE(IsPaused());
    gFakeNow += 50000;
    EXPECT_EQ(GameClock()->GetTime(), before);
    ExitPause();
    EXPECT_EQ(GameClock()->GetTime(), before);
    gFakeNow += 16;
    EXPECT_EQ(GameClock()->GetTime(), before + 16);
}

TEST_F(GameClockTest, PauseDoesNotNest) {
    StartGameClock();
    EnterPause(true);
    // A second pause adds no level: the single ExitPause below ends both, and the clock moves by
    // the full 30 afterwards.
    EnterPause(false);
    ExitPause();
    EXPECT_FALSE(IsPaused());
    uint32_t before = GameClock()->GetTime();
    gFakeNow += 30;
    EXPECT_EQ(GameClock()->GetTime(), before + 30);
}

TEST_F(GameClockTest, PauseStopsPlayTimeAndResumeRestartsItOnlyInPlay) {
    StartGameClock();
    EnterPause(false);
    ExitPause();
    // The stop is sent even outside play, but no restart follows it. During play the same two
    // calls send the stop and the start.
    EXPECT_EQ(gCommands, (std::vector<tCommand>{{"PlayTime", "0"}}));
    MET_BeginPlay();
    gCommands.clear();
    EnterPause(false);
    ExitPause();
    EXPECT_EQ(gCommands, (std::vector<tCommand>{{"PlayTime", "0"}, {"PlayTime", "1"}}));
}

TEST_F(GameClockTest, PauseShowsThePlainCursorAndTheAudioManagerReadsGameTime) {
    // Another cursor is made current first, so that the change to the plain one can be seen.
    gCursorManager.ActivateCursor("hand");
    StartGameClock();
    gFakeNow += 40;
    EnterPause(true);
    EXPECT_EQ(gCursorManager.GetCurrentCursor(), "cursor");
    gFakeNow += 1000;
    // The platform clock is 1000 further on, yet the audio manager's time equals the paused game
    // clock, so both stand still together.
    EXPECT_EQ(DefaultSFXServices().gameTime(), GameClock()->GetTime());
    EXPECT_EQ(DefaultSFXServices().talkSpeed(), 0.0f);  // no settings
    // The pause is reached through free functions and not held by the fixture, so it is ended here
    // instead of being left on for a later test.
    ExitPause();
}
