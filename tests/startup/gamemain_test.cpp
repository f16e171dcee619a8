// The start-up configuration, the main loop's handling of single events, the game's script
// globals and a whole headless run of Main.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "files/encryptionkey.h"
#include "foundation/quillmark.h"
#include "gfx/flashminder.h"
#include "lua/luacompat.h"
#include "settings/metrics.h"
#include "settings/settings.h"
#include "sound/sounddatasource.h"
#include "startup/gamemain.h"
#include "util/mousedown.h"
#include "world/luaenvironment.h"
#include "world/tgamestate.h"
#include "privatehome.h"

namespace {

// Drives the main loop with hand-made events and runs start-up, Lua bindings and Main without a
// real game session. For the loop tests, MakeEvent builds the events, Feed passes them through
// BeginTurn and HandleEvent, and the hooks record what the loop sends on. The other tests read
// results back through the configuration, Lua chunks or a metrics observer. Much of the state
// involved is global to the process (the configuration, the mouse record, the game state, an
// environment variable), so the fixtures and tests reset what they touch.
TEvent MakeEvent(int32_t type, int32_t code = 0) {
    TEvent event;
    event.type = type;
    event.code = code;
    return event;
}

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override { g_MouseDown = false; }
    void TearDown() override { g_MouseDown = false; }

    // The hooks capture the fixture, so a loop must not outlive its test. Each one appends, which
    // lets the tests check order as well as content.
    tMainLoop MakeLoop() {
        return tMainLoop(tMainLoop::tHooks{[this](TEvent* e) { delivered.push_back(e->type); },
                                           [this](char const* file) { scripts.push_back(file); }});
    }
    // Feeds the events in turn; the index of the one that ended the loop, or -1.
    int Feed(tMainLoop& loop, std::vector<TEvent> events) {
        for (size_t i = 0; i < events.size(); ++i) {
            // A turn begins before each event, as the mouse record and its one-turn lag depend on
            // that order.
            loop.BeginTurn();
            if (!loop.HandleEvent(&events[i])) return int(i);
        }
        return -1;
    }

    std::vector<int32_t> delivered;
    std::vector<std::string> scripts;
};

TEST(TinderloftInitTest, FillsTheConfigurationFromTheProductTables) {
    TPlatform::ClearConfig();
    TinderloftInit();
    // The numbered names are checked at their first and last entries and one past the end: 7 modes
    // and 14 medals exist, so numbers 8 and 15 must be missing.
    struct Case {
        char const* key;
        std::string expected;
    } const cases[] = {
        {"gamename", "ginnet-row"},
        {"utf8mode", "1"},
        {"softwaretextureculling", "1"},
        {"encryptionkey", BuildEncryptionKey()},
        {"qmgamehandle", "ginnet-row"},
        {"qmgamemodename1", "ginnet-row_adventure"},
        {"qmgamemodename7", "ginnet-row_doughballrolling"},
        {"qmgamemedalname1", "ginnet-row_weddingdress"},
        {"qmgamemedalname14", "ginnet-row_doughballwrangler"},
        {"qmgamemodename8", ""},
        {"qmgamemedalname15", ""},
    };
    // The empty default makes a missing key read as "", which is what the two cases past the end
    // expect.
    for (Case const& c : cases)
        EXPECT_EQ(TPlatform::GetConfig(str(c.key), str("")).c_str(), c.expected) << c.key;
    EXPECT_EQ(TSoundDataSourceFactory::mBuilderMap.count(str("spx")), 1u);
    TPlatform::ClearConfig();
}

TEST_F(MainLoopTest, QuitEndsTheLoopWithoutReachingTheWindowManager) {
    tMainLoop loop = MakeLoop();
    // Quit is at index 1, so Feed returns 1 and the second idle event is never handed to the loop.
    EXPECT_EQ(Feed(loop, {MakeEvent(TEvent::kIdle), MakeEvent(TEvent::kQuit), MakeEvent(TEvent::kIdle)}), 1);
    EXPECT_EQ(delivered, (std::vector<int32_t>{TEvent::kIdle}));
}

TEST_F(MainLoopTest, CloseRequestRunsQuitVerifyThenGoesOnLikeAnyEvent) {
    tMainLoop loop = MakeLoop();
    // The close request at index 0 only runs the script and is then delivered; it takes the quit
    // at index 2 to end the loop.
    EXPECT_EQ(Feed(loop, {MakeEvent(TEvent::kCloseRequest), MakeEvent(TEvent::kIdle), MakeEvent(TEvent::kQuit)}), 2);
    EXPECT_EQ(scripts, (std::vector<std::string>{"scripts/quitverify.lua"}));
    EXPECT_EQ(delivered, (std::vector<int32_t>{TEvent::kCloseRequest, TEvent::kIdle}));
}

