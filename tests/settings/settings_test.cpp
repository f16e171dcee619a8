// Players, volumes, the movie volume file, speeds, game modes and the script globals.
#include "settingsfixture.h"

#include <functional>

#include "lua/luacompat.h"
#include "online/qmhiscores.h"
#include "files/stringtable.h"

// Changes players and preferences and checks what follows from it: the sound manager's group
// volumes, the movie volume file, the mute state, speeds, game modes and script globals.
// Preferences are addressed by player index, with -1 for the values that belong to no player. Make
// creates the settings over the same folders, so a second call within a test acts as the next run
// of the game and finds the saved players. Levels are stored as 0 to 1000 and reach the sound
// manager as 0 to 1.
TEST_F(SettingsTest, AFreshPlayerPlaysAt750EverywhereAndTheMoviesGet42) {
    TSettings* settings = Make();
    settings->CreateNewUser("Ann");
    EXPECT_EQ(settings->GetCurrentUser(), 0);
    EXPECT_EQ(settings->GetCurrentUserName(), "Ann");
    // The level 750 of 1000 gives 0.75. The movies get its cube in percent: 0.75 * 0.75 * 0.75 is
    // about 0.4219, hence 42.
    for (int group : {0, 1000, 1001, 1002, 1003}) EXPECT_FLOAT_EQ(Volume(group), 0.75f) << group;
    EXPECT_EQ(FlashFile(), FlashText(42, 42, 42));
    TStringTable strings;
    // Reading the file back as a string table shows that its bare rows are enough for the game's
    // own reader.
    ASSERT_TRUE(strings.MergeStringTable("common:flashvolume.xml"));
    EXPECT_EQ(strings.GetString("FLASH_voxvolume"), "42");
}

TEST_F(SettingsTest, MutingSilencesEverythingButKeepsTheLevels) {
    TSettings* settings = Make();
    settings->CreateNewUser("Ann");
    settings->ToggleSoundMute();
    // Muting takes group -1 to 0 and leaves the stored level at 750, which is why the second
    // toggle can bring back the same 42s.
    EXPECT_FLOAT_EQ(Volume(-1), 0.0f);
    EXPECT_TRUE(state->QueryMuteGame());
    EXPECT_EQ(FlashFile(), FlashText(0, 0, 0));
    EXPECT_EQ(settings->GetPrefs()->GetInt("soundlevel", 0, 0), 750);
    settings->ToggleSoundMute();
    EXPECT_FLOAT_EQ(Volume(-1), 1.0f);
    EXPECT_EQ(FlashFile(), FlashText(42, 42, 42));
}

TEST_F(SettingsTest, MovieVolumesFollowTheCubeOfEachLevel) {
    TSettings* settings = Make();
    settings->CreateNewUser("Ann");
    // 1000 gives 1 and so 100, and 0 stays 0. 5000 is limited to 1 before it is cubed; without the
    // limit the file would get 12500.
    settings->GetPrefs()->SetInt("musiclevel", 1000, 0, false);
    settings->GetPrefs()->SetInt("soundlevel", 0, 0, false);
    settings->GetPrefs()->SetInt("voxlevel", 5000, 0, false);  // a damaged profile
    // The levels were written to the preferences directly, so this call carries them to the sound
    // manager and the movie file.
    settings->SetSoundForCurrentUser();
    EXPECT_EQ(FlashFile(), FlashText(100, 0, 100));
    EXPECT_FLOAT_EQ(Volume(1002), 1.0f);
}

// The file is written only when it does not hold the volumes already: one that was changed on
// the disk (here the same length, other figures) gets them back.
TEST_F(SettingsTest, AMovieVolumeFileHoldingOtherFiguresIsWrittenAgain) {
    TSettings* settings = Make();
    settings->CreateNewUser("Ann");
    std::string other = FlashText(24, 24, 24);
    // The stream is a temporary, closed at the end of this statement, so the other figures are on
    // the disk before the settings look at the file.
    std::ofstream(mRoot + "/user/common/flashvolume.xml", std::ios::binary) << other;
    settings->SetSoundForCurrentUser();
    EXPECT_EQ(FlashFile(), FlashText(42, 42, 42));
}

TEST_F(SettingsTest, DeletingAPlayerSelectsTheOneBeforeOrTheLastOrNone) {
    struct Case {
        // The newest player is current when the deletion comes. Selected is the index before the
        // deleted one, the last remaining player when index 0 goes (3 players, 0 deleted: 1), and
        // -1 when nobody is left.
        int players, deleted, selected;
    } const cases[] = {{3, 0, 1}, {3, 2, 1}, {3, 1, 0}, {1, 0, -1}};
    for (Case const& c : cases) {
        // The players of the previous case were saved and come back here, so the list is emptied
        // before the new ones are made.
        TSettings* settings = Make();
        while (settings->GetNumUsers() > 0) settings->DeleteUser(0);
        for (int i = 0; i < c.players; ++i) settings->CreateNewUser(str::getFormatted("p%d", i));
        settings->DeleteUser(c.deleted);
        EXPECT_EQ(settings->GetNumUsers(), c.players - 1);
        EXPECT_EQ(settings->GetCurrentUser(), c.selected) << c.players << " " << c.deleted;
        EXPECT_FALSE(settings->IsNameInUse(str::getFormatted("p%d", c.deleted)));
    }
}

