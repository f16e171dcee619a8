// The bag: items in key order, the strip's scroll state, the script methods and the bag's part
// of the saved game (through the game state, in a real preference store file).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lua/luacompat.h"
#include "gfx/cursormanager.h"
#include "scene/icon.h"
#include "settings/metrics.h"
#include "userstorefixture.h"
#include "world/inventory.h"
#include "world/tgamestate.h"

namespace {

// Checks a bag of items kept in key order, the view that scrolls over it, its part of a saved game
// and its script methods. Plain tests work on a bag of their own. Tests of the item in use go
// through a game state, because that is what knows which item is held. The save tests either write
// a game and load it into a fresh one, or put single keys into the store by hand to reach states
// that a normal save would not produce.
tInventoryEntry Item(char const* text) {
    tInventoryEntry entry;
    entry.text = text;
    return entry;
}

std::vector<std::string> Keys(tInventory const& bag) {
    std::vector<std::string> keys;
    for (int i = 0; i < bag.GetInventoryEntryCount(); ++i) keys.push_back(bag.GetInventoryKeyAbs(i).c_str());
    return keys;
}

// A bag holding the keys, shown icons set as the strip sets them.
void Fill(tInventory& bag, std::vector<char const*> const& keys, int shown) {
    // The number shown is set before the items are added, because every add may scroll the view
    // and the result depends on how many fit.
    bag.SetShown(shown, shown * 50);
    for (char const* key : keys) bag.AddInventory(key, Item(key), false);
}

int gPickUps = 0;
// The observer is a plain function with no object behind it, so the count is a global that the
// test resets itself.
void CountPickUps(str const& key, str const& value) {
    if (key == "begin-status" && value == "ItemPickUp") ++gPickUps;
}

TEST(InventoryTest, ItemsStayInKeyOrder) {
    struct Case {
        std::vector<char const*> added;
        std::vector<char const*> removed;
        std::vector<std::string> expected;
    };
    Case const cases[] = {
        {{"rope", "apple", "key"}, {}, {"apple", "key", "rope"}},
        {{"b", "a", "b"}, {}, {"a", "b"}},  // adding again replaces
        {{"b", "a", "c"}, {"a", "zzz"}, {"b", "c"}},  // an unknown key removes nothing
        {{"x"}, {"x"}, {}},
    };
    for (Case const& c : cases) {
        tInventory bag;
        Fill(bag, c.added, 3);
        for (char const* key : c.removed) bag.RemoveInventory(key);
        EXPECT_EQ(Keys(bag), c.expected);
        int count = bag.GetInventoryEntryCount();
        // One past the end and -1 both answer the empty key.
        EXPECT_EQ(bag.GetInventoryKeyAbs(count), "");
        EXPECT_EQ(bag.GetInventoryKeyAbs(-1), "");
        // Key and index must lead back to each other for every item.
        for (int i = 0; i < count; ++i) EXPECT_EQ(bag.GetInventoryIndex(bag.GetInventoryKeyAbs(i)), i);
    }
}

TEST(InventoryTest, UnknownKeysAnswerNothingAndChangeNothing) {
    tInventory bag;
    Fill(bag, {"apple"}, 3);
    EXPECT_FALSE(bag.CheckInventory("pear"));
    EXPECT_FALSE(bag.IsVisible("pear"));
    EXPECT_EQ(bag.GetInventoryEntry(str("pear")), nullptr);
    EXPECT_EQ(bag.GetInventoryIndex("pear"), -1);
    EXPECT_EQ(bag.GetInventoryCursorHot("pear"), tVector2<float>());
    // An unknown key's location is a fixed point, not the zero that its hot spot gives.
    EXPECT_EQ(bag.GetInventoryLocation("pear"), tVector2<float>(400, 600));
    // Changing an unknown item must not create it, so the count stays 1.
    bag.ShowInventory("pear", false);
    bag.SetInventoryOvertext("pear", "x");
    EXPECT_EQ(bag.GetInventoryEntryCount(), 1);
}

TEST(InventoryTest, ReplacingCountsThePickUpAgainAndKeepsTheNewEntry) {
    gPickUps = 0;
    MET_SetObserver(&CountPickUps);
    tInventory bag;
    // The last argument asks for the pick-up to be reported; Fill passes false. Both adds report,
    // giving 2, although only one entry remains.
    bag.AddInventory("apple", Item("old"), true);
    bag.AddInventory("apple", Item("new"), true);
    // The observer is global and would go on counting in later tests if it stayed set.
    MET_SetObserver(nullptr);
    EXPECT_EQ(gPickUps, 2);
    EXPECT_EQ(bag.GetInventoryEntry(str("apple"))->text, "new");
}

TEST(InventoryTest, HiddenItemsKeepTheirPlace) {
    tInventory bag;
    Fill(bag, {"a", "b", "c"}, 3);
    // Hiding changes only the visibility: "b" keeps index 1 and "c" does not move up.
    bag.ShowInventory("b", false);
    EXPECT_FALSE(bag.IsVisible("b"));
    EXPECT_TRUE(bag.IsVisible("a"));
    EXPECT_EQ(bag.GetInventoryIndex("b"), 1);
}

TEST(InventoryTest, RemovingTheItemInUsePutsItAway) {
    // The shared game state outlives the test, so it is cleared here and again at the end.
    gGamestate.clear();
    tInventory* bag = gGamestate.GetInventory(BAG_INV);
    Fill(*bag, {"a", "b"}, 3);
    gGamestate.UseInventory(BAG_INV, 1);
    ASSERT_EQ(gGamestate.GetInvUsage(), "b");
    // Removing "a" moves "b" from index 1 to 0, yet "b" stays held: the item in use is followed by
    // its key, not its position.
    bag->RemoveInventory("a");
    EXPECT_EQ(gGamestate.GetInvUsage(), "b");
    bag->RemoveInventory("b");
    EXPECT_EQ(gGamestate.GetInvUsage(), "");
    EXPECT_EQ(gGamestate.GetInvUsageBag(), BAG_NONE);
    gGamestate.clear();
}

TEST(InventoryTest, MoveInventoryClampsToTheItemsShown) {
    struct Case {
        int count, shown, first, delta, expected;
    };
    // The first shown index stays between 0 and count minus shown. With 7 items and 3 shown the
    // upper end is 4, so 0 + 5 gives 4 and 2 - 5 gives 0. With 2 items and 3 shown there is no
    // room to move at all.
    Case const cases[] = {
        {7, 3, 2, -5, 0}, {7, 3, 0, 5, 4}, {7, 3, 0, 1, 1}, {2, 3, 0, 1, 0}, {2, 3, 0, -1, 0}, {3, 3, 0, 1, 0},
    };
    char const* const keys[] = {"a", "b", "c", "d", "e", "f", "g"};
    for (Case const& c : cases) {
        tInventory bag;
        Fill(bag, std::vector<char const*>(keys, keys + c.count), c.shown);
        // Filling has already scrolled the view, so this step first brings it to the case's start.
        // Seven items added in order with 3 shown leave it at 4, and a start of 2 then needs a
        // move of -2.
        bag.MoveInventory(c.first - bag.GetFirst());
        bag.MoveInventory(c.delta);
        EXPECT_EQ(bag.GetFirst(), c.expected) << c.count << " items, " << c.shown << " shown, delta " << c.delta;
        EXPECT_EQ(bag.InvCanMoveLeft(), c.expected != 0);
        // Moving right needs an item past the last shown one: 1 + 3 < 7 allows it, 4 + 3 < 7 does
        // not.
        EXPECT_EQ(bag.InvCanMoveRight(), c.expected + c.shown < c.count);
    }
}

TEST(InventoryTest, AddingPastTheLastShownIconSlidesATenthOfAnIconPerStep) {
    tInventory bag;
    Fill(bag, {"a", "b", "c"}, 3);
    EXPECT_EQ(bag.GetFirst(), 0);
    // "d" lands at index 3, just past the shown 0 to 2, so the first index becomes 1 at once while
    // the visible scroll follows step by step.
    bag.AddInventory("d", Item("d"), false);
    EXPECT_EQ(bag.GetFirst(), 1);
    int steps = 0;
    // Each step covers a tenth, so ten steps make the full icon. The limit of 100 ends the loop if
    // the scroll never arrives.
    while (bag.GetCurrentScroll().x < 1.0f && steps < 100) {
        bag.UpdateScroll();
        ++steps;
    }
    EXPECT_EQ(steps, 10);
    EXPECT_FLOAT_EQ(bag.GetCurrentScroll().x, 1.0f);
    // One step more must not overshoot the target.
    bag.UpdateScroll();
    EXPECT_FLOAT_EQ(bag.GetCurrentScroll().x, 1.0f);

    // An item that sorts before the first shown one brings the view back to it, and the jump
    // makes the slide instant.
    bag.AddInventory("0", Item("0"), false);
    EXPECT_EQ(bag.GetFirst(), 0);
    bag.JumpInventoryToTarget();
    EXPECT_EQ(bag.GetCurrentScroll(), tVector2<float>(0, 0));
}

TEST(InventoryTest, WithNothingShownOnlyAnItemBeforeTheViewMovesIt) {
    tInventory bag;
    Fill(bag, {"b", "c", "d", "e", "f"}, 0);
    EXPECT_EQ(bag.GetFirst(), 0);  // items after the view never move it
    // A missing key has index -1, which must not be taken for an item before the view.
    bag.PositionInventoryForVisibility("missing");
    EXPECT_EQ(bag.GetFirst(), 0);
    // The view is moved off 0 by hand, since the adds did not move it; otherwise the next add
    // would have nothing to bring back.
    bag.MoveInventory(3);
    bag.UpdateScroll();
    ASSERT_EQ(bag.GetFirst(), 3);
    // "a" takes index 0, which lies before the first index 3, so the view returns to it.
    bag.AddInventory("a", Item("a"), false);
    EXPECT_EQ(bag.GetFirst(), 0);
}

TEST(InventoryTest, ClearEmptiesTheBagAndResetsTheView) {
    tInventory bag;
    // With 2 shown, the last of five items scrolls the view away from 0, and one scroll step moves
    // the slide too, so clear has something to reset.
    Fill(bag, {"a", "b", "c", "d", "e"}, 2);
    bag.UpdateScroll();
    ASSERT_NE(bag.GetFirst(), 0);
    bag.clear();
    EXPECT_EQ(bag.GetInventoryEntryCount(), 0);
    EXPECT_EQ(bag.GetFirst(), 0);
    EXPECT_EQ(bag.GetCurrentScroll(), tVector2<float>());
    EXPECT_EQ(bag.GetTargetScroll(), tVector2<float>());
}

// ---- saved games ----

class InventorySaveTest : public UserStoreTest {
protected:
    // The fractional hot spot and the false visibility are values a save does not keep: 12.7 comes
    // back as 12, -3.9 as -3 and the item as visible.
    static tInventoryEntry Rope() {
        tInventoryEntry entry;
        entry.text = "Rope";
        entry.anim = "inv/rope";
        entry.bar_anim = "inv/rope_bar";
        entry.cursor = "inv/rope_cur";
        entry.cantuse = "Not with that.";
        entry.cursorHot = tVector2<float>(12.7f, -3.9f);
        entry.overtext = "x2";
        entry.overtextColor = TColor(0.25f, 0.5f, 0.75f, 1.0f);
        entry.overtextFlags = 5;
        entry.visible = false;
        return entry;
    }

};

TEST_F(InventorySaveTest, ABagSavedWithTheGameComesBackIntoAFreshGame) {
    {
        tGamestate game;
        tInventory* bag = game.GetInventory(BAG_INV);
        bag->SetShown(3, 150);
        bag->AddInventory("rope", Rope(), false);
        bag->AddInventory("apple", Item("Apple"), false);
        // Index 1 is the rope although it was added first, because "apple" sorts before it.
        game.UseInventory(BAG_INV, 1);  // the rope
        auto prefs = Reopen();
        ASSERT_TRUE(game.SaveGame(prefs.get(), 0, 1));
    }
    tGamestate loaded;
    auto prefs = Reopen();
    ASSERT_TRUE(loaded.LoadGame(prefs.get(), 0, 1));
    tInventory* bag = loaded.GetInventory(BAG_INV);
    ASSERT_EQ(Keys(*bag), (std::vector<std::string>{"apple", "rope"}));
    tInventoryEntry const* rope = bag->GetInventoryEntry(str("rope"));
    tInventoryEntry const saved = Rope();
    EXPECT_EQ(rope->text, saved.text);
    EXPECT_EQ(rope->anim, saved.anim);
    EXPECT_EQ(rope->bar_anim, saved.bar_anim);
    EXPECT_EQ(rope->cursor, saved.cursor);
    EXPECT_EQ(rope->cantuse, saved.cantuse);
    EXPECT_EQ(rope->overtext, saved.overtext);
    EXPECT_EQ(rope->overtextFlags, 5);
    EXPECT_FLOAT_EQ(rope->overtextColor.g, 0.5f);
    EXPECT_FLOAT_EQ(rope->overtextColor.b, 0.75f);
    EXPECT_EQ(rope->cursorHot, tVector2<float>(12, -3));  // fractions are lost
    EXPECT_TRUE(rope->visible);                           // visibility is not saved
    EXPECT_EQ(bag->GetFirst(), 0);

    // The item in use comes back held, in its bag, with its texts and cursor.
    EXPECT_EQ(loaded.GetInvUsage(), "rope");
    EXPECT_EQ(loaded.GetInvUsageBag(), BAG_INV);
    EXPECT_EQ(loaded.GetInvUsage_CantUse(), "Not with that.");
    EXPECT_TRUE(gCursorManager.HasCursorDef("rope"));
    // Index 0 is the apple, but since the bag is already in use the call puts the rope away
    // instead of taking the apple.
    loaded.UseInventory(BAG_INV, 0);  // using the bag again puts the rope away
    EXPECT_EQ(loaded.GetInvUsage(), "");
}

TEST_F(InventorySaveTest, AnItemInUseTheBagDoesNotHoldIsClearedOnLoad) {
    {
        auto prefs = Reopen();
        // The item in use is saved by its key. Here no bag entry goes with it, so the load finds a
        // name it cannot resolve.
        prefs->SetStr("S0:IUSE", "ghost", 0, false);
        prefs->SetStr("S0:SCENE", "hall", 0, true);
    }
    tGamestate loaded;
    auto prefs = Reopen();
    ASSERT_TRUE(loaded.LoadGame(prefs.get(), 0, 0));
    EXPECT_EQ(loaded.GetInvUsage(), "");
    EXPECT_EQ(loaded.GetInvUsageBag(), BAG_NONE);
    // The scene must still load: an unknown held item clears only itself.
    EXPECT_EQ(loaded.GetCurrentScene(), "hall");
}

TEST_F(InventorySaveTest, EveryItemTheBagSavesComesBackUnchanged) {
    // Long keys and texts, a tab in a key, hot spots far off the picture: nothing of it is damage.
    struct Saved {
        std::string key;
        std::string text;
        // Whole numbers only, so the loss of fractions cannot show. 1 << 30 is a power of two,
        // exact in a float and inside the range of a 32-bit integer.
        tVector2<float> hot;
    } const items[] = {
        {std::string(300, 'k'), "long key", {1, 2}},
        {"tab\tkey", "tab in the key", {3, 4}},
        {"long text", std::string(5000, 't'), {5, 6}},
        {"far hot spot", "far", {float(1 << 30), -5000}},
        {"plain", "plain", {-4097, 4097}},
    };
    {
        tGamestate game;
        tInventory* bag = game.GetInventory(BAG_INV);
        for (Saved const& item : items) {
            tInventoryEntry entry = Rope();
            entry.text = item.text.c_str();
            entry.cursorHot = item.hot;
            bag->AddInventory(item.key.c_str(), entry, false);
        }
        auto prefs = Reopen();
        ASSERT_TRUE(game.SaveGame(prefs.get(), 0, 0));
    }
    tGamestate loaded;
    auto prefs = Reopen();
    ASSERT_TRUE(loaded.LoadGame(prefs.get(), 0, 0));
    tInventory const* bag = loaded.GetInventory(BAG_INV);
    ASSERT_EQ(bag->GetInventoryEntryCount(), 5);
    for (Saved const& item : items) {
        // The trace names the item in a failure message, cut to 20 characters because one key is
        // 300 long.
        SCOPED_TRACE(item.key.substr(0, 20));
        tInventoryEntry const* entry = bag->GetInventoryEntry(str(item.key.c_str()));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text, str(item.text.c_str()));
        EXPECT_EQ(entry->cursorHot, item.hot);
        EXPECT_EQ(entry->overtext, Rope().overtext);
        EXPECT_FLOAT_EQ(entry->overtextColor.b, 0.75f);
    }
}

