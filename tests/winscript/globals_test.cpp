// The window script's globals and the framework's helpers, as dialog code calls them.
#include "winscriptfixture.h"

#include "windows/dialog.h"

TEST(WindowScriptText, TagHotKeyUnderlinesTheFirstMatchingLetter) {
    struct Case { char const* key; char const* label; char const* tagged; };
    // The first matching letter is wrapped and the rest stays as it was; a key that is absent from
    // the label, like q in Exit, or empty leaves the label unchanged.
    Case const cases[] = {
        {"S", "Save", "<u>S</u>ave"},
        {"x", "Exit", "E<u>x</u>it"},
        {"q", "Exit", "Exit"},
        {"", "Exit", "Exit"},
        {"@x", "Exit", "E<u>x</u>it"},  // only the key's last byte counts
    };
    for (Case const& c : cases) EXPECT_EQ(TWindowScript::TagHotKey(c.key, c.label, ""), c.tagged) << c.key;
}

TEST(WindowScriptText, StripKeyFromLabelTakesTheByteAfterTheAmpersand) {
    struct Case { char const* label; char const* stripped; char const* key; };
    // The ampersand goes in each case that has one, but a key comes back just for the plain letter
    // after it. In the last label the next byte is 0xC3, the first half of a two-byte UTF-8
    // letter, which gives no key.
    Case const cases[] = {{"E&xit", "Exit", "@x"}, {"Exit", "Exit", ""}, {"Exit&", "Exit", ""},
                          {"&\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", ""}};
    for (Case const& c : cases) {
        str key;
        EXPECT_EQ(TWindowScript::StripKeyFromLabel(c.label, &key), c.stripped) << c.label;
        EXPECT_EQ(key, c.key) << c.label;
    }
}

TEST_F(WinScriptTest, LookupsAnswerForMissingWindowsAndLiteralLabels) {
    // A leading # marks literal text, returned without the mark; the label of an unknown window is
    // its name with a suffix rather than nil.
    Lua("depthScreen = GetWindowDepth() id = PushModal( 'one' ) depthOne = GetWindowDepth()"
        " missing = GetLabel( 'nothing' ) literal = GetString( '#Hello' )"
        " tagged = TagHotKey( 'S', 'Save' ) stripped, key = StripKeyFromLabel( 'E&xit' )");
    EXPECT_EQ(Number("depthScreen"), 1);
    EXPECT_EQ(Number("depthOne"), 2);
    EXPECT_EQ(Global("missing"), "nothing_is_not_found");
    EXPECT_EQ(Global("literal"), "Hello");
    EXPECT_EQ(Global("tagged"), "<u>S</u>ave");
    EXPECT_EQ(Global("key"), "@x");
    EXPECT_EQ(Global("id"), manager->GetTopModalWindow()->GetIdString().c_str());
}

TEST_F(WinScriptTest, TheParentStackKeepsItsLastEntryAndUnknownTypesCreateNothing) {
    Lua("PopWindow() PopWindow()");
    // The stack holds just the screen here, and both pops leave it there, so new windows still
    // have a parent.
    EXPECT_EQ(script->GetParentDepth(), 1u);
    EXPECT_EQ(script->GetCurrentParent(), screen);
    Lua("made = GenericCreate( { typename = 'NoSuchType' } )");
    EXPECT_EQ(Global("made"), "false");
    EXPECT_EQ(script->GetParentDepth(), 1u);
    EXPECT_TRUE(screen->GetChildren().empty());
}

TEST_F(WinScriptTest, AWindowOfATypeThatCreatesNothingLeavesItsParentAlone) {
    // "Bitmap" is registered with no picture class linked in.
    Lua("MakeDialog { Window { name = 'panel', x = 0, y = 0, w = 100, h = 100,"
        "  Bitmap { name = 'pic', image = 'p.png' }, Button { name = 'after', x = 1, y = 1, w = 5, h = 5 } } }");
    TWindow* panel = screen->GetChildWindow("panel", -1);
    ASSERT_NE(panel, nullptr);
    // Depth 1 asks for a direct child: had the failed Bitmap popped a parent it never pushed,
    // 'after' would have ended up outside the panel.
    ASSERT_NE(panel->GetChildWindow("after", 1), nullptr);
    EXPECT_EQ(script->GetParentDepth(), 1u);
}

