// The main menu: greeting, the buttons enabled for each player situation, its script global,
// the rollover windows and the party effect's clock.
#include "frontendfixture.h"

#include <string>

#include <cstring>

#include "files/stringtable.h"
#include "frontend/frontendscript.h"
#include "frontend/mainmenu.h"
#include "frontend/menuparty.h"
#include "frontend/rolloverwindow.h"
#include "ui/windowhelpers.h"
#include "widgets/text.h"
#include "world/tgamestate.h"

namespace {

// Opens a small menu dialog and checks what it shows for a given player, saved game and cross-sell
// file. Settings, game state and memory files are arranged before the dialog opens, because the
// button states are read without a later refresh; only the greeting is refreshed, through the
// script's SetWelcomeName. The rollover test sends mouse moves through the window manager, and the
// party test reads a script global to see whether time still reaches the effect.
char const* const kStrings =
    "<Row><Cell><Data>welcome</Data></Cell><Cell><Data>Hello %1%!</Data></Cell></Row>";

// The window nowhere names a target that the dialog lacks, for the case where a rollover has
// nothing to show.
char const* const kMenu =
    "TMainMenu { name = 'menu', w = 800, h = 600,"
    "  Text { name = 'welcome', x = 0, y = 0, w = 300, h = 30, label = '#none' },"
    "  Button { name = 'changeplayer', x = 0, y = 40, w = 50, h = 20 },"
    "  Button { name = 'load_game', x = 0, y = 70, w = 50, h = 20 },"
    "  Button { name = 'resume_game', x = 0, y = 100, w = 50, h = 20 },"
    "  Button { name = 'moregames', x = 0, y = 130, w = 50, h = 20 },"
    "  RolloverWindow { name = 'hot', x = 400, y = 100, w = 100, h = 50, activate = 'tip', text = 'Over me' },"
    "  RolloverWindow { name = 'nowhere', x = 400, y = 300, w = 100, h = 50, activate = 'absent' },"
    "  Text { name = 'tip', x = 400, y = 200, w = 200, h = 30, label = '#tip' } }";

class MainMenuTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        strings.MergeRows(kStrings, std::strlen(kStrings));
        SetFrontEndStrings(&strings);
        // The game state is a global that outlives each test, so anything left by an earlier one
        // is cleared here.
        gGamestate.clear();
        gGamestate.SetScene(str(), false);
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        SetFrontEndStrings(nullptr);
    }
    void Move(int x, int y) {
        TEvent e;
        e.type = TEvent::kMouseMove;
        e.x = x;
        e.y = y;
        manager->HandleEvent(&e);
    }
    TStringTable strings;
};

TEST_F(MainMenuTest, ButtonsAreEnabledForThePlayersSituation) {
    struct Case {
        char const* situation;
        int players;
        bool saved;
        bool crossSell;
        bool welcome, change, load, resume, more;
    };
    // In these cases a player brings the greeting, changeplayer and resume_game; load_game needs a
    // save as well, and moregames follows the cross-sell file alone.
    for (Case c : {Case{"no player", 0, false, true, false, false, false, false, true},
                   Case{"player without save", 1, false, true, true, true, false, true, true},
                   Case{"player with save", 1, true, true, true, true, true, true, true},
                   Case{"no cross-sell file", 1, true, false, true, true, true, true, false}}) {
        TSettings* settings = MakeSettings();
        if (c.players) settings->CreateNewUser("Ann");
        if (c.saved) {
            // SetUp left the scene name empty, so a real one is set before the save is written.
            gGamestate.SetScene("hall", false);
            lf_SaveGame();
        }
        // The other branch registers the path with null data and length 0, which must count as no
        // file. It matters in the last case, since the earlier ones have added the file.
        if (c.crossSell) AddFile("xsell/xsell.xml", "<xsell/>");
        else TFile::AddMemoryFile("xsell/xsell.xml", nullptr, 0);
        OpenDialog(kMenu);
        EXPECT_EQ(Shown(Find("welcome")), c.welcome) << c.situation;
        EXPECT_EQ(Shown(Find("changeplayer")), c.change) << c.situation;
        EXPECT_EQ(Shown(Find("load_game")), c.load) << c.situation;
        EXPECT_EQ(Shown(Find("resume_game")), c.resume) << c.situation;
        EXPECT_EQ(Shown(Find("moregames")), c.more) << c.situation;
        if (c.players) {
            ASSERT_NE(FindAs<TText>("welcome"), nullptr);
            EXPECT_EQ(FindAs<TText>("welcome")->GetText(), "Hello Ann!") << c.situation;
        }
        // The cases share one fixture, so each clears up after itself: first the dialog, then the
        // settings, then the user folder. Otherwise Ann and her save would still be there for the
        // next case.
        manager->PopModal(manager->GetTopModalWindow()->GetIdString());
        Idle();
        TSettings::DeleteSettings();
        std::filesystem::remove_all(mRoot + "/user");
        std::filesystem::create_directories(mRoot + "/user/common");
    }
}