TEST_F(InventorySaveTest, StoredColourBytesAreCopiedOverTheDefaultWhenTheyFit) {
    // Five floats, so that the 20-byte case has real data to store; a colour takes only the first
    // four.
    float const bytes[5] = {0.25f, 0.5f, 0.75f, 0.5f, 9};
    struct Case {
        unsigned length;  // 0: no colour stored
        // The stored bytes replace the front of the default (0, 0, 0, 1). With 8 bytes red and
        // green become 0.25 and 0.5, while blue stays 0 and alpha 1.
        TColor expected;
    } const cases[] = {
        {0, TColor(0, 0, 0, 1)},
        {4, TColor(0.25f, 0, 0, 1)},
        {8, TColor(0.25f, 0.5f, 0, 1)},  // red and green
        {16, TColor(0.25f, 0.5f, 0.75f, 0.5f)},
        {20, TColor(0, 0, 0, 1)},  // more than a colour holds: the default stays
    };
    auto prefs = Reopen();
    for (int i = 0; i < 5; ++i) {
        Case const& c = cases[i];
        // The field name follows the prefix directly, as in "I:S0:I2:B[BAG_INV]overtext_color".
        str const prefix = GS_FormatInventory(0, i, "BAG_INV");
        // Every item needs its key, because the list ends at the first index without one and the
        // later cases would not be read.
        prefs->SetStr(prefix + "key", str::getFormatted("item%d", i), 0, false);
        if (c.length) prefs->SetBinary(prefix + "overtext_color", bytes, c.length, 0, false);
    }
    tGamestate loaded;
    ASSERT_TRUE(loaded.LoadGame(prefs.get(), 0, 0));
    for (int i = 0; i < 5; ++i) {
        Case const& c = cases[i];
        SCOPED_TRACE(c.length);
        tInventoryEntry const* entry = loaded.GetInventory(BAG_INV)->GetInventoryEntry(str::getFormatted("item%d", i));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->overtextColor.r, c.expected.r);
        EXPECT_EQ(entry->overtextColor.g, c.expected.g);
        EXPECT_EQ(entry->overtextColor.b, c.expected.b);
        EXPECT_EQ(entry->overtextColor.a, c.expected.a);
    }
}

