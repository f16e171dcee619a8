// The window manager fed with synthetic event streams: mouse capture, focus, keys, the modal
// stack, messages and deferred destruction.
#include "lua/luacompat.h"

#include "foundation/config.h"
#include "lua/message.h"
#include "engine/platform.h"
#include "windowfixture.h"


namespace {

// Captures the mouse while pressed or hovered, as buttons do; pressed by a release inside it.
class TTestButton : public TWindow {
public:
    bool OnMouseMove(TPoint const&) override { Listen(); return true; }
    bool OnMouseDown(TPoint const&) override {
        Listen();
        pressed = true;
        return true;
    }
    // A release counts as a press only if the button went down on this window and the pointer has
    // not left it since. The capture is given up either way.
    bool OnMouseUp(TPoint const&) override {
        if (pressed) ++presses;
        pressed = false;
        TWindowManager::GetInstance()->RemoveMouseListener(this);
        return true;
    }
    // Clearing pressed here is what makes a later release harmless: after a press, a move off and
    // a release, presses is still 0.
    bool OnMouseLeave() override {
        pressed = false;
        ++leaves;
        TWindowManager::GetInstance()->RemoveMouseListener(this);
        return true;
    }
    void Listen() { TWindowManager::GetInstance()->AddMouseListener(this); }
    bool pressed = false;
    int presses = 0;
    int leaves = 0;
};

// Records every handler call it gets, as "Name(args)".
class TProbe : public TWindow {
public:
    // The answer comes from handles, so a test decides whether the event stops at this probe or
    // goes on to the next window.
    bool OnMouseDown(TPoint const& p) override { return Log("Down", p); }
    bool OnMouseUp(TPoint const& p) override { return Log("Up", p); }
    bool OnChar(char c) override { log.push_back(std::string("Char(") + c + ")"); return false; }
    bool OnUTF8Char(str s) override { log.push_back(std::string("UTF8(") + s.c_str() + ")"); return false; }
    // Returning false lets the message climb on, so one message can show up in the logs of a
    // child, its parent and the script.
    bool OnMessage(TMessage* m) override {
        log.push_back("Message(" + Describe(m) + ")");
        return false;
    }
    void OnSetFocus(TWindow*) override { log.push_back("Focus"); }
    bool Log(char const* what, TPoint const& p) {
        log.push_back(std::string(what) + "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")");
        return handles;
    }
    void TakeFocusOnPress() { AddFlagBits(kTakesFocus); }
    bool handles = false;
    std::vector<std::string> log;
};

// Counts its own deletion.
class TCountedMessage : public TMessage {
public:
    // The counter belongs to the test and must outlive the message, because the destructor writes
    // through this pointer.
    TCountedMessage(int* deleted) : TMessage(0, "nobody"), mDeleted(deleted) {}
    ~TCountedMessage() override { ++*mDeleted; }
    int* mDeleted;
};

// Notes the names of the messages it is shown and, on "A", posts a further one from inside the
// dispatch. "C" posts nothing itself, so the chain ends there.
class TRecordingHook : public TMessageHook {
public:
    explicit TRecordingHook(std::vector<std::string>* out) : mOut(out) {}
    bool HandleMessage(TMessage* m) override {
        mOut->push_back(GetMessageName(m).c_str());
        if (GetMessageName(m) == "A") {
            TWindowManager::GetInstance()->PostWindowMessage(NewWindowMessage(0, "C"));
        }
        return true;
    }
    std::vector<std::string>* mOut;
};

}  // namespace

TEST_F(WindowManagerTest, PressMoveOffReleaseDropsTheCaptureWithoutAPress) {
    // AddChild returns the window it was given, so casting back to the type created in the same
    // call is valid. The other tests rely on this too.
    auto* button = static_cast<TTestButton*>(AddChild(screen, TRect(100, 100, 200, 150), new TTestButton()));
    Send(TEvent::kMouseDown, 120, 120);
    EXPECT_TRUE(button->pressed);
    EXPECT_EQ(manager->GetMouseListeners().size(), 1u);
    // The button spans 100 to 200 across and 100 to 150 down, so (300, 300) lies outside it on
    // both axes.
    Send(TEvent::kMouseMove, 300, 300);  // off the button: it leaves and releases the capture
    EXPECT_FALSE(button->pressed);
    EXPECT_TRUE(manager->GetMouseListeners().empty());
    Send(TEvent::kMouseUp, 300, 300);
    EXPECT_EQ(button->presses, 0);
    // Pressed and released over it, it is pressed.
    Send(TEvent::kMouseDown, 120, 120);
    // The release need not hit the point of the press; it only has to fall inside the button.
    Send(TEvent::kMouseUp, 130, 130);
    EXPECT_EQ(button->presses, 1);
}

