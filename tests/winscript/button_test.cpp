// Buttons: looks per mouse state, sounds, the click mask, radio groups, closing and labels.
#include "winscriptfixture.h"

#include "engine/platform.h"
#include "graphics/texture.h"
#include "graphics/texturedata.h"

namespace {

// Opens a dialog built from the description text and leaves the dialog code waiting.
class ButtonTest : public WinScriptTest {
protected:
    // The description is pasted into a Lua table, so it may hold calls such as BeginGroup() as
    // well as windows. DoModal suspends the driver, so Open returns with the dialog showing; the
    // global 'result' is filled in once the dialog closes.
    void Open(std::string const& description) {
        AddFile("assets/scripts/b.lua", "MakeDialog { " + description + " }");
        RunDriver("return function() result = DoModal('scripts/b.lua') end");
    }
    TButton* ButtonNamed(char const* name) { return GetCast<TButton>(Find(name)); }
};

// Notes each message as type:name, for example 3:bye, and returns false so that the message still
// goes on to its normal handling.
class TRecordingHook : public TMessageHook {
public:
    explicit TRecordingHook(std::vector<std::string>* seen) : mSeen(seen) {}
    bool HandleMessage(TMessage* message) override {
        mSeen->push_back(std::to_string(message->mType) + ":" + message->mName.c_str());
        return false;
    }

private:
    std::vector<std::string>* mSeen;
};

}  // namespace

TEST_F(ButtonTest, AToggleButtonShowsTheOppositeLookWhileHeldAndTheNewOneAfter) {
    Open("Button { name = 't', type = kToggle, x = 0, y = 0, w = 50, h = 50 }");
    TButton* button = ButtonNamed("t");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetCurrentLayer(), 0);
    Send(TEvent::kMouseMove, 10, 10);
    // Layers 0 and 1 are the off and on looks, 2 and 3 the same two with the mouse over the
    // button.
    EXPECT_EQ(button->GetCurrentLayer(), 2);
    struct Step { int32_t type; int layer; bool on; };
    // Holding the button down shows the look it is about to take, but IsOn changes on release: the
    // first click goes from 2 to 1, then 3 and on; the second goes to 0, then 2 and off.
    Step const steps[] = {{TEvent::kMouseDown, 1, false}, {TEvent::kMouseUp, 3, true},
                          {TEvent::kMouseDown, 0, true}, {TEvent::kMouseUp, 2, false}};
    for (Step const& step : steps) {
        Send(step.type, 10, 10);
        EXPECT_EQ(button->GetCurrentLayer(), step.layer) << step.type;
        EXPECT_EQ(button->IsOn(), step.on) << step.type;
    }
}

TEST_F(ButtonTest, TheRolloverSoundPlaysOnEntryAndAfterEachClickThePressedSoundOnlyOnPress) {
    Open("Button { name = 'b', x = 0, y = 0, w = 50, h = 50, sound = 'click', rolloversound = 'over' }");
    Send(TEvent::kMouseMove, 10, 10);
    Send(TEvent::kMouseDown, 10, 10);
    // No click sound yet: it belongs to the completed press on release. After that the button goes
    // back to its rollover state, which plays 'over' a second time.
    EXPECT_EQ(media.plays, (std::vector<std::string>{"over"}));
    Send(TEvent::kMouseUp, 10, 10);
    EXPECT_EQ(media.plays, (std::vector<std::string>{"over", "click", "over"}));
}

TEST_F(ButtonTest, ReleasingOutsideAPressedButtonDoesNotPressIt) {
    Open("Button { name = 'b', x = 0, y = 0, w = 50, h = 50, sound = 'click', close = true }");
    TButton* button = ButtonNamed("b");
    Send(TEvent::kMouseMove, 10, 10);
    Send(TEvent::kMouseDown, 10, 10);
    EXPECT_EQ(button->GetState(), TButton::kPressed);
    // The release is outside the 50 by 50 button and must still reach it, or it would stay
    // pressed. With close = true a press would have queued messages, so an empty queue shows that
    // none happened.
    Send(TEvent::kMouseUp, 100, 100);
    EXPECT_EQ(button->GetState(), TButton::kNormal);
    EXPECT_TRUE(manager->GetMouseListeners().empty());
    EXPECT_TRUE(media.plays.empty());
    EXPECT_EQ(manager->GetQueuedMessageCount(), 0u);
}