TEST_F(InventorySaveTest, TheListEndsAtItsFirstMissingKeyHoweverLongItIs) {
    // Enough items to need five digits. The keys are padded with zeros to match, so key order
    // equals number order and the last one is "item10004".
    constexpr int kItems = 10005;
    auto prefs = Reopen();
    for (int i = 0; i < kItems; ++i)
        prefs->SetStr(GS_FormatInventory(0, i, "BAG_INV") + "key", str::getFormatted("item%05d", i), 0, false);
    tGamestate loaded;
    ASSERT_TRUE(loaded.LoadGame(prefs.get(), 0, 0));
    tInventory const* bag = loaded.GetInventory(BAG_INV);
    EXPECT_EQ(bag->GetInventoryEntryCount(), kItems);
    EXPECT_EQ(bag->GetInventoryKeyAbs(kItems - 1), "item10004");
}

TEST_F(InventorySaveTest, HotSpotsBeyondTheRangeOfTheSavedIntegerAreClamped) {
    auto prefs = Reopen();
    tGamestate game;
    tInventoryEntry entry;
    // Converting a float beyond an int's range, or a NaN, is undefined in C++, so the save has to
    // settle these values before it converts them.
    entry.cursorHot = tVector2<float>(1e20f, std::nanf(""));
    game.GetInventory(BAG_INV)->AddInventory("far", entry, false);
    entry.cursorHot = tVector2<float>(-1e20f, -2.9f);
    game.GetInventory(BAG_INV)->AddInventory("near", entry, false);
    ASSERT_TRUE(game.SaveGame(prefs.get(), 0, 0));
    // "far" sorts before "near" and so has index 0.
    EXPECT_EQ(prefs->GetInt(GS_FormatInventory(0, 0, "BAG_INV") + "cursor_x", 0, 0), 2147483647);
    // The fallback is 1, so reading 0 shows that the NaN was stored as 0 and not left out.
    EXPECT_EQ(prefs->GetInt(GS_FormatInventory(0, 0, "BAG_INV") + "cursor_y", 1, 0), 0);
    // The lowest int is written as a difference because 2147483648 does not fit an int literal.
    EXPECT_EQ(prefs->GetInt(GS_FormatInventory(0, 1, "BAG_INV") + "cursor_x", 0, 0), -2147483647 - 1);
    // The fraction is cut towards zero: -2.9 becomes -2, not -3.
    EXPECT_EQ(prefs->GetInt(GS_FormatInventory(0, 1, "BAG_INV") + "cursor_y", 0, 0), -2);
}