TEST_F(WindowManagerTest, PushingAModalTakesTheCaptureAway) {
    auto* button = static_cast<TTestButton*>(AddChild(screen, TRect(0, 0, 50, 50), new TTestButton()));
    Send(TEvent::kMouseDown, 10, 10);
    // No mouse event follows the push, so the leave counted below comes from PushModal itself.
    manager->PushModal(new TModalWindow());
    EXPECT_EQ(button->leaves, 1);
    EXPECT_FALSE(button->pressed);
    EXPECT_TRUE(manager->GetMouseListeners().empty());
}

TEST_F(WindowManagerTest, UnhandledEventsFallThroughToWhatLiesBeneath) {
    auto* under = static_cast<TProbe*>(AddChild(screen, TRect(0, 0, 100, 100), new TProbe()));
    auto* over = static_cast<TProbe*>(AddChild(screen, TRect(50, 50, 150, 150), new TProbe()));
    under->handles = true;
    // Both windows contain the point. The later child is asked first and sees it from its own
    // corner, (60 - 50, 70 - 50) = (10, 20). It does not handle the press, so the earlier child,
    // whose corner is at (0, 0), gets it as (60, 70).
    Send(TEvent::kMouseDown, 60, 70);
    EXPECT_EQ(over->log, (std::vector<std::string>{"Down(10,20)"}));
    EXPECT_EQ(under->log, (std::vector<std::string>{"Down(60,70)"}));
}

TEST_F(WindowManagerTest, UnhandledKeyDownAndReleaseBecomePressAnyKey) {
    // Nothing on the screen handles either event, so each turns into a message of type 4 whose
    // name tells the source: "raw:" with the key, or "mouse:up".
    Send(TEvent::kKeyDown, 0, 0, 'X');
    Send(TEvent::kMouseUp, 10, 10);
    EXPECT_EQ(script.received, (std::vector<std::string>{"4:raw:X", "4:mouse:up"}));

    // With overlay mouse events on, the modal root posts nothing; the manager posts "mouse:up".
    script.received.clear();
    TPlatform::SetConfig(TPlatform::kOverlayWindowMouseEvents, "1");
    Send(TEvent::kKeyDown, 0, 0, 'X');
    Send(TEvent::kMouseUp, 10, 10);
    // The setting is not part of the fixture, so it is put back before the check; otherwise later
    // tests would run with overlay mouse events on.
    TPlatform::SetConfig(TPlatform::kOverlayWindowMouseEvents, "");
    EXPECT_EQ(script.received, (std::vector<std::string>{"4:mouse:up"}));
}

TEST_F(WindowManagerTest, UnicodeCharactersReachOnUTF8CharThenOnChar) {
    auto* probe = static_cast<TProbe*>(AddChild(screen, TRect(0, 0, 10, 10), new TProbe()));
    manager->SetFocusWindow(probe);
    Send(TEvent::kUnicodeChar, 0, 0, 0x41);
    Send(TEvent::kUnicodeChar, 0, 0, 0xE9);
    // 0x41 fits in one byte and reaches both handlers, OnUTF8Char first. 0xE9 takes two bytes in
    // UTF-8, C3 A9, and is passed to OnUTF8Char alone.
    EXPECT_EQ(probe->log, (std::vector<std::string>{"UTF8(A)", "Char(A)", "UTF8(\xc3\xa9)"}));
    probe->log.clear();
    // The flag swallows a single character and clears itself: 'q' reaches no handler, and the flag
    // is false again afterwards.
    gIgnoreNextChar = true;
    Send(TEvent::kChar, 0, 0, 'q');
    EXPECT_TRUE(probe->log.empty());
    EXPECT_FALSE(gIgnoreNextChar);
}