TEST_F(WinScriptTest, StylesLastToTheEndOfTheDescriptionThatSetsThem) {
    // 'inner' gives no width and takes the 33 from the style set in 'outer'. 'after' stands beside
    // 'outer', where that style no longer holds.
    Lua("MakeDialog { Window { name = 'outer', x = 0, y = 0, w = 300, h = 300, SetStyle( { w = 33 } ),"
        "  Window { name = 'inner', x = 0, y = 0, h = 5 } }, Window { name = 'after', x = 0, y = 0, h = 5 } }"
        " left = gCurrentDefaultStyle.w");
    EXPECT_EQ(screen->GetChildWindow("inner", -1)->GetWindowWidth(), 33u);
    EXPECT_NE(screen->GetChildWindow("after", -1)->GetWindowWidth(), 33u);
    EXPECT_EQ(Global("left"), "nil");
}

TEST_F(WinScriptTest, FrameworkHelpersComputeAsDescribed) {
    // DistributeX splits the width into one more gap than there are items: 400 / 4 = 100, so the
    // positions are 100, 200 and 300.
    Lua("gDialogWidth = 400 d3 = DistributeX( 3 ) x1, x2, x3 = d3[1], d3[2], d3[3]"
        " function _SetState( k, v ) stored = ( stored or '' ) .. k .. '=' .. v .. ';' end"
        " SetState( 'flag', true ) SetState( 'n', 5 ) SetState( 'off', false )"
        " c = Color( 255, 0, 51 ) ca = c[4] cb = c[3]");
    EXPECT_EQ(Number("x1"), 100);
    EXPECT_EQ(Number("x2"), 200);
    EXPECT_EQ(Number("x3"), 300);
    // The replaced _SetState shows what SetState passes down: true as 1 and false as 0.
    EXPECT_EQ(Global("stored"), "flag=1;n=5;off=0;");
    // No alpha was given, so it becomes 1; the blue 51 is scaled to 51 / 255 = 0.2.
    EXPECT_EQ(Number("ca"), 1);
    EXPECT_NEAR(Number("cb"), 0.2, 1e-9);
}

TEST_F(WinScriptTest, CreatedWindowsReportTheirSizeAndCanBeFoundMovedAndDestroyed) {
    Lua("MakeDialog { Window { name = 'panel', x = 0, y = 0, w = 120, h = 80 } }"
        " w, h = gDialogWidth, gDialogHeight SetPosition( 'panel', 7, 9 )");
    EXPECT_EQ(Number("w"), 120);
    EXPECT_EQ(Number("h"), 80);
    TWindow* panel = screen->GetChildWindow("panel", -1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetRect().left, 7);
    EXPECT_EQ(panel->GetRect().top, 9);
    // Lookups by name fail as soon as the window is destroyed; the list of children is checked
    // after an idle turn.
    Lua("DestroyWindow( 'panel' ) found = EnableWindow( 'panel', true )");
    EXPECT_EQ(Global("found"), "false");
    Idle();
    EXPECT_TRUE(screen->GetChildren().empty());
}

TEST_F(WinScriptTest, FillRectClipsToTheScreenAndFillsAtOnce) {
    screen->SetWindowSize(800, 600);
    // The sides are left, top, right and bottom: -5 is raised to 0 and 900 cut to the screen's
    // width of 800. The fill reaches the renderer during the call, without waiting for a draw.
    Lua("FillRect( { -5, 10, 900, 20 }, { 1, 0.5, 0, 1 } )");
    ASSERT_EQ(renderer.fills.size(), 1u);
    EXPECT_EQ(renderer.fills[0].left, 0);
    EXPECT_EQ(renderer.fills[0].right, 800);
    EXPECT_EQ(renderer.fills[0].bottom, 20);
    EXPECT_FLOAT_EQ(renderer.colours[0].g, 0.5f);
}

TEST_F(WinScriptTest, AFailedResumeLeavesTheScriptRunningCodeDirectly) {
    RunDriver("return function() local m = HandleGetMessage() error( 'broken' ) end");
    // HandleGetMessage takes this one, and the error follows it. The dead coroutine can't receive
    // the next message, which goes to gMessageQueue, so the count below is 1 and not 2.
    Post(0, "wake");
    Idle();
    EXPECT_EQ(script->GetWaitState(), TWindowScript::kResumeFailed);
    EXPECT_FALSE(script->CoroutineActive());
    Post(0, "later");
    Idle();
    Lua("queued = table.getn( gMessageQueue )");
    EXPECT_EQ(Number("queued"), 1);
}