TEST_F(MainLoopTest, WhileInactiveMouseMovesAreDroppedButClicksAndKeysArrive) {
    tMainLoop loop = MakeLoop();
    // The code of kActivate carries the state: 0 makes the loop inactive, 1 active again. Of the
    // two mouse moves only the one after reactivation is delivered.
    Feed(loop, {MakeEvent(TEvent::kActivate, 0), MakeEvent(TEvent::kMouseMove), MakeEvent(TEvent::kMouseDown),
                MakeEvent(TEvent::kKeyDown), MakeEvent(TEvent::kActivate, 1), MakeEvent(TEvent::kMouseMove)});
    EXPECT_TRUE(loop.IsActive());
    EXPECT_EQ(delivered, (std::vector<int32_t>{TEvent::kActivate, TEvent::kMouseDown, TEvent::kKeyDown,
                                               TEvent::kActivate, TEvent::kMouseMove}));
}

TEST_F(MainLoopTest, FullScreenToggleWithoutSettingsIsStillDelivered) {
    tMainLoop loop = MakeLoop();
    // -1 means that no event ended the loop.
    EXPECT_EQ(Feed(loop, {MakeEvent(TEvent::kFullscreenToggle)}), -1);
    EXPECT_EQ(delivered, (std::vector<int32_t>{TEvent::kFullscreenToggle}));
}

TEST_F(MainLoopTest, MouseButtonRecordLagsOneTurn) {
    tMainLoop loop = MakeLoop();
    TEvent down = MakeEvent(TEvent::kMouseDown), up = MakeEvent(TEvent::kMouseUp), idle = MakeEvent(TEvent::kIdle);
    loop.BeginTurn();
    loop.HandleEvent(&down);
    // Handling the press does not change g_MouseDown yet; the next BeginTurn brings it up to date.
    EXPECT_FALSE(g_MouseDown);
    loop.BeginTurn();
    EXPECT_TRUE(g_MouseDown);
    loop.HandleEvent(&idle);
    loop.BeginTurn();
    // An idle event between press and release leaves the record as it was, so a held button stays
    // down over several turns.
    EXPECT_TRUE(g_MouseDown);
    loop.HandleEvent(&up);
    // Still down after the release has been handled, until the following turn begins.
    EXPECT_TRUE(IsMouseDown());
    loop.BeginTurn();
    EXPECT_FALSE(IsMouseDown());
}

TEST_F(MainLoopTest, DemoFramesEndTheLoopWithThatIdleEvent) {
    tMainLoop loop = MakeLoop();
    loop.SetDemoFrames(3);
    std::vector<TEvent> events = {MakeEvent(TEvent::kIdle), MakeEvent(TEvent::kMouseMove), MakeEvent(TEvent::kIdle),
                                  MakeEvent(TEvent::kIdle), MakeEvent(TEvent::kIdle)};
    // Only idle events count as frames: those at indices 0, 2 and 3 make three, and the mouse move
    // at 1 does not count. The last one is still delivered, unlike a quit, hence four deliveries.
    EXPECT_EQ(Feed(loop, events), 3);
    EXPECT_EQ(delivered.size(), 4u);
}

TEST(DemoFramesTest, ReadsOnlyAWholeNonNegativeNumber) {
    // 0 is a valid count and differs from -1, which stands for no usable number: empty text,
    // trailing characters, a negative value or one too large for the result.
    struct Case {
        char const* value;
        int expected;
    } const cases[] = {{"5", 5}, {"0", 0}, {"", -1}, {"abc", -1}, {"12x", -1}, {"-3", -1}, {"99999999999999999999", -1}};
    for (Case const& c : cases) {
        setenv("TINDERLOFT_DEMO_FRAMES", c.value, 1);
        EXPECT_EQ(DemoFramesFromEnvironment(), c.expected) << '"' << c.value << '"';
    }
    unsetenv("TINDERLOFT_DEMO_FRAMES");
    EXPECT_EQ(DemoFramesFromEnvironment(), -1);
}

// Kept outside the fixture because the observer is a plain function and cannot capture a test
// object.
std::vector<std::string> gRelayed;
void RecordMetric(str const& key, str const& value) {
    gRelayed.push_back(std::string(key.c_str()) + "=" + value.c_str());
}

class MainGlobalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TPlatform::ClearConfig();
        L = luaL_newstate();
        RegisterMainLuaGlobals(L);
    }
    void TearDown() override {
        lua_close(L);
        TPlatform::ClearConfig();
    }
    // Runs a chunk and leaves the stack empty for the next one. If the chunk fails, the error
    // message on the stack would read as true, so the check on luaL_dostring is what reports it.
    bool BoolOf(char const* code) {
        EXPECT_EQ(luaL_dostring(L, code), 0) << code;
        bool result = lua_toboolean(L, -1) != 0;
        lua_settop(L, 0);
        return result;
    }
    lua_State* L = nullptr;
};