TEST_F(WindowManagerTest, APressFocusesOnlyWindowsThatTakeTheFocus) {
    TModalWindow* dialog = new TModalWindow();
    manager->PushModal(dialog);
    auto* entry = static_cast<TProbe*>(AddChild(dialog, TRect(0, 0, 100, 20), new TProbe()));
    entry->TakeFocusOnPress();
    // This probe does not take the focus, so the search has to move up from the window that was
    // hit to its parent.
    auto* inner = static_cast<TProbe*>(AddChild(entry, TRect(0, 0, 10, 10), new TProbe()));
    AddChild(dialog, TRect(0, 50, 100, 100), new TProbe());  // a plain picture
    Send(TEvent::kMouseDown, 5, 5);  // on a descendant of the entry
    EXPECT_EQ(manager->GetFocus(), entry);
    // The focus arrives before the press does, so a window handling OnMouseDown already has it.
    // Both probes sit at their parent's corner, hence the same (5,5).
    EXPECT_EQ(entry->log, (std::vector<std::string>{"Focus", "Down(5,5)"}));  // focused on the way up
    EXPECT_EQ(inner->log, (std::vector<std::string>{"Down(5,5)"}));
    Send(TEvent::kMouseDown, 50, 60);  // on the picture: nothing on its chain takes the focus
    EXPECT_EQ(manager->GetFocus(), entry);
}

TEST_F(WindowManagerTest, MessagesPostedDuringDispatchComeOutInOrder) {
    std::vector<std::string> order;
    manager->GetMessageHooks().push_back(new TRecordingHook(&order));
    manager->PostWindowMessage(NewWindowMessage(0, "A"));
    manager->PostWindowMessage(NewWindowMessage(0, "B"));
    // One call empties the queue, including what is added on the way. "B" was queued before the
    // hook posted "C" in answer to "A", so "C" comes last.
    manager->DispatchMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(manager->GetQueuedMessageCount(), 0u);
}

TEST_F(WindowManagerTest, TargetedMessagesClimbToTheModalRootThenTheScript) {
    auto* parent = static_cast<TProbe*>(AddChild(screen, TRect(0, 0, 10, 10), new TProbe()));
    auto* child = static_cast<TProbe*>(AddChild(parent, TRect(0, 0, 10, 10), new TProbe()));
    TMessage* m = NewWindowMessage(3, "ok");
    // Without a target the message would not visit the probes; with one it starts at the child and
    // climbs.
    SetMessageTarget(m, child);
    manager->PostWindowMessage(m);
    // An idle event is enough to run the dispatch; the test does not call DispatchMessages itself.
    Send(TEvent::kIdle);
    EXPECT_EQ(child->log, (std::vector<std::string>{"Message(3:ok)"}));
    EXPECT_EQ(parent->log, (std::vector<std::string>{"Message(3:ok)"}));
    EXPECT_EQ(script.received, (std::vector<std::string>{"3:ok"}));
}

TEST_F(WindowManagerTest, AWindowDestroyedWithQueuedMessagesIsNeverReached) {
    auto* doomed = static_cast<TProbe*>(AddChild(screen, TRect(0, 0, 10, 10), new TProbe()));
    TWindow* inside = AddChild(doomed, TRect(0, 0, 5, 5));
    TMessage* m = NewWindowMessage(3, "late");
    // The target is a child of the doomed window, so the queue must forget the whole subtree and
    // not just the window passed to SafeDestroyWindow.
    SetMessageTarget(m, inside);
    manager->PostWindowMessage(m);
    // Detached first, so that the screen no longer refers to the window once it is destroyed. The
    // same order is kept for holder below.
    screen->OrphanChild(doomed);
    manager->SafeDestroyWindow(doomed);
    Send(TEvent::kIdle);  // destroys the window, then dispatches the message untargeted
    // Losing its target does not lose the message: it still arrives at the script.
    EXPECT_EQ(script.received, (std::vector<std::string>{"3:late"}));

    // A window deleted directly, with its parent, is forgotten by the queue too.
    TWindow* holder = AddChild(screen, TRect(0, 0, 10, 10));
    TWindow* target = AddChild(holder, TRect(0, 0, 5, 5));
    m = NewWindowMessage(3, "direct");
    SetMessageTarget(m, target);
    manager->PostWindowMessage(m);
    screen->OrphanChild(holder);
    // No call to the manager announces this deletion, so the queued target can only be cleared
    // through the destruction of the windows themselves.
    delete holder;
    Send(TEvent::kIdle);
    EXPECT_EQ(script.received.back(), "3:direct");
}