TEST_F(ButtonTest, TheClickMaskMapsPointsAsConfiguredAndDarkPixelsAreNotClickable) {
    auto mask = std::make_shared<TTexture>();
    mask->GetTextureData()->SetFlag(TTextureData::kSoftware, true);
    ASSERT_TRUE(mask->GetTextureData()->CreateSurface(32, 32, true));
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(mask->Lock(&pixels, &pitch));
    // pitch is counted in pixels here, and the loop covers whole rows including any padding past
    // the 32 used columns.
    for (unsigned i = 0; i < 32 * pitch; i++) pixels[i] = TColor32(255, 255, 255, 255);
    // The two dark pixels sit on either side of the limit: 19 in each colour is not clickable,
    // while 20 in red alone is enough.
    pixels[5 * pitch + 20] = TColor32(19, 19, 19, 255);
    pixels[6 * pitch + 20] = TColor32(20, 0, 0, 255);
    mask->Unlock();

    struct Case { char const* fix; int x, y; bool clickable; };
    // The button is twice the size of the mask. Setting "0" multiplies the point by that 2 and "1"
    // divides by it, which is why x 40 lands on 80 in one case and on 20 in the other.
    Case const cases[] = {
        {"0", 40, 10, false},  // maps to mask x 80, beyond the mask
        {"0", 10, 2, true},    // maps to (20, 4)
        {"1", 40, 10, false},  // maps to (20, 5): a pixel of 19, 19, 19
        {"1", 40, 12, true},   // maps to (20, 6): red 20
        {"1", 64, 10, false},  // outside the button
    };
    TButton* button = new TButton();
    button->SetWindowSize(64, 64);
    screen->AdoptChild(button, true);
    button->SetClickMask(mask);
    for (Case const& c : cases) {
        TPlatform::SetConfig(TPlatform::kFixButtonMaskScaling, c.fix);
        EXPECT_EQ(button->OnMouseMove(TPoint(c.x, c.y)), c.clickable) << c.fix << " " << c.x << "," << c.y;
        button->OnMouseLeave();
    }
    // The setting is static and would carry over into later tests.
    TPlatform::SetConfig(TPlatform::kFixButtonMaskScaling, "");
}

TEST_F(ButtonTest, SwitchingARadioButtonOnSwitchesOffOnlyItsGroup) {
    Open("BeginGroup(), Button { name = 'A', type = kRadio, x = 0, y = 0, w = 9, h = 9 },"
         "Button { name = 'B', type = kRadio, x = 10, y = 0, w = 9, h = 9 },"
         "Button { name = 'C', type = kRadio, x = 20, y = 0, w = 9, h = 9 },"
         "BeginGroup(), Button { name = 'D', type = kRadio, x = 30, y = 0, w = 9, h = 9 }");
    // A goes on, C turns it off, and D leaves C alone because the second BeginGroup() put D in a
    // group of its own.
    for (char const* name : {"A", "C", "D"}) ButtonNamed(name)->SetOn(true);
    EXPECT_FALSE(ButtonNamed("A")->IsOn());  // C switched its group-mate off
    ButtonNamed("A")->SetOn(true);
    Click(12, 2);
    EXPECT_TRUE(ButtonNamed("B")->IsOn());
    EXPECT_FALSE(ButtonNamed("A")->IsOn());
    EXPECT_FALSE(ButtonNamed("C")->IsOn());
    EXPECT_TRUE(ButtonNamed("D")->IsOn());
    Lua("cOn = GetButtonToggleState( 'C' ) dOn = GetButtonToggleState( 'D' )");
    EXPECT_EQ(Global("cOn"), "false");
    EXPECT_EQ(Global("dOn"), "true");
}

TEST_F(ButtonTest, AClosingButtonPostsTheCloseBeforeThePressWhichLosesItsTarget) {
    std::vector<std::string> seen;
    manager->GetMessageHooks().push_back(new TRecordingHook(&seen));
    Open("Window { name = 'panel', x = 0, y = 0, w = 100, h = 100,"
         "  Button { name = 'bye', x = 0, y = 0, w = 50, h = 50, close = true } }");
    // Read before the click, because the dialog is closed and may be gone afterwards.
    std::string id = manager->GetTopModalWindow()->GetIdString().c_str();
    Click(10, 10);
    ASSERT_GE(seen.size(), 2u);
    // The close names the dialog by its id, the press names the button. The close comes first, yet
    // DoModal still returns the button's name.
    EXPECT_EQ(seen[0], "1:" + id);
    EXPECT_EQ(seen[1], "3:bye");
    Idle();
    EXPECT_EQ(Global("result"), "bye");
}

