// The hiscore screen against a hiscore server on 127.0.0.1: game-mode cycling, the local table,
// the server list with its scrolling, a submission's outcome and a failed request.
#include "frontendfixture.h"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "../online/testhttpserver.h"
#include "files/stringtable.h"
#include "frontend/frontendscript.h"
#include "frontend/hiscore.h"
#include "lua/message.h"
#include "online/qmhiscores.h"
#include "widgets/text.h"
#include "windows/windowmessage.h"

namespace {

// Drives the hiscore dialog through button messages and script calls, then checks its state number
// and its widgets. The helpers here build the inputs as text: spreadsheet rows for the string
// table, the dialog script and the server's two XML bodies. A test that needs the network sets the
// server address before Open, starts a request and lets Settle run the loop until the state is
// neither 1 nor 2. The front end holds the fixture's string table by pointer, so SetUp installs it
// and TearDown withdraws it.
std::string Row(std::string const& label, std::string const& text) {
    return "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row>";
}

// Ends with a comma so that entries can be joined in any number; Lua allows a trailing comma in a
// table.
std::string Text(std::string const& name, int y) {
    return "Text { name = '" + name + "', x = 0, y = " + std::to_string(y) + ", w = 300, h = 20, label = '#' },";
}

// UpdateButtons is defined ahead of MakeDialog, so the global already exists when the window is
// created.
std::string HiscoreDialog() {
    std::string d = "function UpdateButtons() buttonsUpdated = (buttonsUpdated or 0) + 1 end\n"
                    "MakeDialog { Window { name = 'panel', x = 150, y = 110, w = 500, h = 380,"
                    " THiscore { name = 'hiscore', w = 500, h = 380,";
    // Ten table rows, each found by number: row 3 is name3, score3, the text 3 for its rank and
    // the bitmap p1_3, with its texts at y = 60.
    for (int i = 1; i <= 10; ++i) {
        d += Text("name" + std::to_string(i), 20 * i) + Text("score" + std::to_string(i), 20 * i) +
             Text(std::to_string(i), 20 * i);
        d += "Bitmap { name = 'p1_" + std::to_string(i) + "', w = 5, h = 5 },";
    }
    // These texts all lie on one spot, which does no harm because the tests look at their
    // visibility and wording by name.
    for (char const* name : {"gamemode", "eligible", "eligibleasterisk", "server", "error", "info", "category", "local",
                             "global", "topplayers", "congratulations", "dnq", "yourrank", "yourrankglobalinfo", "noscores"})
        d += Text(name, 300);
    // The local-only test counts on leftpanel starting at 10, 10.
    for (char const* name : {"scrollup", "scrolldown", "rightpanel", "rightpanelsmall", "leftpanel"})
        d += "Window { name = '" + std::string(name) + "', x = 10, y = 10, w = 5, h = 5 },";
    // The three braces close THiscore, Window and MakeDialog.
    return d + " } } }";
}

// Ids and names count from 0, so Categories(2) gives t0 with Table 0 and t1 with Table 1.
std::string Categories(int count) {
    std::string body = "<hiscore><tables>";
    for (int i = 0; i < count; ++i)
        body += "<table table=\"t" + std::to_string(i) + "\" name=\"Table " + std::to_string(i) + "\"/>";
    return body + "</tables></hiscore>";
}

// Ranks count from 1 and scores fall from 999, so P12 has 988. Only rank 2 carries an account,
// which lets a test tell marked rows from unmarked ones. The extra text goes in as it stands,
// after the last row.
std::string Scores(int count, std::string const& extra = "") {
    std::string body = "<hiscore><scores>";
    for (int i = 1; i <= count; ++i)
        body += "<score name=\"P" + std::to_string(i) + "\" score=\"" + std::to_string(1000 - i) + "\" rank=\"" +
                std::to_string(i) + "\"" + (i == 2 ? " account=\"true\"" : " anonymous=\"true\"") + "/>";
    return body + extra + "</scores></hiscore>";
}

class HiscoreScreenTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // The string numbers run one ahead of the game modes: mode 1 shows gamemode2 and mode 6
        // shows gamemode7.
        std::string rows = Row("yourrank", "Rank %1%");
        for (int i = 2; i <= 7; ++i) rows += Row("gamemode" + std::to_string(i), "Mode " + std::to_string(i));
        strings.MergeRows(rows.data(), rows.size());
        SetFrontEndStrings(&strings);
    }
    // The base class is torn down first, while the server and the strings still exist for whatever
    // it takes down.
    void TearDown() override {
        FrontEndTest::TearDown();
        server.reset();
        SetFrontEndStrings(nullptr);
    }
    // A server answering the category list, then score lists, with the bodies given.
    void Serve(std::string categories, std::string scores, int requests = 8) {
        // The bodies are captured by value, because requests arrive after Serve has returned and
        // its parameters are gone.
        server = std::make_unique<TestHttpServer>(requests, [categories, scores](TestHttpServer::Request const& r) {
            return TestHttpServer::Reply{r.body.find("action=tables") != std::string::npos ? categories : scores};
        });
        TPlatform::SetConfig(TQmHiscores::kServerAddressKey, server->url().c_str());
    }
    // The user and the mode are set before the script runs, so the screen finds them when it
    // opens. Tests check the returned window against null before they use it.
    THiscore* Open(int mode = 1) {
        TSettings* settings = MakeSettings();
        settings->CreateNewUser("Ann");
        settings->SetCurrentGameMode(mode);
        AddFile("assets/scripts/hiscore.lua", HiscoreDialog());
        RunDriver("DoModal('scripts/hiscore.lua')");
        return FindAs<THiscore>("hiscore");
    }
    // Hands the message straight to the screen, so a button such as gamemodeleft or view need not
    // exist in the dialog. The message is deleted here, after the handler has returned.
    bool Press(THiscore* hiscore, char const* name) {
        TMessage* message = NewWindowMessage(TMessage::kButtonPress, name);
        bool handled = hiscore->OnMessage(message);
        DeleteWindowMessage(message);
        return handled;
    }
    // Polls until the screen leaves its waiting states.
    void Settle(THiscore* hiscore) {
        // The bound of 3000 rounds ends the wait even if the state never changes, so the caller
        // has to check the state afterwards. The sleep gives the server real time to answer.
        for (int i = 0; i < 3000 && (hiscore->GetState() == 1 || hiscore->GetState() == 2); ++i) {
            Idle(20);
            usleep(1000);
        }
    }
    // The marker for a missing widget turns a null pointer into a readable mismatch.
    std::string TextOf(char const* name) {
        TText* text = FindAs<TText>(name);
        return text ? text->GetText().c_str() : "<none>";
    }
    TStringTable strings;
    std::unique_ptr<TestHttpServer> server;
};