TEST_F(InventorySaveTest, AnItemWithTheEmptyKeyDoesNotHideTheRestOfTheBag) {
    auto prefs = Reopen();
    tGamestate game;
    tInventory* bag = game.GetInventory(BAG_INV);
    // The empty key sorts first and would take index 0, where a stored empty key looks like the
    // end of the list. Only "a" and "b" come back.
    for (char const* key : {"", "a", "b"}) bag->AddInventory(key, Item(key), false);
    game.SaveGame(prefs.get(), 0, 0);
    tGamestate loaded;
    ASSERT_TRUE(loaded.LoadGame(prefs.get(), 0, 0));
    EXPECT_EQ(Keys(*loaded.GetInventory(BAG_INV)), (std::vector<std::string>{"a", "b"}));
}

TEST_F(InventorySaveTest, ALongerEarlierBagIsNotReadPastTheNewEnd) {
    auto prefs = Reopen();
    tGamestate game;
    tInventory* bag = game.GetInventory(BAG_INV);
    for (char const* key : {"a", "b", "c"}) bag->AddInventory(key, Item(key), false);
    game.SaveGame(prefs.get(), 0, 0);
    // The second save has one item where the first had three, so the load must stop after index 0
    // and not pick up what was stored at 1 and 2.
    bag->RemoveInventory("b");
    bag->RemoveInventory("c");
    game.SaveGame(prefs.get(), 0, 0);
    tGamestate loaded;
    ASSERT_TRUE(loaded.LoadGame(prefs.get(), 0, 0));
    EXPECT_EQ(Keys(*loaded.GetInventory(BAG_INV)), (std::vector<std::string>{"a"}));
}

