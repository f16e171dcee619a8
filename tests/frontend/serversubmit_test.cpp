// The score submission window against a hiscore server on 127.0.0.1: its setup variables, the
// submit button following the typed names, and the outcomes of a submission.
#include "frontendfixture.h"

#include <unistd.h>

#include <memory>
#include <string>

#include "../online/testhttpserver.h"
#include "files/prefs.h"
#include "frontend/customtextedit.h"
#include "frontend/serversubmit.h"
#include "online/qmhiscores.h"
#include "widgets/text.h"

namespace {

// The script stands in for the dialog's own Lua. SwitchModes writes its argument to the global
// switched, so a test can read which mode the window asked for, and the children carry the names
// the tests look up. The adjacent literals join into one string; most have no line break between
// them, which Lua does not need.
char const* const kSubmitDialog =
    "function SwitchModes(connecting) switched = connecting end\n"
    "MakeDialog { SubmitWindow { name = 'submit', w = 400, h = 300,"
    "  TextEdit { name = 'nameedit', x = 0, y = 0, w = 200, h = 20, length = 20 },"
    "  TextEdit { name = 'accountedit', x = 0, y = 30, w = 200, h = 20, length = 20 },"
    "  Button { name = 'submittoserver', x = 0, y = 60, w = 40, h = 20 },"
    "  Text { name = 'submiterror', x = 0, y = 90, w = 300, h = 20, label = '#' },"
    "  Window { name = 'submitconnect', x = 0, y = 120, w = 10, h = 10 },"
    "  Window { name = 'submiterrorok', x = 0, y = 140, w = 10, h = 10 } } }";

class ServerSubmitTest : public FrontEndTest {
protected:
    // The base fixture is taken down first, so the server still exists while the windows and
    // settings of the test go away.
    void TearDown() override {
        FrontEndTest::TearDown();
        server.reset();
    }
    // Call this before the submission, since it points the configured server address at the new
    // server. On a repeat call the new server is built before the assignment destroys the old one.
    void Serve(std::string const& reply) {
        server = std::make_unique<TestHttpServer>(2, reply);
        TPlatform::SetConfig(TQmHiscores::kServerAddressKey, server->url().c_str());
    }
    // Gives the test a fresh user in game mode 1. The caller does not own the returned settings;
    // the tests that start over inside a loop end them with TSettings::DeleteSettings.
    TSettings* Player(char const* name) {
        TSettings* settings = MakeSettings();
        settings->CreateNewUser(name);
        settings->SetCurrentGameMode(1);
        return settings;
    }
    // DoModal returns its value when the dialog closes, so the global dialogResult stays nil while
    // the dialog is open. Settle relies on that to tell an open dialog from a closed one.
    TServerSubmit* Open() {
        AddFile("assets/scripts/submit.lua", kSubmitDialog);
        RunDriver("dialogResult = DoModal('scripts/submit.lua')");
        return FindAs<TServerSubmit>("submit");
    }
    // Runs the front end until the dialog has a result or the window stops waiting, and gives up
    // after 3000 turns, which is at least three seconds of sleeping. A dialogResult left from an
    // earlier dialog ends the loop at once.
    void Settle(TServerSubmit* submit) {
        // The order of the conditions matters: a closed dialog may have taken its window along, so
        // the result is tested before submit is used.
        for (int i = 0; i < 3000 && Global("dialogResult") == "nil" && submit->IsWaiting(); ++i) {
            Idle(20);
            // The answer comes over a real socket, so some real time has to pass between the
            // turns.
            usleep(1000);
        }
        // One more turn lets the front end finish what the last one began before the caller checks
        // windows and globals.
        Idle(20);
    }
    std::string ErrorText() { return FindAs<TText>("submiterror")->GetText().c_str(); }
    std::unique_ptr<TestHttpServer> server;
};

// GetLuaSetupVars returns Lua source, which the test runs and then reads back through the globals.
// Global gives values as text, hence the comparisons with "false" and "420".
TEST_F(ServerSubmitTest, SetupVariablesKeepTheNameIntactAndFollowTheMode) {
    TSettings* settings = Player("Ann");
    Lua(TServerSubmit::GetLuaSetupVars(false).c_str());
    EXPECT_EQ(Global("gNameEdit"), "Ann");  // the player's own name until another was sent
    TPrefs* prefs = settings->GetPrefs();
    // Apostrophe, backslash, line feed, double quotes and carriage return would each end or alter
    // a quoted Lua string if they were written into it unescaped.
    std::string odd = "O'Ne\\il\n\"x\"\r";
    // The name is stored under the index of the current user, the same place the accepted
    // submission below is checked to write to.
    prefs->SetStr("_anonusername", odd.c_str(), prefs->GetInt("curuser", -1, -1), true);
    settings->GetHiscores()->KeepScore(420, true);
    Lua(TServerSubmit::GetLuaSetupVars(false).c_str());
    EXPECT_EQ(Global("gNameEdit"), odd);
    EXPECT_EQ(Global("gAccountEdit"), "");
    EXPECT_EQ(Global("gPassEdit"), "");
    EXPECT_EQ(Global("gRemember"), "false");
    EXPECT_EQ(Global("gMedalsMode"), "false");
    EXPECT_EQ(Global("gEligibleScore"), "420");

    Lua("gEligibleScore = nil");
    // This time the source is kept in a global and not run, so the checks search its text. With
    // true it sets gMedalsMode and leaves the eligible score out altogether.
    Lua("vars = GetLuaServerSubmitSetupVars(true)");
    EXPECT_EQ(Global("vars").find("gEligibleScore"), std::string::npos);
    EXPECT_NE(Global("vars").find("gMedalsMode=true;"), std::string::npos);
}

TEST_F(ServerSubmitTest, TheSubmitButtonShowsOnlyWhileANameIsTyped) {
    Player("Ann");
    TServerSubmit* submit = Open();
    ASSERT_NE(submit, nullptr);
    auto* name = FindAs<TCustomTextEdit>("nameedit");
    ASSERT_NE(name, nullptr);
    manager->SetFocusWindow(name);  // typing goes to the focused field, whose changes reach the window
    // Typing a character and erasing it with a backspace (8) makes a change that ends with both
    // fields empty, so the check does not depend on how the button looked when the dialog opened.
    name->OnChar('A');
    Idle();
    name->OnChar(8);
    Idle();
    EXPECT_FALSE(Shown(Find("submittoserver")));
    name->OnChar('A');
    Idle();
    EXPECT_TRUE(Shown(Find("submittoserver")));
    name->OnChar(8);
    Idle();
    EXPECT_FALSE(Shown(Find("submittoserver")));
    // The name field is empty again at this point, so the button's return shows that an account
    // name is enough by itself.
    auto* account = FindAs<TCustomTextEdit>("accountedit");
    manager->SetFocusWindow(account);
    account->OnChar('z');
    Idle();
    EXPECT_TRUE(Shown(Find("submittoserver")));
}

// The two replies differ by the score element alone: with it the dialog returns "qualified",
// without it "success".
TEST_F(ServerSubmitTest, AnAcceptedSubmissionClosesTheDialogWithItsResult) {
    struct Case {
        char const* reply;
        char const* result;
    };
    for (Case c : {Case{"<hiscore><score/></hiscore>", "qualified"}, Case{"<hiscore></hiscore>", "success"}}) {
        Serve(c.reply);
        TSettings* settings = Player("Ann");
        settings->GetHiscores()->KeepScore(420, true);
        TServerSubmit* submit = Open();
        ASSERT_NE(submit, nullptr);
        Lua("SubmitToServer('Annie', '', '', false, false)");
        // Checked before any turn is run: the switch to the connecting mode happens within the
        // SubmitToServer call itself.
        EXPECT_EQ(Global("switched"), "true");
        Settle(submit);
        EXPECT_EQ(Global("dialogResult"), c.result) << c.reply;
        // One entry is left on the modal stack, so the dialog has been popped and what was below
        // it remains.
        EXPECT_EQ(manager->GetModalStack().size(), 1u);
        TPrefs* prefs = settings->GetPrefs();
        // The name that was sent is stored for the current user, and the setup variables offer it
        // the next time in place of the player's own.
        EXPECT_EQ(prefs->GetStr("_anonusername", "", prefs->GetInt("curuser", -1, -1)), "Annie");
        // The Lua function goes away with the window, so a script cannot call into a dialog that
        // has closed.
        EXPECT_EQ(Global("SubmitToServer"), "nil");
        // Lua globals outlast the pass. A "qualified" left in dialogResult would end the next
        // Settle at once and be taken for the second case's result.
        Lua("dialogResult = nil gReturnValue = nil");
        // The settings are deleted before their folder is emptied and made anew, so the next pass
        // creates its user from nothing.
        TSettings::DeleteSettings();
        std::filesystem::remove_all(mRoot + "/user");
        std::filesystem::create_directories(mRoot + "/user/common");
    }
}

TEST_F(ServerSubmitTest, ARefusedOrUnansweredSubmissionShowsTheMessageAsAFailure) {
    struct Case {
        char const* what;
        bool serve;
        char const* expected;  // empty: any message
    };
    for (Case c : {Case{"refused", true, "hiscore.error.invalidUsernameOrPassword"}, Case{"no answer", false, ""}}) {
        // The first case gets a reply with a message element, the second an address where the
        // connection is refused, so both the server's own text and a failure without any reply are
        // covered.
        if (c.serve) Serve("<hiscore><message>hiscore.error.invalidUsernameOrPassword</message></hiscore>");
        else TPlatform::SetConfig(TQmHiscores::kServerAddressKey, TestHttpServer::RefusingUrl().c_str());
        TSettings* settings = Player("Ann");
        settings->GetHiscores()->KeepScore(420, true);
        TServerSubmit* submit = Open();
        ASSERT_NE(submit, nullptr);
        Lua("SubmitToServer('', 'ann1', 'secret', true, false)");
        Settle(submit);
        // A failure leaves the dialog open, so DoModal has not returned. Settle ends here because
        // the window no longer waits.
        EXPECT_EQ(Global("dialogResult"), "nil") << c.what;
        EXPECT_TRUE(Shown(Find("submiterror"))) << c.what;
        EXPECT_TRUE(Shown(Find("submiterrorok"))) << c.what;
        EXPECT_FALSE(Shown(Find("submitconnect"))) << c.what;
        // The refusal's message must appear exactly as the server sent it, while for the missing
        // answer any text will do.
        if (*c.expected) EXPECT_EQ(ErrorText(), c.expected);
        else EXPECT_FALSE(ErrorText().empty());
        // The password is planted by hand so that its absence after the pop shows that closing the
        // window clears it; otherwise nil would prove nothing.
        Lua("gPassEdit = 'secret'");
        manager->PopModal(manager->GetTopModalWindow()->GetIdString());
        Idle();
        EXPECT_EQ(Global("gPassEdit"), "nil") << c.what;
        Lua("dialogResult = nil");
        TSettings::DeleteSettings();
        std::filesystem::remove_all(mRoot + "/user");
        std::filesystem::create_directories(mRoot + "/user/common");
    }
}

// The first submission succeeds and leaves a good status behind. The second is turned down before
// a request is made, and must not be reported with that old status.
TEST_F(ServerSubmitTest, ASubmissionRefusedBeforeAnyRequestIsAFailureNotTheLastStatus) {
    Serve("<hiscore><score/></hiscore>");
    TSettings* settings = Player("Ann");
    settings->GetHiscores()->KeepScore(420, true);
    TServerSubmit* submit = Open();
    ASSERT_NE(submit, nullptr);
    Lua("SubmitToServer('Annie', '', '', false, false)");
    Settle(submit);
    ASSERT_EQ(Global("dialogResult"), "qualified");

    // dialogResult is deliberately not reset. If the second dialog closed with a result, the
    // assignment would overwrite it or the modal stack would shrink.
    submit = Open();
    ASSERT_NE(submit, nullptr);
    // The doubled backslashes hand Lua the decimal escapes 195 and 169, the two UTF-8 bytes of an
    // accented e.
    Lua("SubmitToServer('Ren\\195\\169', '', '', false, false)");  // not a safe name
    // With "qualified" still in dialogResult the loop in Settle does not run, so this is a single
    // turn. That is enough, as there is no answer to wait for.
    Settle(submit);
    EXPECT_FALSE(submit->IsWaiting());
    EXPECT_EQ(Global("dialogResult"), "qualified");  // the first dialog's, unchanged
    // The two entries are the one that was there before any dialog and the second dialog, still
    // open to show its message.
    EXPECT_EQ(manager->GetModalStack().size(), 2u);
    EXPECT_TRUE(Shown(Find("submiterror")));
    EXPECT_FALSE(ErrorText().empty());
}

}  // namespace