TEST_F(HiscoreScreenTest, ModeZeroBecomesOneAndTheModeButtonsWrapAround) {
    THiscore* hiscore = Open(0);
    ASSERT_NE(hiscore, nullptr);
    EXPECT_EQ(TSettings::GetInstance()->GetCurrentGameMode(), 1);
    EXPECT_EQ(TextOf("gamemode"), "Mode 2");
    // Left from mode 1 wraps to 6 and right from 6 wraps back to 1, so the modes run from 1 to 6.
    EXPECT_TRUE(Press(hiscore, "gamemodeleft"));
    EXPECT_EQ(TSettings::GetInstance()->GetCurrentGameMode(), 6);
    EXPECT_EQ(TextOf("gamemode"), "Mode 7");
    EXPECT_TRUE(Press(hiscore, "gamemoderight"));
    EXPECT_EQ(TSettings::GetInstance()->GetCurrentGameMode(), 1);
    EXPECT_FALSE(Press(hiscore, "elsewhere"));
    EXPECT_EQ(Global("GetState"), "function");
    // The script functions go with the window; the check comes after one pass of the loop.
    manager->PopModal(manager->GetTopModalWindow()->GetIdString());
    Idle();
    EXPECT_EQ(Global("GetState"), "nil");
}

TEST_F(HiscoreScreenTest, TheLocalTableShowsThePlayersScoreAsEligible) {
    THiscore* hiscore = Open();
    ASSERT_NE(hiscore, nullptr);
    EXPECT_TRUE(Shown(Find("noscores")));  // an empty table says so
    // The score enters the table without the screen's knowledge, so UpdateText is called to
    // refresh the widgets.
    TSettings::GetInstance()->GetHiscores()->KeepScore(420, true);
    Lua("UpdateText() eligible = EligibleScoreAvailable() any = ScoreAvailable() state = GetState()");
    EXPECT_EQ(Global("eligible"), "true");
    EXPECT_EQ(Global("any"), "true");
    EXPECT_EQ(Global("state"), "0");
    EXPECT_TRUE(Shown(Find("local")));
    EXPECT_TRUE(Shown(Find("eligible")));
    EXPECT_TRUE(Shown(Find("rightpanel")));
    EXPECT_EQ(TextOf("name1"), "Ann");
    EXPECT_EQ(TextOf("score1"), "420");
    EXPECT_EQ(TextOf("1"), "1.");
    EXPECT_FALSE(Shown(Find("p1_1")));
    // Rows beyond the last entry are hidden, not left blank.
    EXPECT_FALSE(Shown(Find("name2")));
    EXPECT_FALSE(Shown(Find("noscores")));
}