// ---- script methods ----

class InventoryScriptTest : public testing::Test {
protected:
    void SetUp() override {
        // The scripts work on the shared game state, so it is emptied before each test and again
        // after the Lua state has closed.
        gGamestate.clear();
        L.open();
        L.openlibs();
        tClassInfo::AddAllClassInfoToLua(L);
        gGamestate.AddInstanceToLua(L);
    }
    void TearDown() override {
        L.close();
        gGamestate.clear();
    }
    std::string Run(std::string const& code) {
        std::string error;
        // Script asserts surface here as an error text; an empty result means that the whole
        // script ran.
        if (luaL_loadbuffer(L.state(), code.data(), code.size(), "=test") || lua_pcall(L.state(), 0, 0, 0))
            error = lua_tostring(L.state(), -1);
        return error;
    }
    zrLua L;
};

TEST_F(InventoryScriptTest, ScriptsAddItemsFromTables) {
    // Fields missing from a table are accepted, as with 'apple', and an argument that is no table
    // adds nothing and raises no error. The apple is removed again, so only the rope is left for
    // the checks below.
    ASSERT_EQ(Run("BAG_INV:AddInventory({key = 'rope', text = 'ROPE_NAME', anim = 'inv/rope', "
                  "cursor_hot = {x = 4, y = 9}, overtext_color = {r = 1, g = 0, b = 0, a = 1}}, false)\n"
                  "BAG_INV:AddInventory({key = 'apple'})\n"
                  "BAG_INV:AddInventory('not a table')\n"
                  "assert(BAG_INV:CheckInventory('rope'))\n"
                  "assert(not BAG_INV:CheckInventory('pear'))\n"
                  "local hot = BAG_INV:GetInventoryCursorHot('rope')\n"
                  "assert(hot.x == 4 and hot.y == 9)\n"
                  "BAG_INV:ShowInventory('apple', false)\n"
                  "assert(not BAG_INV:IsVisible('apple'))\n"
                  "BAG_INV:SetInventoryOvertext('rope', 'x3')\n"
                  "BAG_INV:SetInventoryOvertextFlags('rope', 2)\n"
                  "BAG_INV:RemoveInventory('apple')\n"
                  "SetCaptionColorIn({r = 0.5, g = 0, b = 0, a = 1})\n"
                  "SetCaptionColorEdge({r = 0, g = 0, b = 0.25, a = 1})\n"),
              "");
    // The caption colours are globals of their own, not part of the bag.
    EXPECT_FLOAT_EQ(color_in.r, 0.5f);
    EXPECT_FLOAT_EQ(color_edge.b, 0.25f);
    tInventory* bag = gGamestate.GetInventory(BAG_INV);
    ASSERT_EQ(Keys(*bag), (std::vector<std::string>{"rope"}));
    tInventoryEntry const* rope = bag->GetInventoryEntry(str("rope"));
    EXPECT_EQ(rope->text, "ROPE_NAME");  // no scene: the label stays as it is
    EXPECT_EQ(rope->anim, "inv/rope");
    EXPECT_EQ(rope->overtext, "x3");
    EXPECT_EQ(rope->overtextFlags, 2);
    EXPECT_FLOAT_EQ(rope->overtextColor.r, 1.0f);
}

