// Modal windows: hot keys, default and cancel actions, focus hand-over, the closing
// announcement and the window animations that run in their task lists.
#include "foundation/tasklist.h"
#include "windows/windowanim.h"
#include "windowfixture.h"

namespace {

class TTestButton : public TWindow {
public:
    int presses = 0;
    int commands = 0;
    bool isDefault = false;
    bool isCancel = false;
};

class TTestButtonAccess : public TModalButtonAccess {
public:
    bool IsButton(TWindow* w) override { return dynamic_cast<TTestButton*>(w) != nullptr; }
    // The cast is unchecked, so this and the methods below must be given only windows that
    // IsButton has accepted.
    bool IsDefaultButton(TWindow* w) override { return static_cast<TTestButton*>(w)->isDefault; }
    bool IsCancelButton(TWindow* w) override { return static_cast<TTestButton*>(w)->isCancel; }
    // Presses and commands are counted apart: hot keys arrive here, whereas Enter and Escape go
    // through DoCommand.
    void Press(TWindow* w) override { ++static_cast<TTestButton*>(w)->presses; }
    bool DoCommand(TWindow* w) override {
        ++static_cast<TTestButton*>(w)->commands;
        return true;
    }
};

class TAnimated : public TWindow {
public:
    // Returns true on the first two steps and false on the third, which asks the animation to
    // stop.
    bool OnTaskAnimate() override { return ++steps < 3; }
    int steps = 0;
};

}  // namespace

class ModalWindowTest : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        // The access is set before the dialog exists and, in TearDown, cleared after the windows
        // are gone, so it is in place for the dialog's whole life.
        TModalButtonAccess::Set(&access);
        dialog = new TModalWindow();
        dialog->SetName("dialog");
        manager->PushModal(dialog);
    }
    void TearDown() override {
        WindowManagerTest::TearDown();
        TModalButtonAccess::Set(nullptr);
    }
    TTestButton* Button(TWindow* parent, char const* name) {
        auto* b = static_cast<TTestButton*>(AddChild(parent, TRect(0, 0, 10, 10), new TTestButton()));
        b->SetName(name);
        return b;
    }
    TTestButtonAccess access;
    TModalWindow* dialog = nullptr;
};

TEST(NormalizeKeyString, ListsModifiersInOneOrderAndKeepsTheLastCharacter) {
    struct Case { char const* key; char const* normal; };
    // The output order is shift, ctrl, alt, whatever the input order or case, and "Control"
    // shortens to "ctrl". Of the key itself the last character stays, so "ALT-f4" becomes "alt-4",
    // not a function key.
    Case cases[] = {
        {"Control-Shift-q", "shift-ctrl-Q"}, {"a", "A"}, {"@x", "@X"},
        {"ALT-f4", "alt-4"}, {"ctrl-alt-shift-z", "shift-ctrl-alt-Z"}, {"@", "@"},
    };
    for (Case const& c : cases) EXPECT_EQ(TModalWindow::NormalizeKeyString(c.key), c.normal) << c.key;
}

TEST_F(ModalWindowTest, HotKeysPressTheirButtonsAndSwallowTheNextCharacter) {
    TTestButton* any = Button(dialog, "any");
    TTestButton* plain = Button(dialog, "plain");
    dialog->AddHotkey("@x", "any");
    dialog->AddHotkey("y", "plain");
    Send(TEvent::kKeyDown, 0, 0, 'X', TEvent::kShift);  // "@" fires whatever is held
    EXPECT_EQ(any->presses, 1);
    EXPECT_TRUE(gIgnoreNextChar);
    // The character that follows a hot key's key press must not be typed anywhere. The flag
    // swallows exactly one and is then cleared.
    Send(TEvent::kChar, 0, 0, 'X');
    EXPECT_FALSE(gIgnoreNextChar);
    // "y" was registered without modifiers, so Shift with Y does not match. The unclaimed key goes
    // to the script as a raw key message instead.
    Send(TEvent::kKeyDown, 0, 0, 'Y', TEvent::kShift);  // plain keys need exactly their modifiers
    EXPECT_EQ(plain->presses, 0);
    EXPECT_EQ(script.received, (std::vector<std::string>{"4:raw:Y"}));
    Send(TEvent::kKeyDown, 0, 0, 'Y');
    EXPECT_EQ(plain->presses, 1);
    dialog->AddHotkey("y", "");  // an empty button removes the key
    EXPECT_FALSE(dialog->OnKeyDown('Y', 0));
}

TEST_F(ModalWindowTest, AHotKeyWhoseButtonIsGoneIsStillHandled) {
    dialog->AddHotkey("q", "missing");
    // The binding exists although no button has that name. The key still counts as handled, so it
    // is not passed on.
    EXPECT_TRUE(dialog->OnKeyDown('Q', 0));
}