TEST_F(SettingsTest, ANewPlayerCopiesTheCurrentOrGlobalSoundSettings) {
    TSettings* settings = Make();
    TPrefs* prefs = settings->GetPrefs();
    // With no player yet, a new one copies the values under -1: 500 and the mute. The music level
    // was not set there and falls back to 750.
    prefs->SetInt("soundlevel", 500, -1, false);
    prefs->SetInt("soundoff", 1, -1, false);
    settings->CreateNewUser("Ann");
    EXPECT_EQ(settings->GetCurrentUser(), 0);
    EXPECT_EQ(prefs->GetInt("soundlevel", 0, 0), 500);
    EXPECT_EQ(prefs->GetInt("musiclevel", 0, 0), 750);
    EXPECT_EQ(prefs->GetInt("soundoff", 0, 0), 1);
    EXPECT_TRUE(state->QueryMuteGame());
    // Ann is current by now, so Bob's copy comes from her and not from the global values.
    prefs->SetInt("voxlevel", 100, 0, false);
    settings->CreateNewUser("Bob");
    EXPECT_EQ(settings->GetCurrentUser(), 1);
    EXPECT_EQ(prefs->GetInt("voxlevel", 0, 1), 100);
    EXPECT_TRUE(settings->IsNameInUse("Bob"));
    // Names are compared with case, so "bob" is still free.
    EXPECT_FALSE(settings->IsNameInUse("bob"));
}

TEST_F(SettingsTest, SelectingNoPlayerOrAMissingOneChangesNoVolumes) {
    TSettings* settings = Make();
    settings->CreateNewUser("Ann");
    // A marker set behind the settings' back: applying a player's levels again would turn it into
    // 0.75.
    sound->SetTypeVolume(1000, 0.3f);
    settings->SetCurrentUser(-1);
    EXPECT_EQ(settings->GetCurrentUser(), -1);
    EXPECT_FLOAT_EQ(Volume(1000), 0.3f);
    // -1 is a valid choice meaning no player, but 1 (past the only player) and -2 are refused and
    // leave the selection alone.
    settings->SetCurrentUser(1);
    settings->SetCurrentUser(-2);
    EXPECT_EQ(settings->GetCurrentUser(), -1);
}

TEST_F(SettingsTest, TheSavedPlayerIsSelectedAgainInTheNextRun) {
    TSettings* settings = Make();
    settings->CreateNewUser("Ann");
    settings->CreateNewUser("Bob");
    settings->SetCurrentUser(0);
    settings->ChangeCurrentUserName("Anna");
    settings = Make();
    EXPECT_EQ(settings->GetNumUsers(), 2);
    EXPECT_EQ(settings->GetCurrentUser(), 0);
    EXPECT_EQ(settings->GetCurrentUserName(), "Anna");
    EXPECT_EQ(settings->GetUserName(1), "Bob");

    // A preferences file that came back with fewer players than the saved index counted: the
    // last player kept is selected, and saved.
    settings->GetPrefs()->SetInt("curuser", 5, -1, true);
    // Index 5 with two players is brought down to 1, the last one.
    settings = Make();
    EXPECT_EQ(settings->GetCurrentUser(), 1);
    EXPECT_EQ(Make()->GetCurrentUser(), 1);
}

TEST_F(SettingsTest, BackgroundVoiceFactorRepeatsOnlyWhenAskedAgain) {
    TSettings* settings = Make();
    settings->CreateNewUser("Ann");
    AdjustBGVoxVolume(0.5f);
    // The factor multiplies the player's level: 0.5 * 0.75 is 0.375.
    EXPECT_FLOAT_EQ(Volume(1003), 0.375f);
    // Another marker. Asking for the factor already in force does nothing, so 0.9 survives, while
    // -1 applies the last factor once more and gives 0.375 again.
    sound->SetTypeVolume(1003, 0.9f);
    AdjustBGVoxVolume(0.5f);
    EXPECT_FLOAT_EQ(Volume(1003), 0.9f);
    AdjustBGVoxVolume(-1);
    EXPECT_FLOAT_EQ(Volume(1003), 0.375f);
    AdjustMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(Volume(1001), 0.15f);
    // The factor is remembered between calls, as -1 showed, so it goes back to 1 before the test
    // ends.
    AdjustBGVoxVolume(1.0f);
}

