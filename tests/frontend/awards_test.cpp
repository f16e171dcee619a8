// The awards browser: earned and unearned texts with their fallbacks (an unearned title faded),
// its twelve places (the undeclared ones "oops"), its pictures, keys, and its script global.
#include "frontendfixture.h"

#include <cstring>
#include <string>

#include "files/stringtable.h"
#include "frontend/awardswindow.h"
#include "frontend/frontendscript.h"
#include "settings/awardsmanager.h"
#include "widgets/text.h"

namespace {

// Builds one spreadsheet XML row of key and text. Nothing is escaped, so neither may contain
// markup characters.
std::string Row(char const* label, char const* text) {
    return std::string("<Row><Cell><Data>") + label + "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row>";
}

// The texts come first: the browser fills them when its own children are made.
char const* const kDialog =
    "Text { name = 'item_title', x = 0, y = 100, w = 300, h = 30, label = '#' },"
    "Text { name = 'item_body', x = 0, y = 140, w = 300, h = 30, label = '#' },"
    "Text { name = 'item_place', x = 0, y = 180, w = 300, h = 30, label = '#' },"
    "tAwardsWindow { name = 'awards', w = 100, h = 100 }";

class AwardsWindowTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // The gaps are deliberate test data: cat has all three texts, dog has no teaser, and owl
        // has no rows at all, so it must use the generic ones.
        std::string rows = Row("cat_title", "Cat") + Row("cat_body", "You found the cat") +
                           Row("cat_teaser", "Look for a cat") + Row("dog_title", "Dog") + Row("dog_body", "Dog found") +
                           Row("award_title_generic", "An award") + Row("award_body_generic", "Well done") +
                           Row("award_teaser_generic", "Keep looking");
        strings.MergeRows(rows.data(), rows.size());
        strings.mQuiet = true;
        SetFrontEndStrings(&strings);
        lua_State* L = luaL_newstate();
        // Three awards for twelve places, so indices 3 to 11 have no award behind them.
        luaL_dostring(L, "awardlist = { { 'cat', 10 }, { 'dog', 20 }, { 'owl', 30 } }");
        gAwardsManager.InitializeAwardInfo(L);
        // The state is closed straight after the call, so the award list has to be read completely
        // during it.
        lua_close(L);
        MakeSettings()->CreateNewUser("Ann");
        // Dog is the only award earned; the others show their teaser and a faded title.
        gAwardsManager.EarnAward("dog");
    }
    void TearDown() override {
        // The manager is a global, so the test's awards are cleared before the next test. The cast
        // gives the null argument the Lua state type.
        gAwardsManager.InitializeAwardInfo(static_cast<lua_State*>(nullptr));
        FrontEndTest::TearDown();
        // Comes after the base TearDown, which destroys the windows, so that no window outlives
        // the string table it may draw texts from.
        SetFrontEndStrings(nullptr);
    }
    // The title and the body; an award not yet earned has its title faded ("(faded)").
    std::string Shown() {
        // Hides the fixture's Shown(window) within this class. The title and body are dereferenced
        // unchecked, so a dialog without both must not use it.
        TText* title = FindAs<TText>("item_title");
        return std::string(title->GetText().c_str()) + (title->GetAlpha() < 1.0f ? " (faded)" : "") + ": " +
               FindAs<TText>("item_body")->GetText().c_str();
    }
    TStringTable strings;
};

TEST_F(AwardsWindowTest, BrowsesTwelvePlacesWithEarnedTextsAndFallbacks) {
    OpenDialog(kDialog);
    auto* awards = FindAs<tAwardsWindow>("awards");
    ASSERT_NE(awards, nullptr);
    EXPECT_EQ(Shown(), "Cat (faded): Look for a cat");
    struct Step {
        char const* message;
        int index;
        char const* shown;
    };
    // go_left at the first place stays at 0. The message 'cat' shows that award's texts but leaves
    // the index at 3, so the following go_left arrives at 2.
    for (Step s : {Step{"go_left", 0, "Cat (faded): Look for a cat"}, Step{"go_right", 1, "Dog: Dog found"},
                   Step{"go_right", 2, "An award (faded): Keep looking"}, Step{"go_right", 3, "An award (faded): Keep looking"},
                   Step{"cat", 3, "Cat (faded): Look for a cat"}, Step{"go_left", 2, "An award (faded): Keep looking"}}) {
        Lua(std::string("SendAwardMessage('") + s.message + "')");
        EXPECT_EQ(awards->GetActiveIndex(), s.index) << s.message;
        EXPECT_EQ(Shown(), s.shown) << s.message;
    }
    // Twelve steps from index 2 would reach 14; the browser stops at the last place, 11, shown as
    // "12 / 12".
    for (int i = 0; i < 12; ++i) Lua("SendAwardMessage('go_right')");
    EXPECT_EQ(awards->GetActiveIndex(), 11);
    EXPECT_EQ(awards->GetActiveName(), "oops");
    EXPECT_EQ(FindAs<TText>("item_place")->GetText(), "12 / 12");
    awards->SetActiveItem(1);
    // Up goes one place back, from 1 to 0, and Down returns to 1. True means the key was used; 'x'
    // is refused.
    EXPECT_TRUE(awards->OnKeyDown(char(TEvent::kUp), 0));
    EXPECT_EQ(awards->GetActiveName(), "cat");
    EXPECT_TRUE(awards->OnKeyDown(char(TEvent::kDown), 0));
    EXPECT_EQ(awards->GetActiveName(), "dog");
    EXPECT_FALSE(awards->OnKeyDown('x', 0));
    EXPECT_EQ(manager->GetTopModalWindow()->GetDefaultFocus(), awards);

    manager->PopModal(manager->GetTopModalWindow()->GetIdString());
    Idle();
    // The script function goes away with its window; Global gives the type name "nil" for a
    // missing value.
    EXPECT_EQ(Global("SendAwardMessage"), "nil");
}

TEST_F(AwardsWindowTest, AnUnknownAwardAndAMissingBodyWindowFallBack) {
    // The reverse of the usual order, and without item_body: the browser must cope with a missing
    // text and still fill the title when a message arrives.
    OpenDialog("tAwardsWindow { name = 'awards', w = 100, h = 100 },"
               "Text { name = 'item_title', x = 0, y = 100, w = 300, h = 30, label = '#' }");
    Lua("SendAwardMessage('oops')");
    EXPECT_EQ(FindAs<TText>("item_title")->GetText(), "An award");
    // Index 3 is the first one past the three declared awards, and -1 lies before them; both give
    // the same fallback name.
    EXPECT_EQ(GetAwardNameByIndex(3), "oops");
    EXPECT_EQ(GetAwardNameByIndex(-1), "oops");
}

}  // namespace