TEST_F(ModalWindowTest, EnterPressesTheShownDefaultButtonElseSendsDefaultAction) {
    TWindow* panel = AddChild(dialog, TRect(0, 0, 100, 100));
    TTestButton* ok = Button(panel, "ok");
    ok->isDefault = true;
    TTestButton* cancel = Button(dialog, "cancel");
    cancel->isCancel = true;
    // Character 13 looks for the default button, which is found even inside the panel, and 27
    // looks for the cancel button.
    Send(TEvent::kChar, 0, 0, 13);
    Send(TEvent::kChar, 0, 0, 27);
    EXPECT_EQ(ok->commands, 1);
    EXPECT_EQ(cancel->commands, 1);
    panel->SetFlags(0);  // hidden below the modal window: no longer the default
    // The button's own flags are unchanged, but its parent is hidden, so it no longer qualifies.
    // Its command count stays at 1 and the script gets a message of type 2 with an empty name.
    Send(TEvent::kChar, 0, 0, 13);
    EXPECT_EQ(ok->commands, 1);
    EXPECT_EQ(script.received, (std::vector<std::string>{"2:"}));
    EXPECT_FALSE(dialog->OnChar('a'));
}

TEST_F(ModalWindowTest, DefaultFocusTakesTheFocusFromItsModalWindow) {
    TWindow* entry = AddChild(dialog, TRect(0, 0, 10, 10));
    // The dialog is on top, so the focus moves to the entry at once, without waiting for the next
    // activation.
    dialog->SetDefaultFocus(entry);
    EXPECT_EQ(manager->GetFocus(), entry);
    TModalWindow* above = new TModalWindow();
    manager->PushModal(above);
    manager->_PopModal();
    EXPECT_EQ(manager->GetFocus(), entry);  // back on top, it hands the focus on again
    // Deleting the window must clear both the dialog's default focus and the manager's focus, or
    // each would point at freed memory.
    dialog->OrphanChild(entry);
    delete entry;
    EXPECT_EQ(dialog->GetDefaultFocus(), nullptr);
    EXPECT_EQ(manager->GetFocus(), nullptr);
}

TEST_F(ModalWindowTest, DestructionAnnouncesTheClosingOnce) {
    // The id is read beforehand because the dialog no longer exists when the announcement is
    // checked.
    str id = dialog->GetIdString();
    manager->PopModal("dialog");
    Send(TEvent::kIdle);
    // A second idle gives a repeated announcement the chance to show up in the log.
    Send(TEvent::kIdle);
    EXPECT_EQ(script.received, (std::vector<std::string>{"6:" + std::string(id.c_str())}));
}

TEST_F(ModalWindowTest, WindowAnimationsRunOnTheLayersClockUntilTheyStop) {
    auto* animated = static_cast<TAnimated*>(AddChild(dialog, TRect(0, 0, 10, 10), new TAnimated()));
    animated->StartWindowAnimation(10, true, false, false);
    TWindowAnim* anim = animated->GetWindowAnim();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(dialog->GetTaskList()->Contains(anim));
    // Five runs, ten clock units apart, at 1010 to 1050. The steps happen at 1010, 1020 and 1030.
    // The last two runs add none, because the task has left the list.
    for (int i = 1; i <= 5; ++i) {
        gTestNow = 1000 + 10 * uint32_t(i);
        dialog->DoModalProcess(TTask::kIdleContext);
    }
    EXPECT_EQ(animated->steps, 3);  // the third step ended the task
    EXPECT_EQ(dialog->GetTaskList()->Count(), 0);
    // A window that goes away ends its task at the next run.
    TAnimated* short_lived = static_cast<TAnimated*>(AddChild(dialog, TRect(), new TAnimated()));
    short_lived->StartWindowAnimation(10, true, false, false);
    dialog->OrphanChild(short_lived);
    delete short_lived;
    // The clock jumps far beyond the interval of 10, so the task is due and the run must notice
    // that its window is gone.
    gTestNow += 100;
    dialog->DoModalProcess(TTask::kIdleContext);
    EXPECT_EQ(dialog->GetTaskList()->Count(), 0);
}

TEST_F(ModalWindowTest, TheDefaultFocusWindowIsOfferedWhatTheDialogDeclined) {
    class TTaker : public TWindow {
    public:
        bool OnMessage(TMessage* m) override {
            taken.push_back(Describe(m));
            // Accepts type 3 and declines the rest, so the test can tell a message that ends here
            // from one that travels on.
            return GetMessageType(m) == 3;
        }
        std::vector<std::string> taken;
    };
    auto* taker = static_cast<TTaker*>(AddChild(dialog, TRect(0, 0, 10, 10), new TTaker()));
    TWindow* button = AddChild(dialog, TRect(0, 0, 10, 10));
    dialog->SetDefaultFocus(taker);
    manager->SetFocusWindow(nullptr);  // untargeted messages then start at the top modal
    TMessage* press = NewWindowMessage(3, "ok");
    // The press starts at the button and no window on its way up takes it. The dialog then offers
    // it to the default focus window, which accepts, so the script does not see it.
    SetMessageTarget(press, button);
    manager->PostWindowMessage(press);
    manager->PostWindowMessage(NewWindowMessage(0, "other"));
    manager->DispatchMessages();
    EXPECT_EQ(taker->taken, (std::vector<std::string>{"3:ok", "0:other"}));
    // The untargeted message was offered to the same window and declined, and so it went on to the
    // script.
    EXPECT_EQ(script.received, (std::vector<std::string>{"0:other"}));
}