TEST_F(SettingsTest, SpeedsAndGameModes) {
    TSettings* settings = Make();
    settings->CreateNewUser("Ann");
    // The walk speed runs from 1 to 3 as 1 + 2 * level / 1000: 0 gives 1, 500 gives 2, 1000 gives
    // 3. The talk speed is plain level / 1000.
    EXPECT_FLOAT_EQ(settings->GetRangedWalkSpeed(), 1.0f);
    settings->GetPrefs()->SetInt("walkspeed", 500, 0, false);
    settings->GetPrefs()->SetInt("talkspeed", 250, 0, false);
    EXPECT_FLOAT_EQ(settings->GetRangedWalkSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(settings->GetTalkSpeed(), 0.25f);
    settings->SetCurrentGameMode(3);
    // The modes are 0 to 6. 7 and -1 are refused and the mode stays 3.
    settings->SetCurrentGameMode(7);
    settings->SetCurrentGameMode(-1);
    EXPECT_EQ(settings->GetCurrentGameMode(), 3);
    EXPECT_EQ(settings->GetQMGameModeName(6), "ginnet-row_doughballrolling");
    EXPECT_EQ(settings->GetQMGameModeName(7), "");
}

// The walkers read the walk speed every step; each way the store can change it shows in the very
// next read, one after another from Bob (3) with Ann (2) beside him.
TEST_F(SettingsTest, TheWalkSpeedFollowsEveryChangeAtOnce) {
    TSettings* settings = Make();
    TPrefs* prefs = settings->GetPrefs();
    settings->CreateNewUser("Ann");
    settings->CreateNewUser("Bob");
    // Both speeds are saved to the file, which the step that reads it again depends on: Ann's
    // unsaved 0 is lost there and her 500 returns.
    prefs->SetInt("walkspeed", 500, 0, true);
    prefs->SetInt("walkspeed", 1000, 1, true);
    EXPECT_FLOAT_EQ(settings->GetRangedWalkSpeed(), 3.0f);
    // Each step starts from the state the one before left, so their order can't be changed. Cy
    // walks at 1 although Ann at 2 was current, so a new player does not copy the walk speed.
    // Deleting Cy, player 2, selects the one before him, Bob at 3.
    struct Step {
        char const* what;
        std::function<void()> change;
        float speed;
    } const steps[] = {
        {"a switch to Ann", [&] { settings->SetCurrentUser(0); }, 2.0f},
        {"Ann's speed set, not saved", [&] { prefs->SetInt("walkspeed", 0, 0, false); }, 1.0f},
        {"the file read again", [&] { prefs->LoadPrefs(); }, 2.0f},
        {"a new player", [&] { settings->CreateNewUser("Cy"); }, 1.0f},
        {"the new player deleted", [&] { settings->DeleteUser(2); }, 3.0f},
        {"a switch to Ann again", [&] { settings->SetCurrentUser(0); }, 2.0f},
        {"Ann deleted in the store: Bob is player 0", [&] { prefs->DeleteUser(0); }, 3.0f},
        {"no player", [&] { settings->SetCurrentUser(-1); }, 1.0f},
    };
    for (Step const& step : steps) {
        step.change();
        // The read comes straight after the change, with no call in between that could refresh a
        // remembered speed. Deleting Ann in the store leaves the index at 0 but puts Bob behind
        // it, so a value remembered by index alone would still say 2.
        EXPECT_FLOAT_EQ(settings->GetRangedWalkSpeed(), step.speed) << step.what;
    }
}

TEST_F(SettingsTest, WithoutAPlatformTheDisplayCannotToggle) {
    TSettings* settings = Make();
    EXPECT_FALSE(settings->ToggleFullScreen());
    // The default 7 comes back, so the failed toggle stored no fullscreen value at all.
    EXPECT_EQ(settings->GetPrefs()->GetInt("fullscreen", 7, -1), 7);
}

TEST_F(SettingsTest, ScriptGlobalsReachTheInstance) {
    TSettings* settings = Make();
    lua_State* L = luaL_newstate();
    settings->RegisterLuaGlobals(L);
    // Creating Bob selects him, so SetCurrentUser(0) has a visible effect, checked below. Start
    // mode 9 is refused and returns false.
    ASSERT_EQ(luaL_dostring(L, "CreateNewUser('Ann') CreateNewUser('Bob') SetCurrentUser(0)"
                               " n = GetNumUsers() used = IsNameInUse('Bob') mode = GetQMGameModeName(1)"
                               " started = SetStartMode(9) MET_Count('HintsClicked')"),
              0);
    lua_getglobal(L, "n");
    EXPECT_EQ(lua_tonumber(L, -1), 2);
    lua_getglobal(L, "used");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_getglobal(L, "mode");
    EXPECT_STREQ(lua_tostring(L, -1), "ginnet-row_beadmachine");
    lua_getglobal(L, "started");
    EXPECT_FALSE(lua_toboolean(L, -1));
    EXPECT_EQ(settings->GetCurrentUser(), 0);
    EXPECT_EQ(state->GetState("HintsClicked"), "1");
    // After the settings are gone the globals do nothing and give defaults.
    TSettings::DeleteSettings();
    // The Lua state outlives the settings here, so the registered functions must cope with a
    // missing instance: 0 players, an empty name and no new player.
    ASSERT_EQ(luaL_dostring(L, "n = GetNumUsers() name = GetMedalName(0) CreateNewUser('Cy')"), 0);
    lua_getglobal(L, "n");
    EXPECT_EQ(lua_tonumber(L, -1), 0);
    lua_getglobal(L, "name");
    EXPECT_STREQ(lua_tostring(L, -1), "");
    lua_close(L);
}
