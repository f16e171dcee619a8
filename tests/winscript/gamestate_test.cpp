// The game-state store: counters, missing keys, the mute switch and its Lua globals.
#include "winscriptfixture.h"

#include "engine/gamestate.h"
#include "sound/soundmanager.h"

namespace {

class GameStateTest : public WinScriptTest {
protected:
    // The store is created after the fixture is up, and TearDown keeps the reverse order by
    // deleting it before the fixture goes down.
    void SetUp() override {
        WinScriptTest::SetUp();
        state = new TGameState();
    }
    void TearDown() override {
        delete state;
        WinScriptTest::TearDown();
    }
    TGameState* state = nullptr;
};

}  // namespace

TEST_F(GameStateTest, CountersCountUpFromZeroAndMissingKeysReadEmpty) {
    // A leading ++ makes the key a counter: the value passed is ignored, a missing key counts as
    // 0, and the result is stored as text without the prefix.
    state->SetState("++n", "x");
    EXPECT_EQ(state->GetState("n"), "1");
    state->SetState("++n", "ignored");
    EXPECT_EQ(state->GetState("n"), "2");
    EXPECT_EQ(state->GetState("unknown"), "");
    state->SetState("count", 5);
    EXPECT_EQ(state->GetState("count"), "5");
    EXPECT_EQ(TGameState::GetInstance(), state);
}

TEST_F(GameStateTest, MutingSavesTheVolumeOnceAndUnmutingRestoresIt) {
    TSoundManager sound;
    // The store isn't handed this manager, yet muting acts on it. 0.8 is the volume to be saved
    // and restored.
    sound.SetVolume(0.8f);
    state->SetState("mute", 1);
    EXPECT_FLOAT_EQ(sound.GetVolume(-1), 0.0f);
    EXPECT_TRUE(state->QueryMuteGame());
    state->SetState("mute", 1);  // already muted: the saved 0.8 is kept
    state->SetState("mute", 0);
    EXPECT_FLOAT_EQ(sound.GetVolume(-1), 0.8f);
    // Text works as well as numbers, and 2 mutes just as 1 does.
    state->SetState("mute", "2");
    EXPECT_TRUE(state->QueryMuteGame());
    state->SetState("mute", "0");
    EXPECT_FALSE(state->QueryMuteGame());
}

TEST_F(GameStateTest, LuaReadsTheStoreAndTheFreeSetterNeedsAPlatform) {
    state->SetState("door", "open");
    state->SetState("mute", "1");
    Lua("door = GetState( 'door' ) muted = QueryMuteGame() restart = QueryRestartMode()"
        " jump = QueryJumpToMenu() SetState( 'flag', true )");
    EXPECT_EQ(Global("door"), "open");
    EXPECT_EQ(Global("muted"), "true");
    EXPECT_EQ(Global("restart"), "false");
    EXPECT_EQ(Global("jump"), "false");
    // No platform exists here, as after its teardown: the free setter changes nothing.
    EXPECT_EQ(state->GetState("flag"), "");
    // The free function, not the method on state used above.
    SetState("other", "1");
    EXPECT_EQ(state->GetState("other"), "");
}

TEST_F(GameStateTest, TheGlobalsOutliveTheStoreSafely) {
    delete state;
    // Cleared so that the delete in TearDown acts on null and does nothing.
    state = nullptr;
    EXPECT_EQ(TGameState::GetInstance(), nullptr);
    Lua("gone = GetState( 'door' ) mutedAfter = QueryMuteGame()");
    // With no store the global still gives an empty string, not nil.
    EXPECT_EQ(Global("gone"), "");
    EXPECT_EQ(Global("mutedAfter"), "false");
}
