// Dialogs run from Lua through the dialog framework: modal results, waits and queues.
#include "winscriptfixture.h"

namespace {

char const* const kOkDialog =
    "MakeDialog { Window { name = 'panel', x = 0, y = 0, w = 200, h = 100,"
    "  Button { name = 'ok', x = 10, y = 10, w = 50, h = 20, close = true } } }";

}  // namespace

TEST_F(WinScriptTest, AClosingButtonEndsDoModalWithItsName) {
    AddFile("assets/scripts/ok.lua", kOkDialog);
    RunDriver("return function() result = DoModal('scripts/ok.lua') done = true end");
    ASSERT_EQ(manager->GetModalStack().size(), 2u);
    EXPECT_EQ(manager->GetTopModalWindow()->GetName(), "scripts/ok.lua");
    ASSERT_NE(Find("ok"), nullptr);
    // Unset globals read as "nil": the driver is still suspended inside DoModal, with the screen
    // and the dialog on the stack.
    EXPECT_EQ(Global("done"), "nil");

    Click(20, 15);
    Idle();
    Idle();
    EXPECT_EQ(Global("done"), "true");
    EXPECT_EQ(Global("result"), "ok");
    EXPECT_EQ(Global("gReturnValue"), "nil");
    EXPECT_EQ(manager->GetModalStack().size(), 1u);
}

TEST_F(WinScriptTest, CloseWindowHandsItsValueToDoModal) {
    AddFile("assets/scripts/cmd.lua",
            "MakeDialog { Button { name = 'go', x = 0, y = 0, w = 40, h = 40,"
            "  command = function() pressed = GetButtonName() CloseWindow( 42 ) end } }");
    RunDriver("return function() result = DoModal('scripts/cmd.lua') end");
    Click(5, 5);
    Idle();
    Idle();
    EXPECT_EQ(Global("pressed"), "go");
    // The button has no close = true, so the result is the argument of CloseWindow and not the
    // button's name.
    EXPECT_EQ(Global("result"), "42");
    EXPECT_EQ(manager->GetModalStack().size(), 1u);
}

TEST_F(WinScriptTest, HandleGetMessageWaitsOneTurnWithNilAndForAMessageWithout) {
    // An explicit nil and no argument are different here: nil gives up after one turn, while the
    // bare call sleeps through idle turns until a message comes.
    RunDriver(
        "return function() step = 1 HandleGetMessage( nil ) step = 2"
        " local m = HandleGetMessage() step = 3 got = m.name gotType = m.type end");
    EXPECT_EQ(Number("step"), 1);
    EXPECT_EQ(script->GetWaitState(), TWindowScript::kWaiting);
    Idle();
    EXPECT_EQ(Number("step"), 2);
    Idle(1000);
    EXPECT_EQ(Number("step"), 2);
    Post(1000, "hello");
    Idle();
    EXPECT_EQ(Number("step"), 3);
    EXPECT_EQ(Global("got"), "hello");
    EXPECT_EQ(Number("gotType"), 1000);
}

TEST_F(WinScriptTest, MessagesArrivingWhileNothingWaitsAreQueuedAndTakenNewestFirst) {
    script->OnMessage(CreateNamedMessage(0, "first"), nullptr);
    script->OnMessage(CreateNamedMessage(0, "second"), nullptr);
    // WaitForMessage takes from the end of gMessageQueue, so 'second' comes out before 'first'.
    // Both are there already, so a and b are set before RunDriver returns; the third call has
    // deferQueue on and suspends although 'kept' is queued.
    RunDriver(
        "return function() a = WaitForMessage().name b = WaitForMessage().name"
        " table.insert( gMessageQueue, 'kept' ) c = WaitForMessage( nil, true ) c = c or 'none' end");
    EXPECT_EQ(Global("a"), "second");
    EXPECT_EQ(Global("b"), "first");
    // With deferQueue the queue is left alone: one idle turn ends the wait without a message.
    Idle();
    EXPECT_EQ(Global("c"), "none");
    EXPECT_EQ(Global("message"), "userdata");  // the last message taken from the queue
}

TEST_F(WinScriptTest, AMessagePostedFromLuaComesBackAsTheSameValue) {
    // The loop is needed because WaitForMessage can come back without a message after an idle
    // turn. The comparison is between the two values themselves, not their names.
    RunDriver(
        "return function() sent = CreateNamedMessage( kUserMessageBase + 1, 'mine' ) PostMessage( sent )"
        " local got repeat got = WaitForMessage() until got same = ( got == sent ) name = got.name end");
    Idle();
    EXPECT_EQ(Global("same"), "true");
    EXPECT_EQ(Global("name"), "mine");
}

TEST_F(WinScriptTest, NestedDoModalRemembersAnOuterCloseSeenByTheInnerWait) {
    AddFile("assets/scripts/outer.lua",
            "MakeDialog { Button { name = 'open', x = 0, y = 0, w = 40, h = 40,"
            "  command = function() innerResult = DoModal( 'scripts/inner.lua' ) end } }");
    AddFile("assets/scripts/inner.lua",
            "MakeDialog { Button { name = 'shut', x = 100, y = 100, w = 40, h = 40, close = true } }");
    RunDriver("return function() outerId = 'unset' outerResult = DoModal( 'scripts/outer.lua' ) finished = true end");
    std::string outerId = manager->GetTopModalWindow()->GetIdString().c_str();
    Click(5, 5);
    Idle();
    ASSERT_EQ(manager->GetModalStack().size(), 3u);
    // The outer dialog's close notice arrives while the inner dialog waits.
    Post(TMessage::kModalClosed, outerId);
    Idle();
    // The notice is for the outer dialog, so the inner DoModal keeps waiting and holds on to it.
    // Once the inner one closes, the outer DoModal finds its notice remembered and returns without
    // a second one.
    EXPECT_EQ(Global("finished"), "nil");
    Click(110, 110);
    Idle();
    Idle();
    EXPECT_EQ(Global("innerResult"), "shut");
    EXPECT_EQ(Global("finished"), "true");
}

