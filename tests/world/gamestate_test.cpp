// The game state's variables, scenes and held item, its saved game in a real preference
// store file, and its script methods on "game".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "files/encryptionkey.h"
#include "files/file.h"
#include "lua/luacompat.h"
#include "engine/platform.h"
#include "files/prefs.h"
#include "world/tgamestate.h"
#include "userstorefixture.h"

namespace {

// Exercises the game state's variables, scenes, bag in use and saved form, first from C++ and then
// from Lua. The save tests write with one game state and load into another, so what is read back
// can only have come through the store. The script tests extend the same fixture with a Lua state
// in which mGame is reachable as "game".
class GamestateTest : public UserStoreTest {
protected:
    void SetUp() override {
        UserStoreTest::SetUp();
        // These globals outlive a test and loading a game changes them, so each test starts from
        // the same values.
        g_DiaryEnabled = true;
        g_HUDEnabled = true;
        g_DefaultInventoryWindowText = str();
    }
};

TEST_F(GamestateTest, MissingVariablesReadAsZeroAndEmpty) {
    tGamestate game;
    EXPECT_EQ(game.Get("nothing"), 0);
    EXPECT_EQ(game.GetString("nothing"), "");
    game.SetString("door", "open");
    // Null removes the variable instead of storing an empty text, which is why the count falls
    // back to 0.
    game.SetString("door", nullptr);
    EXPECT_EQ(game.GetString("door"), "");
    EXPECT_EQ(game.NumStrings(), 0);
}

TEST_F(GamestateTest, ScenesPushOnlyWhenAsked) {
    tGamestate game;
    game.SetScene("hall", true);
    game.SetScene("attic", true);
    EXPECT_EQ(game.GetLastScene(), "hall");
    // Without a push only the current scene changes: "attic" is replaced by "cellar" and "hall"
    // stays the last scene.
    game.SetScene("cellar", false);
    EXPECT_EQ(game.GetCurrentScene(), "cellar");
    EXPECT_EQ(game.GetLastScene(), "hall");
    game.SetReturnFromScene("hall");
    // The return scene is kept in ordinary variables, a flag among the numbers and a name among
    // the strings, so it can be read like any other.
    EXPECT_EQ(game.Get("canreturnfromscene"), 1);
    EXPECT_EQ(game.GetString("returnfromscene"), "hall");
}

TEST_F(GamestateTest, ClearEmptiesVariablesButKeepsScenes) {
    tGamestate game;
    game.SetScene("hall", false);
    game.Set("a", 1);
    game.SetString("b", "x");
    game.clear();
    EXPECT_EQ(game.NumValues(), 0);
    EXPECT_EQ(game.NumStrings(), 0);
    EXPECT_EQ(game.GetCurrentScene(), "hall");
    EXPECT_EQ(game.GetInvUsageBag(), BAG_NONE);
}

TEST_F(GamestateTest, UsingABagTwicePutsItAway) {
    tGamestate game;
    game.UseInventory(BAG_INV, 0);
    EXPECT_EQ(game.GetInvUsageBag(), BAG_INV);
    // The bag alone decides: index 3 instead of 0 still counts as using the same bag again and
    // puts it away.
    game.UseInventory(BAG_INV, 3);
    EXPECT_EQ(game.GetInvUsageBag(), BAG_NONE);
    EXPECT_EQ(game.GetInvUsage(), "");
}

TEST_F(GamestateTest, ASavedGameComesBackFromTheFile) {
    {
        // The store lives only in this block, so the later Reopen has to get the values from the
        // file.
        auto prefs = Reopen();
        tGamestate game;
        game.Set("coins", 12);
        game.Set("apples", -3);
        game.SetString("door", "open");
        game.SetString("note", "");
        game.SetScene("hall", false);
        game.SetScene("attic", true);
        // Only the diary is switched off; the HUD stays on, so a load that mixed up the two flags
        // would show.
        g_DiaryEnabled = false;
        g_DefaultInventoryWindowText = "Pick something";
        ASSERT_TRUE(game.SaveGame(prefs.get(), 0, 2));
    }
    // The globals are set back to values other than the saved ones, so only the load can explain
    // the later results.
    g_DiaryEnabled = true;
    g_DefaultInventoryWindowText = str();
    auto prefs = Reopen();
    tGamestate game;
    // Loading replaces the variables rather than adding to them, so this one must be gone.
    game.Set("stale", 1);
    ASSERT_TRUE(game.LoadGame(prefs.get(), 0, 2));
    EXPECT_EQ(game.NumValues(), 2);
    EXPECT_EQ(game.Get("coins"), 12);
    EXPECT_EQ(game.Get("apples"), -3);
    EXPECT_EQ(game.Get("stale"), 0);
    // The empty "note" still counts, unlike a string set to null.
    EXPECT_EQ(game.NumStrings(), 2);
    EXPECT_EQ(game.GetString("door"), "open");
    EXPECT_EQ(game.GetCurrentScene(), "attic");
    EXPECT_EQ(game.GetLastScene(), "hall");
    EXPECT_FALSE(g_DiaryEnabled);
    EXPECT_TRUE(g_HUDEnabled);
    EXPECT_EQ(g_DefaultInventoryWindowText, "Pick something");
    EXPECT_TRUE(game.IsSavedGamePresent(prefs.get(), 0, 2));
    // The last argument selects separate saves: 2 was written, so 1 must report none.
    EXPECT_FALSE(game.IsSavedGamePresent(prefs.get(), 0, 1));
    // "coins" was set first, yet "apples" takes index 0.
    EXPECT_EQ(prefs->GetStr("V:S0:I0:key", str(), 2), "apples");  // name order
}

TEST_F(GamestateTest, AShorterSaveEndsTheListAndLeavesOldEntriesUnread) {
    auto prefs = Reopen();
    tGamestate game;
    // The first save fills I0 to I2 and the second has one variable for I0. The load must stop at
    // I1 even though "c" is still stored at I2.
    for (char const* name : {"a", "b", "c"}) game.Set(name, 1);
    game.SaveGame(prefs.get(), 0, 0);
    game.clear();
    game.Set("z", 5);
    game.SaveGame(prefs.get(), 0, 0);
    tGamestate loaded;
    ASSERT_TRUE(loaded.LoadGame(prefs.get(), 0, 0));
    EXPECT_EQ(loaded.NumValues(), 1);
    EXPECT_EQ(loaded.Get("z"), 5);
    EXPECT_EQ(prefs->GetStr("V:S0:I2:key", str(), 0), "c");
}

TEST_F(GamestateTest, AnEmptyNamedVariableDoesNotHideTheOthers) {
    auto prefs = Reopen();
    tGamestate game;
    // The empty name sorts before the others and would take the first index. The loaded count of 1
    // shows that it is not carried over while "coins" is.
    game.Set("", 7);
    game.Set("coins", 3);
    game.SetString("", "x");
    game.SetString("door", "open");
    game.SaveGame(prefs.get(), 0, 0);
    tGamestate loaded;
    loaded.LoadGame(prefs.get(), 0, 0);
    EXPECT_EQ(loaded.Get("coins"), 3);
    EXPECT_EQ(loaded.GetString("door"), "open");
    EXPECT_EQ(loaded.NumValues(), 1);
}

TEST_F(GamestateTest, AGameNeverSavedLoadsEmptyWithDiaryAndHudOn) {
    auto prefs = Reopen();
    // Both start switched off, so finding them on afterwards shows that the load applies its
    // defaults.
    g_DiaryEnabled = false;
    g_HUDEnabled = false;
    tGamestate game;
    game.SetScene("hall", false);
    // LoadGame answers true even when nothing was saved; IsSavedGamePresent is the call that tells
    // the difference. The scene set before is emptied too.
    EXPECT_TRUE(game.LoadGame(prefs.get(), 0, -1));
    EXPECT_EQ(game.GetCurrentScene(), "");
    EXPECT_EQ(game.NumValues(), 0);
    EXPECT_TRUE(g_DiaryEnabled);
    EXPECT_TRUE(g_HUDEnabled);
    EXPECT_FALSE(game.IsSavedGamePresent(prefs.get(), 0, -1));
}

TEST_F(GamestateTest, ADamagedSaveFileLoadsAsAnEmptyGame) {
    {
        auto prefs = Reopen();
        tGamestate game;
        game.Set("coins", 12);
        game.SetScene("hall", false);
        game.SaveGame(prefs.get(), 0, 0);
    }
    // The block above has closed the store, and the truncation leaves none of its old contents.
    std::ofstream(PrefsPath(), std::ios::binary | std::ios::trunc) << "not a store at all";
    auto prefs = Reopen();
    tGamestate game;
    EXPECT_TRUE(game.LoadGame(prefs.get(), 0, 0));
    EXPECT_EQ(game.NumValues(), 0);
    EXPECT_EQ(game.GetCurrentScene(), "");
    EXPECT_FALSE(game.IsSavedGamePresent(prefs.get(), 0, 0));
}

TEST_F(GamestateTest, ADamagedValueReadsAsANumberNotACrash) {
    auto prefs = Reopen();
    // The entry is written by hand under the key names a save uses, with a text where a number
    // belongs.
    prefs->SetStr("V:S0:I0:key", "coins", 0, false);
    prefs->SetStr("V:S0:I0:value", "lots", 0, false);
    prefs->SetStr("DIARY", "", 0, false);
    tGamestate game;
    EXPECT_TRUE(game.LoadGame(prefs.get(), 0, 0));
    EXPECT_EQ(game.NumValues(), 1);
    // The expected number is whatever the store itself makes of "lots", so the test fixes no value
    // of its own.
    EXPECT_EQ(game.Get("coins"), prefs->GetInt("V:S0:I0:value", 0, 0));
}

TEST_F(GamestateTest, WithoutAStoreNothingIsSavedOrFound) {
    tGamestate game;
    game.Set("coins", 1);
    EXPECT_FALSE(game.SaveGame(nullptr, 0, 0));
    EXPECT_FALSE(game.IsSavedGamePresent(nullptr, 0, 0));
    EXPECT_FALSE(lf_IsSavedGamePresent());  // no settings object in this test
}

TEST_F(GamestateTest, TheKeyFormats) {
    EXPECT_EQ(GS_FormatSlot(0), "S0:");
    // The first number is the slot and the second the index in the list. The leading letter keeps
    // numbers, strings and bag items of one slot apart.
    EXPECT_EQ(GS_FormatValue(0, 4), "V:S0:I4:");
    EXPECT_EQ(GS_FormatString(1, 2), "S:S1:I2:");
    EXPECT_EQ(GS_FormatInventory(0, 3, "BAG_INV"), "I:S0:I3:B[BAG_INV]");
}

class GamestateScriptTest : public GamestateTest {
protected:
    void SetUp() override {
        GamestateTest::SetUp();
        L.open();
        L.openlibs();
        tClassInfo::AddAllClassInfoToLua(L);
        mGame.AddInstanceToLua(L);
    }
    void TearDown() override {
        // The game's Lua object goes before the state closes, and the base fixture is torn down
        // last, in reverse of SetUp.
        mGame.DumpLuaObj();
        L.close();
        GamestateTest::TearDown();
    }
    std::string Run(std::string const& code) {
        std::string error;
        // A failed assert in a script comes back as the error text, so comparing with "" checks
        // the whole script.
        if (luaL_loadbuffer(L.state(), code.data(), code.size(), "=test") || lua_pcall(L.state(), 0, 0, 0))
            error = lua_tostring(L.state(), -1);
        lua_settop(L.state(), 0);
        return error;
    }
    zrLua L;
    tGamestate mGame;
};

TEST_F(GamestateScriptTest, ScriptsReadAndWriteVariables) {
    // A nil from Lua acts like null in C++: the variable is removed and reads as ''.
    ASSERT_EQ(Run("game:Set('coins', 4)\n"
                  "assert(game:Get('coins') == 4)\n"
                  "assert(game:Get('none') == 0)\n"
                  "game:SetString('door', 'open')\n"
                  "assert(game:GetString('door') == 'open')\n"
                  "game:SetString('door', nil)\n"
                  "assert(game:GetString('door') == '')\n"
                  "game:SetReturnFromScene('hall')\n"
                  "assert(game:GetCurrentScene() == '' and game:GetLastScene() == '')\n"
                  "assert(game:GetInvUsage() == '' and game:GetInvUsage_CantUse() == '')\n"),
              "");
    // Reading from mGame shows that the script worked on this very object, not on a copy.
    EXPECT_EQ(mGame.Get("coins"), 4);
    EXPECT_EQ(mGame.GetString("returnfromscene"), "hall");
}

TEST_F(GamestateScriptTest, TheFactoryMakesAGameState) {
    ASSERT_EQ(Run("made = Factory('tGamestate')\nassert(made ~= nil)\nmade:Set('x', 1)\nassert(made:Get('x') == 1)"), "");
}

}  // namespace