TEST_F(WindowManagerTest, UndeliverableMessagesAreDeleted) {
    int deleted = 0;
    manager->PopModal("_screen_");
    Send(TEvent::kIdle);  // destroys the screen; its kModalClosed waits with an empty stack
    EXPECT_EQ(manager->GetFocus(), nullptr);
    manager->PostWindowMessage(new TCountedMessage(&deleted));
    // With no modal window left there is nobody to deliver to. The message must be deleted exactly
    // once, and the script sees neither it nor the closing of the screen.
    manager->DispatchMessages();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(manager->GetQueuedMessageCount(), 0u);
    EXPECT_TRUE(script.received.empty());
}

TEST_F(WindowManagerTest, QuitNowEndsDispatchAtOnce) {
    // Type 5 makes the manager call the host's Exit with code 0. The message queued behind it is
    // not delivered in this dispatch.
    manager->PostWindowMessage(NewWindowMessage(5, ""));
    manager->PostWindowMessage(NewWindowMessage(0, "after"));
    manager->DispatchMessages();
    EXPECT_EQ(host.exits, (std::vector<int>{0}));
    EXPECT_TRUE(script.received.empty());
}

TEST_F(WindowManagerTest, PopModalByIdPopsThatDialogAndEverythingAbove) {
    TModalWindow* first = new TModalWindow();
    TModalWindow* second = new TModalWindow();
    manager->PushModal(first);
    manager->PushModal(second);
    // The ids are read while both dialogs exist; the idle event further down destroys them, and
    // the expected messages are built after that.
    str firstId = first->GetIdString();
    str secondId = second->GetIdString();
    // Naming the lower dialog takes the upper one with it. The screen is on top again, so it gets
    // the focus back and its clock runs.
    manager->PopModal(firstId);
    EXPECT_EQ(manager->GetTopModalWindow(), screen);
    EXPECT_EQ(manager->GetFocus(), screen);
    EXPECT_FALSE(screen->GetClock()->IsPaused());
    Send(TEvent::kIdle);  // deferred destruction announces both closings
    // Type 6 announces a closed dialog. The upper one is reported first, in the order the stack is
    // unwound.
    EXPECT_EQ(script.received, (std::vector<std::string>{"6:" + std::string(secondId.c_str()),
                                                          "6:" + std::string(firstId.c_str())}));
    // An unknown id leaves the stack as it is instead of popping whatever is on top.
    manager->PopModal("no such window");
    EXPECT_EQ(manager->GetTopModalWindow(), screen);
}

TEST_F(WindowManagerTest, PoppingTheScreenLeavesAnEmptyStackSafely) {
    manager->PushModal(new TModalWindow());
    // The screen is the bottom entry, so popping it removes the dialog above as well and empties
    // the stack.
    manager->PopModal("_screen_");
    EXPECT_EQ(manager->GetTopModalWindow(), nullptr);
    EXPECT_EQ(manager->GetScreen(), nullptr);
    // The script is told about the empty stack too, with a null top window.
    EXPECT_EQ(script.tops.back(), nullptr);
    // Time moves on and the screen is marked invalid, so neither an unchanged clock nor a valid
    // picture can explain the zero frames below.
    gTestNow += 1000;
    manager->InvalidateScreen();
    manager->DrawStack();  // nothing to draw, and the bottom window is not touched
    Send(TEvent::kIdle);
    Send(TEvent::kMouseDown, 5, 5);
    EXPECT_EQ(renderer.frames, 0);
}

TEST_F(WindowManagerTest, CloseMessagesPopDownToTheNamedDialog) {
    TModalWindow* dialog = new TModalWindow();
    dialog->SetName("options");
    manager->PushModal(dialog);
    manager->PostWindowMessage(NewWindowMessage(1, ""));  // no name: swallowed
    manager->DispatchMessages();
    EXPECT_EQ(manager->GetTopModalWindow(), dialog);
    EXPECT_TRUE(script.received.empty());
    // With a name the same message type closes a dialog: the stack is popped down through
    // "options", leaving the screen on top.
    manager->PostWindowMessage(NewWindowMessage(1, "options"));
    manager->DispatchMessages();
    EXPECT_EQ(manager->GetTopModalWindow(), screen);
}