TEST_F(InventoryScriptTest, EveryGameLuaStateReachesTheBagOfItsOwn) {
    {
        // This second state registers the same game state as L and then closes. L must still reach
        // the bag afterwards, so closing one state may not undo what another one holds.
        zrLua first;
        first.open();
        first.openlibs();
        tClassInfo::AddAllClassInfoToLua(first);
        gGamestate.AddInstanceToLua(first);
    }  // closed, as a scene's state is when the scene goes
    // The script's game:UseInventory(0, 0) names the bag by number and then the item by index. The
    // rope is the only item, so index 0 is the rope.
    ASSERT_EQ(Run("BAG_INV:AddInventory({ key = 'rope' })\n"
                  "assert(BAG_INV:CheckInventory('rope'))\n"
                  "game:UseInventory(0, 0)\n"
                  "assert(game:GetInvUsage() == 'rope')\n"),
              "");
}

TEST_F(InventoryScriptTest, AnItemTableWithoutAKeyIsStoredUnderTheEmptyKey) {
    // A missing key does not reject the item: it is found under "". Such an item lives in the bag
    // but does not come back from a saved game.
    ASSERT_EQ(Run("BAG_INV:AddInventory({text = 'nameless'})"), "");
    EXPECT_TRUE(gGamestate.GetInventory(BAG_INV)->CheckInventory(""));
}

}  // namespace