TEST_F(MainGlobalsTest, VoiceIsEnabledUnlessTheConfigurationSaysOtherwise) {
    // SetUp cleared the configuration, so this reads the default with no voiceoveractive key set.
    EXPECT_TRUE(BoolOf("return IsVoiceEnabled()"));
    TPlatform::SetConfig(str("voiceoveractive"), str("0"));
    EXPECT_FALSE(BoolOf("return IsVoiceEnabled()"));
}

TEST_F(MainGlobalsTest, PauseGlobalsDriveTheGameClockAndTheGameIsNotRunning) {
    EXPECT_TRUE(BoolOf("EnterPause(false) return IsPaused()"));
    // Relies on the pause that the line above left in force, and ends it again for the tests that
    // follow.
    EXPECT_FALSE(BoolOf("ExitPause() return IsPaused()"));
    EXPECT_FALSE(BoolOf("return IsGameRunning()"));
}

TEST_F(MainGlobalsTest, SetStatusRelaysAndGlobalFlashWithoutPathIsHarmless) {
    gRelayed.clear();
    MET_SetObserver(&RecordMetric);
    EXPECT_EQ(luaL_dostring(L, "zrSetStatus('menu') GlobalFlash()"), 0);
    // Without this, metrics sent by later tests would still be added to gRelayed.
    MET_SetObserver(nullptr);
    EXPECT_FALSE(gRelayed.empty());
    EXPECT_FALSE(g_FlashMinder.IsActive());
}

// Every game Lua state gets the same environment; each keeps working when another closes.
TEST(LuaEnvironmentTest, EveryStateSeesTheClassesEnumsAndGameObjects) {
    zrLua first, second;
    for (zrLua* L : {&first, &second}) {
        L->open();
        L->openlibs();
        PrepareLuaEnvironment(*L);
    }
    // Color8888 takes channels from 0 to 255 and stores them as fractions: 255 gives 1 and 127.5
    // gives 0.5.
    char const* const checks =
        "assert(type(Factory) == 'function' and Factory('tGamestate').this ~= nil)\n"
        "assert(DIR.NE == 2 and RESUME.ON_BGABORT == 21 and DEPTH.DEPTH_BY_POLY == -5)\n"
        "assert(kHAlignCenter == 1 and kVAlignBottom == 8)\n"
        "assert(sfx.this ~= nil and type(sfx.KillAll) == 'function')\n"
        "assert(game.this ~= nil and IsHUDEnabled() and not IsCheatMode())\n"
        "assert(Color8888(255, 0, 0, 127.5).r == 1 and Color8888(0, 0, 0, 127.5).a == 0.5)\n"
        "assert(not FileExists('no/such/file'))\n";
    for (zrLua* L : {&first, &second})
        EXPECT_EQ(luaL_dostring(L->state(), checks), 0) << lua_tostring(L->state(), -1);
    // The value is set through one state and read through the other after the first has closed, so
    // it has to live outside both, in the shared game state.
    ASSERT_EQ(luaL_dostring(first.state(), "game:Set('coins', 4)"), 0);
    first.close();
    EXPECT_EQ(luaL_dostring(second.state(), "assert(game:Get('coins') == 4)"), 0) << lua_tostring(second.state(), -1);
    // The coins would otherwise still be there for later tests.
    gGamestate.clear();
}

class HeadlessMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        mHome.emplace("gamemain_");
        ASSERT_TRUE(mHome->made());
        mOldCwd = std::filesystem::current_path();
        // The new home is the working folder, so relative paths to scripts and assets find nothing
        // there.
        std::filesystem::current_path(mHome->path());
        TPlatform::ClearConfig();
    }
    void TearDown() override {
        unsetenv("TINDERLOFT_DEMO_FRAMES");
        TPlatform::ClearConfig();
        // Leaves the temporary home before the reset below gives it up.
        std::filesystem::current_path(mOldCwd);
        mHome.reset();
    }
    std::optional<PrivateHome> mHome;
    std::filesystem::path mOldCwd;
};

// No data tree at all: the missing scripts are logged and the loop ends after the demo frames.
TEST_F(HeadlessMainTest, MainRunsAndEndsAfterTheDemoFrames) {
    // Must be set before Main runs; without a frame limit the loop would wait for a quit that
    // nobody sends.
    setenv("TINDERLOFT_DEMO_FRAMES", "3", 1);
    TinderloftInit();
    char program[] = "test_gamemain";
    char* argv[] = {program, nullptr};
    QuillmarkExec(1, argv, Main, false);
    // Main has to have taken down its settings object by the time it returns.
    EXPECT_EQ(TSettings::GetInstance(), nullptr);
}

}  // namespace