TEST_F(WindowManagerTest, PushedModalTakesItsParentsSizeAndPausesTheClockBelow) {
    TModalWindow* dialog = new TModalWindow();
    manager->PushModal(dialog);
    EXPECT_EQ(dialog->GetParent(), screen);
    // The test gives the dialog no size, so 800 by 600 is what the push gave it from its parent.
    EXPECT_EQ(dialog->GetWindowWidth(), 800u);
    EXPECT_EQ(dialog->GetWindowHeight(), 600u);
    EXPECT_TRUE(screen->GetClock()->IsPaused());
    EXPECT_FALSE(dialog->GetClock()->IsPaused());
    EXPECT_EQ(manager->GetFocus(), dialog);
    EXPECT_EQ(script.tops.back(), dialog);
    EXPECT_EQ(script.types, (std::vector<std::string>{"XSellWindow"}));
}

TEST(WindowManagerScript, AttachingDefinesSetTopModalOnlyInTheScriptState) {
    class TStateScript : public TRecordingScript {
    public:
        // The base class returns a null state. Attaching needs a real one here, as that is where
        // SetTopModalOnly gets defined.
        lua_State* GetLuaState() override { return L; }
        lua_State* L = luaL_newstate();
    } stateScript;
    TWindowManager manager;
    manager.AttachWindowScript(&stateScript);
    // luaL_dostring returns 0 on success, so calling an undefined function would already stop the
    // test here.
    ASSERT_EQ(luaL_dostring(stateScript.L, "SetTopModalOnly(true)"), 0);
    EXPECT_TRUE(manager.GetTopModalOnly());
    // A nil argument counts as false and switches the mode off again.
    ASSERT_EQ(luaL_dostring(stateScript.L, "SetTopModalOnly(nil)"), 0);
    EXPECT_FALSE(manager.GetTopModalOnly());
    lua_close(stateScript.L);
}

TEST_F(WindowManagerTest, OverlaysAreAskedFirstWhenOverlayMouseIsOn) {
    auto* below = static_cast<TProbe*>(AddChild(screen, TRect(0, 0, 100, 100), new TProbe()));
    below->handles = true;
    auto* overlay = new TProbe();
    overlay->SetWindowSize(100, 100);
    overlay->handles = true;
    // The overlay is not a child of the screen; it takes part through this list alone.
    manager->GetOverlayWindows().push_back(overlay);
    Send(TEvent::kMouseDown, 5, 5);  // off: overlays play no part in mouse routing
    EXPECT_TRUE(overlay->log.empty());
    TPlatform::SetConfig(TPlatform::kOverlayWindowMouseEvents, "1");
    Send(TEvent::kMouseDown, 5, 5);
    TPlatform::SetConfig(TPlatform::kOverlayWindowMouseEvents, "");
    EXPECT_EQ(overlay->log, (std::vector<std::string>{"Down(5,5)"}));
    // Still 1 from the first press: the overlay handled the second, so it did not reach the window
    // beneath.
    EXPECT_EQ(below->log.size(), 1u);
    EXPECT_EQ(manager->GetMouseWindow(), overlay);
}

TEST_F(WindowManagerTest, LeavingTheGameWindowReleasesEveryCapture) {
    auto* a = static_cast<TTestButton*>(AddChild(screen, TRect(0, 0, 50, 50), new TTestButton()));
    auto* b = static_cast<TTestButton*>(AddChild(screen, TRect(60, 0, 110, 50), new TTestButton()));
    a->Listen();
    b->Listen();
    // Each OnMouseLeave removes its window from the listener list, so the manager has to reach
    // both although the list shrinks during the walk.
    Send(TEvent::kMouseLeave);
    EXPECT_EQ(a->leaves, 1);
    EXPECT_EQ(b->leaves, 1);
    EXPECT_TRUE(manager->GetMouseListeners().empty());
}