TEST_F(WinScriptTest, ADialogBuildsItselfFromItsScriptAndShowsItsTexts) {
    AddFile("dlg.lua",
            "body, title = gDialogTable.body, gDialogTable.title"
            " MakeDialog { Button { name = 'ok', x = 0, y = 0, w = 20, h = 20, close = true } }");
    // An endless loop keeps the coroutine waiting for messages, so it can serve the dialog and is
    // still active after it closes.
    RunDriver("return function() while true do WaitForMessage() end end");
    // The texts hold quotes and the Lua long-bracket marks ]] and [[, which could cut a string
    // literal short if they were pasted into code as they are.
    TDialog* dialog = manager->DisplayDialog("dlg.lua", "a ]] \"quoted\" 'b'", "T[[itle", "dialog");
    EXPECT_EQ(manager->GetTopModalWindow(), dialog);
    EXPECT_EQ(Global("body"), "a ]] \"quoted\" 'b'");
    EXPECT_EQ(Global("title"), "T[[itle");
    ASSERT_NE(dialog->GetChildWindow("ok", -1), nullptr);
    Click(5, 5);
    Idle();
    Idle();
    EXPECT_EQ(manager->GetModalStack().size(), 1u);
    EXPECT_TRUE(script->CoroutineActive());
}

TEST_F(WinScriptTest, ADialogSwallowsWebAddressMessages) {
    TDialog* dialog = manager->DisplayDialog("", "", "", "d");
    TMessage empty(0, "http=");
    EXPECT_TRUE(dialog->OnMessage(&empty));
    TMessage other(0, "plain");
    EXPECT_FALSE(dialog->OnMessage(&other));
    TMessage close(TMessage::kCloseWindow, "d");
    EXPECT_TRUE(dialog->OnMessage(&close));
    EXPECT_EQ(manager->GetModalStack().size(), 1u);
}

TEST_F(WinScriptTest, CodeSuspendedInAPlainYieldGetsNoMessagesButCommandsRunAtOnce) {
    RunDriver("return function() Yield() resumedBy = 'task' end");
    lua_State* L = script->GetState();
    // Running the chunk leaves the returned function on top of the Lua stack, where TLuaFunction
    // picks it up.
    luaL_dostring(L, "return function() ran = true end");
    TLuaFunction command(L);
    // A plain Yield is not a wait for messages, so the message is neither delivered nor queued,
    // while the command that came with it runs directly.
    EXPECT_FALSE(script->OnMessage(CreateNamedMessage(0, "dropped"), &command));
    EXPECT_EQ(Global("ran"), "true");
    EXPECT_EQ(Global("resumedBy"), "nil");
    Lua("queued = table.getn( gMessageQueue )");
    EXPECT_EQ(Number("queued"), 0);
}

TEST_F(WinScriptTest, AMovieThatCannotStartLeavesNoMovieHeld) {
    Lua("started = StartMovie( 'missing.swf', false, false ) playing = IsMoviePlaying() StopMovie()"
        " empty = StartMovie( '', true, true )");
    EXPECT_EQ(Global("started"), "false");
    EXPECT_EQ(Global("playing"), "false");
    EXPECT_EQ(Global("empty"), "false");
    script->CloseRequested();
}

TEST_F(WinScriptTest, CloseMessagesNameTheCurrentParentAndParentPostsGoBelowTheTopModal) {
    Lua("id = PushModal( 'dlg' ) close = CreateCloseMessage() closeName = close.name closeType = close.type"
        " PostMessageToParent( CreateNamedMessage( kUserMessageBase, 'up' ) )");
    // PushModal made the new dialog the current parent. CreateCloseMessage just builds the
    // message, so the single queued one is the post to the parent.
    EXPECT_EQ(Global("closeName"), Global("id"));
    EXPECT_EQ(Number("closeType"), TMessage::kCloseWindow);
    EXPECT_EQ(manager->GetQueuedMessageCount(), 1u);
}