TEST_F(HiscoreScreenTest, AServerListOfTwelveScrollsToItsLastRows) {
    Serve(Categories(2), Scores(12));
    THiscore* hiscore = Open();
    ASSERT_NE(hiscore, nullptr);
    // The result is false although the press takes effect: the state moves to 1. Press alone is
    // therefore no sign that nothing happened.
    EXPECT_FALSE(Press(hiscore, "view"));
    EXPECT_EQ(hiscore->GetState(), 1);
    EXPECT_TRUE(Shown(Find("server")));
    Settle(hiscore);
    ASSERT_EQ(hiscore->GetState(), 4) << hiscore->GetErrorText().c_str();
    EXPECT_EQ(TextOf("category"), "Table 0");
    EXPECT_TRUE(Shown(Find("global")));
    EXPECT_TRUE(Shown(Find("rightpanelsmall")));
    EXPECT_EQ(TextOf("name10"), "P10");
    // Rank 2 is the one that Scores gives an account.
    EXPECT_TRUE(Shown(Find("p1_2")));
    EXPECT_FALSE(Shown(Find("p1_1")));
    EXPECT_TRUE(Shown(Find("scrolldown")));
    EXPECT_FALSE(Shown(Find("scrollup")));

    // At offset 7, row r shows entry 7 + r: row 1 is P8, row 5 is the twelfth and last, and row 6
    // has nothing to show.
    Press(hiscore, "scrolldown");
    EXPECT_EQ(hiscore->GetScrollOffset(), 7);
    EXPECT_EQ(TextOf("name1"), "P8");
    EXPECT_EQ(TextOf("5"), "12.");
    EXPECT_FALSE(Shown(Find("name6")));
    EXPECT_TRUE(Shown(Find("scrollup")));
    EXPECT_FALSE(Shown(Find("scrolldown")));

    // Left from category 0 wraps to the last of the two. The wait is now state 2, where opening
    // the server list began with state 1.
    EXPECT_TRUE(Press(hiscore, "categoryleft"));
    EXPECT_EQ(hiscore->GetCategoryIndex(), 1);
    EXPECT_EQ(hiscore->GetState(), 2);
    Settle(hiscore);
    EXPECT_EQ(TextOf("category"), "Table 1");
    Press(hiscore, "viewlocal");
    EXPECT_EQ(hiscore->GetState(), 0);
}