// A press outside the only listener ends its capture and still reaches the window under the
// pointer; a press inside a listener that keeps listening goes to the listener alone.
TEST_F(WindowManagerTest, APressThatEndsTheLastCaptureReachesTheWindowBelow) {
    auto* held = static_cast<TTestButton*>(AddChild(screen, TRect(0, 0, 50, 50), new TTestButton()));
    auto* below = static_cast<TProbe*>(AddChild(screen, TRect(60, 0, 110, 50), new TProbe()));
    held->Listen();
    // x = 70 is outside the listener, which ends at 50, and 10 pixels into the probe that starts
    // at 60.
    Send(TEvent::kMouseDown, 70, 10);
    EXPECT_EQ(held->leaves, 1);
    EXPECT_EQ(below->log, (std::vector<std::string>{"Down(10,10)"}));

    // Covers the same rectangle as the probe, so the unchanged log below shows that the press
    // stopped at the listener.
    auto* over = static_cast<TTestButton*>(AddChild(screen, TRect(60, 0, 110, 50), new TTestButton()));
    held->Listen();
    over->Listen();
    Send(TEvent::kMouseDown, 70, 10);  // one capture ends, the one under the pointer takes the press
    EXPECT_TRUE(over->pressed);
    EXPECT_EQ(below->log.size(), 1u);
}

TEST_F(WindowManagerTest, AListenerThatOpensADialogEndsTheWalk) {
    class TOpener : public TTestButton {
    public:
        // Opening the dialog takes all captures away while the manager is still walking its
        // listeners. Going on to older ones would offer the release to windows now under the
        // dialog.
        bool OnMouseUp(TPoint const&) override {
            TWindowManager::GetInstance()->PushModal(new TModalWindow());
            return true;
        }
    };
    auto* other = static_cast<TTestButton*>(AddChild(screen, TRect(0, 0, 50, 50), new TTestButton()));
    auto* opener = static_cast<TOpener*>(AddChild(screen, TRect(0, 0, 50, 50), new TOpener()));
    other->Listen();
    opener->Listen();  // the newest listener is asked first
    // Set by hand so that a release reaching this button would be counted; without it, presses
    // would stay 0 even if the walk went on.
    other->pressed = true;
    Send(TEvent::kMouseUp, 10, 10);
    EXPECT_NE(manager->GetTopModalWindow(), screen);
    EXPECT_EQ(other->presses, 0);  // it only lost its capture to the new dialog
    EXPECT_EQ(other->leaves, 1);
}

TEST_F(WindowManagerTest, HooksAndDefaultFocusGetTheMessageALuaPostCarries) {
    class TStateScript : public TRecordingScript {
    public:
        lua_State* GetLuaState() override { return L; }
        lua_State* L = luaL_newstate();
    } stateScript;
    manager->AttachWindowScript(&stateScript);
    // Installed before the message is pushed, so that Lua knows how to treat the object it is
    // given.
    InstallMessageMetatable(stateScript.L);
    TMessage* carried = CreateNamedMessage(0, "from lua");
    LPCD::Push(stateScript.L, carried);  // Lua owns it now
    // Created while the carried message is still on top of the Lua stack. Type and name are then
    // copied, so the wrapper looks like the message it stands for.
    auto* wrapper = new TLuaMessageWrapper(stateScript.L);
    wrapper->mType = carried->mType;
    wrapper->mName = carried->mName;

    class TIdentityHook : public TMessageHook {
    public:
        explicit TIdentityHook(TMessage** seen) : mSeen(seen) {}
        bool HandleMessage(TMessage* m) override {
            *mSeen = m;
            return true;
        }
        TMessage** mSeen;
    };
    TMessage* seen = nullptr;
    manager->GetMessageHooks().push_back(new TIdentityHook(&seen));
    manager->PostWindowMessage(wrapper);
    manager->DispatchMessages();
    // Compares addresses, not contents: the hook must be handed the message Lua owns, although the
    // wrapper was what got posted.
    EXPECT_EQ(seen, carried);
    // The manager must also go before the local stateScript it is attached to, which is destroyed
    // when the test body ends, ahead of TearDown.
    manager.reset();  // the wrapper is gone; the state still holds the carried message
    lua_close(stateScript.L);
}