TEST_F(MainMenuTest, SetWelcomeNameRefreshesAndIsGoneWithTheMenu) {
    TSettings* settings = MakeSettings();
    settings->CreateNewUser("Ann");
    OpenDialog(kMenu);
    // Bob becomes the current player while the menu is open, and the greeting is read again after
    // the script call.
    settings->CreateNewUser("Bob");
    Lua("SetWelcomeName()");
    EXPECT_EQ(FindAs<TText>("welcome")->GetText(), "Hello Bob!");
    manager->PopModal(manager->GetTopModalWindow()->GetIdString());
    Idle();
    EXPECT_EQ(Global("SetWelcomeName"), "nil");
}

TEST_F(MainMenuTest, RolloverShowsItsTargetWhileThePointerIsOverIt) {
    MakeSettings();
    OpenDialog(kMenu);
    TWindow* tip = Find("tip");
    // The tip is hidden first, so that its appearance can only come from the rollover.
    SetWindowEnable(tip, false);
    auto* hot = FindAs<TRolloverWindow>("hot");
    ASSERT_NE(hot, nullptr);

    // The window hot spans x 400 to 500 and y 100 to 150: 420, 110 and 450, 120 are inside it,
    // 650, 500 is outside.
    Move(420, 110);
    EXPECT_TRUE(hot->IsActive());
    EXPECT_TRUE(Shown(tip));
    EXPECT_EQ(FindAs<TText>("tip")->GetText(), "Over me");
    Move(450, 120);
    EXPECT_TRUE(Shown(tip));
    Move(650, 500);
    EXPECT_FALSE(hot->IsActive());
    EXPECT_FALSE(Shown(tip));

    Move(420, 110);
    EXPECT_TRUE(Shown(tip));
    // Leaving has to hide the target even when no further move event arrives.
    hot->OnMouseLeave();
    EXPECT_FALSE(Shown(tip));

    Move(420, 310);  // names no window: nothing to show, and no failure
    EXPECT_TRUE(FindAs<TRolloverWindow>("nowhere")->IsActive());
}

TEST_F(MainMenuTest, ThePartyEffectStepsOnItsDialogsClockAndFreezesWithIt) {
    // Update adds up the time steps it is given, so total shows how much time the effect has seen.
    AddFile("fx/party.lua", "SetNumParticles(1) total = 0 function Update(s) total = total + s end");
    OpenDialog("tMenuParty { name = 'party', w = 10, h = 10, px = 5, py = 6, file = 'fx/party.lua' }");
    auto* party = FindAs<tMenuParty>("party");
    ASSERT_NE(party, nullptr);
    lua_State* L = party->GetSystem().GetScript()->GetState();
    // Pops the value it pushed, so repeated calls leave the Lua stack as it was.
    auto total = [L] {
        lua_getglobal(L, "total");
        double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    };
    for (int i = 0; i < 5; ++i) Idle(20);
    double running = total();
    EXPECT_GT(running, 0.05);
    // With the dialog's clock paused, five more passes must add nothing, hence the comparison with
    // the earlier sum itself.
    manager->GetTopModalWindow()->GetClock()->Pause();
    for (int i = 0; i < 5; ++i) Idle(20);
    EXPECT_DOUBLE_EQ(total(), running);
}

}  // namespace