TEST_F(WinScriptTest, PauseEndsEarlyOnAKeyAndKeepsOtherMessagesForLater) {
    // Two turns of 10 make the 20 waited, far short of 500. 'other' arrives first but does not end
    // the pause; it is kept and returned by the later WaitForMessage.
    RunDriver(
        "return function() started = GetTimer() Pause( 500, true ) waited = GetTimer() - started"
        " later = WaitForMessage().name end");
    Post(0, "other");
    Idle(10);
    Post(TMessage::kPressAnyKey, "raw:a");
    Idle(10);
    EXPECT_EQ(Number("waited"), 20);
    EXPECT_EQ(Global("later"), "other");
}

TEST_F(WinScriptTest, PauseRunsItsTimeWithoutAKey) {
    RunDriver("return function() Pause( 100 ) done = GetTimer() end");
    for (int i = 0; i < 5; i++) Idle(30);
    // The timer starts at 1000 and moves in steps of 30: 1090 is short of the 1100 the pause
    // needs, so it ends at 1120, on the fourth of the five turns.
    EXPECT_EQ(Number("done"), 1000 + 4 * 30);
}

TEST_F(WinScriptTest, DisplaySplashWithoutMovieOrPictureLeavesTheStackAsItWas) {
    RunDriver("return function() DisplaySplash( '', nil, 1000 ) done = true end");
    // No idle turn was given: with nothing to show, the call returns without waiting.
    EXPECT_EQ(Global("done"), "true");
    EXPECT_EQ(manager->GetModalStack().size(), 1u);
}

TEST_F(WinScriptTest, DisplaySplashWhosePictureCannotLoadReturnsAfterItsTwoPauses) {
    RunDriver("return function() DisplaySplash( 'none.swf', 'missing.png', 5000 ) done = GetTimer() end");
    EXPECT_EQ(Global("done"), "nil");
    for (int i = 0; i < 6; i++) Idle(25);
    // Done at 1100, the fourth turn of 25, so the two pauses come to 100 and the 5000 asked for is
    // not waited out; the last two turns change nothing.
    EXPECT_EQ(Number("done"), 1100);
    EXPECT_EQ(manager->GetModalStack().size(), 1u);
}

TEST_F(WinScriptTest, DisplayDialogReadsItsScriptAndShowsTheTable) {
    AddFile("assets/scripts/msg.lua",
            "shownBody = gDialogTable.body MakeDialog { Button { name = 'yes', x = 0, y = 0, w = 9, h = 9, close = true } }");
    // A table without a script yields nil at once, so the second call is reached within the same
    // RunDriver.
    RunDriver(
        "return function() empty = DisplayDialog( {} ) answer = DisplayDialog( { 'scripts/msg.lua', body = 'b' } ) end");
    // Set while the dialog's script runs, so gDialogTable has to be filled in before the script is
    // loaded.
    EXPECT_EQ(Global("shownBody"), "b");
    Click(1, 1);
    Idle();
    Idle();
    EXPECT_EQ(Global("answer"), "yes");
    EXPECT_EQ(Global("empty"), "nil");
}

// A screen or dialog whose script cannot open (a syntax error, a script that makes no window)
// leaves no empty modal behind: the screen's caller gets nil and the error after the message,
// and a dialog shows the built-in message in its place; both name the script in the log.
TEST_F(WinScriptTest, AScriptThatCannotOpenShowsTheBuiltInMessageAndGoesOn) {
    // Missing its closing braces, this one fails to compile, while the empty file compiles and
    // makes no window: two ways to fail, one outcome.
    AddFile("assets/scripts/cut.lua", "MakeDialog { Button {");
    AddFile("assets/scripts/empty.lua", "");
    for (char const* file : {"scripts/cut.lua", "scripts/empty.lua"}) {
        SCOPED_TRACE(file);
        size_t depth = manager->GetModalStack().size();
        // Captured per file: Google Test allows one stderr capture at a time, so it has to be
        // fetched before the loop comes round again.
        testing::internal::CaptureStderr();
        // DoModal hands back nil and the error text, but not before its message is dismissed, so
        // the driver waits twice, once for each call.
        RunDriver(std::string("return function() result, failure = DoModal( '") + file +
                  "' ) answer = DisplayDialog( { '" + file + "', body = 'b' } ) done = true end");
        EXPECT_EQ(manager->GetModalStack().size(), depth + 1) << "the message stands alone";
        Click(400, 390);  // the message's OK
        Idle();
        Idle();
        EXPECT_EQ(Global("result"), "nil");
        EXPECT_NE(Global("failure").find(file), std::string::npos) << Global("failure");
        Click(400, 390);  // the message's OK
        Idle();
        Idle();
        EXPECT_EQ(Global("done"), "true");
        EXPECT_EQ(manager->GetModalStack().size(), depth);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(std::string("The screen ") + file + " could not open"), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("The dialog ") + file + " could not open"), std::string::npos) << log;
    }
}