TEST_F(ButtonTest, AnEmptyPictureNameReusesThePictureOfTheLayerBefore) {
    TPlainWidgets widgets;
    TWidgetAccess::Set(&widgets);
    Open("Button { name = 'p', x = 0, y = 0, graphics = { 'a.png', '', 'c.png' } }");
    TButton* button = ButtonNamed("p");
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->GetLayer(1).size(), 1u);
    // The empty name makes no picture of its own: layer 1 holds the first layer's image0, and the
    // count still moves on, so the third entry is image2.
    EXPECT_EQ(button->GetLayer(1)[0]->GetName(), "image0");
    EXPECT_EQ(button->GetLayer(2)[0]->GetName(), "image2");
    EXPECT_EQ(button->GetWindowWidth(), 30u);  // fitted to its pictures
    Send(TEvent::kMouseDown, 5, 5);
    // Layers 0 and 1 share image0, so hiding the layer that is left must not leave the new one
    // hidden.
    EXPECT_TRUE(button->GetLayer(1)[0]->IsVisible());
    EXPECT_FALSE(button->GetLayer(2)[0]->IsVisible());
    // Withdraws the pointer before the local widgets object is destroyed.
    TWidgetAccess::Set(nullptr);
}

TEST_F(ButtonTest, AButtonInAHiddenWindowPlaysNoClickSoundWhenPressedByCode) {
    Open("Window { name = 'panel', x = 0, y = 0, w = 100, h = 100,"
         "  Button { name = 'b', x = 0, y = 0, w = 50, h = 50, sound = 'click' } }");
    Lua("hidden = EnableWindow( 'panel', false )");
    EXPECT_EQ(Global("hidden"), "true");
    // The call names the panel, not the button: a hidden parent is enough to silence it.
    ButtonNamed("b")->Press();
    EXPECT_TRUE(media.plays.empty());
}

TEST_F(ButtonTest, ALabelAddedAfterInitIsVisibleInEveryState) {
    TPlainWidgets widgets;
    TWidgetAccess::Set(&widgets);
    script->AddWindowType("Text", widgets.TextClassId());
    Open("Button { name = 'b', x = 0, y = 0, w = 50, h = 50, Text { name = 'label', x = 0, y = 0, w = 10, h = 10 } }");
    TButton* button = ButtonNamed("b");
    TWindow* label = Find("label");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(label, nullptr);
    for (TButton::EMouseState state : {TButton::kNormal, TButton::kPressed, TButton::kRollover}) {
        button->SetState(state);
        EXPECT_TRUE(label->IsVisible()) << state;
    }
    Lua("SetLabel( 'b', 'Hi' ) text = GetLabel( 'b' )");
    EXPECT_EQ(Global("text"), "Hi");
    TWidgetAccess::Set(nullptr);
}

TEST_F(ButtonTest, ACommandThatRemovesItsButtonEndsThePressQuietly) {
    Open("Window { name = 'panel', x = 0, y = 0, w = 100, h = 100,"
         "  Button { name = 'gone', x = 0, y = 0, w = 50, h = 50, command = function() DestroyWindow( 'gone' ) end } }");
    TButton* button = ButtonNamed("gone");
    Send(TEvent::kMouseMove, 10, 10);
    Send(TEvent::kMouseDown, 10, 10);
    // The command destroys the button in the middle of its own press. Press reports false, and the
    // object has to stay alive past this call because its state is still read below.
    EXPECT_FALSE(button->Press());
    EXPECT_EQ(button->GetState(), TButton::kNormal);
    Idle();
    EXPECT_EQ(Find("gone"), nullptr);
}

TEST_F(ButtonTest, HotKeysAndEnterReachTheDialogsButtons) {
    Open("Button { name = 'go', x = 0, y = 0, w = 9, h = 9, command = function() hits = ( hits or 0 ) + 1 end },"
         "Button { name = 'ok', x = 20, y = 0, w = 9, h = 9, default = true, close = true }");
    Lua("RegisterHotkey( '@g', 'go' )");
    // The hot key acts on the key-down event; if the character that follows were handled too, hits
    // could become 2.
    Send(TEvent::kKeyDown, 0, 0, 'G');
    Send(TEvent::kChar, 0, 0, 'g');  // swallowed after the hot key
    Idle();
    EXPECT_EQ(Number("hits"), 1);
    Send(TEvent::kChar, 0, 0, TEvent::kEnter);
    Idle();
    Idle();
    EXPECT_EQ(Global("result"), "ok");
    EXPECT_EQ(manager->GetModalStack().size(), 1u);
}