TEST_F(HiscoreScreenTest, ALocalOnlyScreenShowsTopPlayersAndMovesItsPanel) {
    TPlatform::SetConfig(TPlatform::kHiscoreLocalOnly, "1");
    THiscore* hiscore = Open();
    ASSERT_NE(hiscore, nullptr);
    TSettings::GetInstance()->GetHiscores()->KeepScore(420, true);
    Lua("UpdateText()");
    EXPECT_TRUE(Shown(Find("topplayers")));
    EXPECT_FALSE(Shown(Find("local")));
    EXPECT_FALSE(Shown(Find("rightpanel")));
    EXPECT_FALSE(Shown(Find("rightpanelsmall")));
    EXPECT_FALSE(Shown(Find("info")));
    EXPECT_FALSE(Shown(Find("eligible")));
    EXPECT_FALSE(Shown(Find("p1_1")));
    EXPECT_EQ(TextOf("name1"), "Ann");
    // Moved within its parent, wherever the dialog stands on the screen.
    EXPECT_EQ(Find("leftpanel")->GetRect().left, 10 + 95);
    EXPECT_EQ(Find("leftpanel")->GetRect().top, 10);
}

TEST_F(HiscoreScreenTest, ALongNameShrinksUntilItFits) {
    THiscore* hiscore = Open();
    ASSERT_NE(hiscore, nullptr);
    TQmHiscores* hiscores = TSettings::GetInstance()->GetHiscores();
    hiscores->KeepScore(20, true);  // Ann, first row
    // Creating a user also makes it the current one, so the next score is kept under the long
    // name. Being lower than 20, it lands in the second row.
    TSettings::GetInstance()->CreateNewUser("Bartholomew Montgomery-Fitzwilliam of Westminster");
    hiscores->KeepScore(10, true);
    Lua("UpdateText()");
    TRect shortName, longName;
    FindAs<TText>("name1")->GetTextBounds(&shortName);
    FindAs<TText>("name2")->GetTextBounds(&longName);
    EXPECT_EQ(TextOf("name2"), "Bartholomew Montgomery-Fitzwilliam of Westminster");
    // The limits 300 and 20 are the width and height that Text gives each field. The lower height
    // compared with row 1 proves that the letters shrank and were not just cut off.
    EXPECT_LT(longName.right, 300);
    EXPECT_LE(longName.bottom, 20);
    EXPECT_GE(longName.top, 0);
    EXPECT_LT(longName.bottom - longName.top, shortName.bottom - shortName.top);
}

TEST_F(HiscoreScreenTest, AQualifyingSubmissionEndsOnTheServerListWithCongratulations) {
    // The player's own row is the extra one, at rank 4 below the three generated rows.
    Serve(Categories(1), Scores(3, "<score name=\"Ann\" score=\"5\" rank=\"4\" guid=\"x\"/>"));
    THiscore* hiscore = Open();
    ASSERT_NE(hiscore, nullptr);
    Lua("SubmissionDone(true)");
    EXPECT_EQ(hiscore->GetState(), 1);
    Settle(hiscore);
    ASSERT_EQ(hiscore->GetState(), 4) << hiscore->GetErrorText().c_str();
    EXPECT_TRUE(Shown(Find("congratulations")));
    EXPECT_FALSE(Shown(Find("dnq")));
    EXPECT_FALSE(Shown(Find("yourrankglobalinfo")));
    // Four entries fit into the ten rows.
    EXPECT_FALSE(Shown(Find("scrolldown")));
}

TEST_F(HiscoreScreenTest, AServerThatDoesNotAnswerShowsTheServicesMessage) {
    // An address that refuses the connection ends the wait in state 5, with the same message in
    // the screen and in its error text.
    TPlatform::SetConfig(TQmHiscores::kServerAddressKey, TestHttpServer::RefusingUrl().c_str());
    THiscore* hiscore = Open();
    ASSERT_NE(hiscore, nullptr);
    Press(hiscore, "view");
    Settle(hiscore);
    EXPECT_EQ(hiscore->GetState(), 5);
    EXPECT_FALSE(hiscore->GetErrorText().empty());
    EXPECT_TRUE(Shown(Find("error")));
    EXPECT_EQ(TextOf("error"), hiscore->GetErrorText().c_str());
}

}  // namespace
