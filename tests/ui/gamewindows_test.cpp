// The game's base windows: motion, closing transitions, scrolling and the shared helpers,
// driven through the engine's window manager with a recording renderer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../windows/windowfixture.h"
#include "lua/luaobject.h"
#include "lua/message.h"
#include "startup/gamemain.h"
#include "ui/animatedwindow.h"
#include "ui/scrolledwindow.h"
#include "ui/targeter.h"
#include "ui/transitionwindow.h"
#include "ui/windowhelpers.h"
#include "ui/zrmodalwindow.h"
#include "widgets/slider.h"
#include "windows/windowstyle.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

// Runs the game's windows under a real window manager but steps time by hand, each OnTaskAnimate
// call being one animation step. A test pushes a dialog, adopts a window into it, initialises that
// from a Lua table and then sends messages or steps the motion. Closing takes two stages: the
// windows react to a message or finish their slide, and the dialog leaves the manager only when
// DispatchMessages runs. Motion, whether of a transition or an animated window, follows the
// speeding-up steps that the targeter test shows on its own.
class GameWindowsTest : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        L = luaL_newstate();
        luaL_openlibs(L);
    }
    // The base fixture goes down first, so the Lua state outlives the window manager that SetUpLua
    // may have tied to it.
    void TearDown() override {
        WindowManagerTest::TearDown();
        lua_close(L);
    }

    // Adopts window into parent and initialises it from a Lua table constructor.
    void InitFrom(TWindow* parent, TWindow* window, std::string const& description, bool post = false) {
        // The window has its parent before Init runs. The post step is asked for by the
        // scrolled-window tests, which look for content and slider after it.
        parent->AdoptChild(window, false);
        std::string chunk = "return " + description;
        ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
        TLuaTable table(L);
        TWindowStyle style(&table);
        window->Init(style);
        if (post) window->PostChildrenInit(style);
    }

    zrModalWindow* PushDialog() {
        auto* dialog = new zrModalWindow();
        // The manager holds the dialog from here on, so the tests never delete it.
        manager->PushModal(dialog);
        dialog->SetWindowSize(400, 300);
        return dialog;
    }

    bool SendNamed(TWindow* window, char const* name) {
        TMessage* message = NewWindowMessage(TMessage::kGeneric, name);
        // Delivered straight to the window and not through the queue, so the result is known at
        // once and the message still belongs to this function.
        bool handled = window->OnMessage(message);
        DeleteWindowMessage(message);
        return handled;
    }

    lua_State* L = nullptr;
};

TEST(TargeterTest, AcceleratesAndLandsExactlyOnTheTarget) {
    tTargeter t;
    t.m_Target = tVector2<float>(100, 0);
    t.m_Speed = 50;
    t.m_Acceleration = 3;
    // Speed grows before the move: 50 + 3 = 53. The next step would be 56 and reach 109, so it is
    // cut to land on 100 exactly.
    t.Update();
    EXPECT_FLOAT_EQ(t.m_Position.x, 53);
    EXPECT_FALSE(t.IsDone());
    t.Update();
    EXPECT_EQ(t.m_Position.x, 100);
    EXPECT_TRUE(t.IsDone());
    t.Update();  // at the target: stays
    EXPECT_EQ(t.m_Position, tVector2<float>(100, 0));
}

TEST(WindowHelpersTest, ConversionsTruncateTowardsZero) {
    // -1.7 becomes -1, where rounding down would give -2.
    EXPECT_EQ(TPointFromVector2(tVector2<float>(-1.7f, 2.9f)), TPoint(-1, 2));
    tVector2<float> v = Vector2FromTPoint(TPoint(-3, 4));
    EXPECT_EQ(v, tVector2<float>(-3, 4));
    TVec2 w = TVecFromVector(tVector2<float>(1.5f, -2.5f));
    EXPECT_FLOAT_EQ(w.x, 1.5f);
    EXPECT_FLOAT_EQ(w.y, -2.5f);
}

TEST_F(GameWindowsTest, EnableFlagTogglesAndNullIsIgnored) {
    SetWindowEnable(nullptr, true);
    SetWindowEnable(nullptr, false);
    TWindow* window = AddChild(screen, TRect(0, 0, 10, 10));
    // A second bit is set to show that switching the enabled flag leaves the other flags as they
    // were.
    window->SetFlags(window->GetFlags() | 0x800);
    DisableWindow(window);
    EXPECT_EQ(window->GetFlags() & kWindowEnabledFlag, 0u);
    EXPECT_NE(window->GetFlags() & 0x800, 0u);
    SetWindowEnable(window, true);
    EXPECT_NE(window->GetFlags() & kWindowEnabledFlag, 0u);
    EXPECT_NE(window->GetFlags() & 0x800, 0u);
}

TEST_F(GameWindowsTest, TransitionSlidesInThenOutAndClosesTheDialog) {
    zrModalWindow* dialog = PushDialog();
    auto* transition = new tTransitionWindow();
    // The name given here is overridden: the window calls itself "transition" whatever the table
    // says. It starts its own width to the left, at -300.
    InitFrom(dialog, transition, "{ name = 'other', w = 300, h = 200 }");
    EXPECT_EQ(transition->GetName(), "transition");
    EXPECT_EQ(transition->GetRect().left, -300);
    EXPECT_EQ(transition->GetMode(), kModeMovingIn);

    std::vector<int> xs;
    for (int i = 0; i < 6; ++i) {
        transition->OnTaskAnimate();
        xs.push_back(transition->GetRect().left);
    }
    // The steps are 53, 56, 59, 62 and 65 pixels. The sixth would be 68 from -5 and overshoot, so
    // it stops at 0, and the mode changes in that same step.
    EXPECT_EQ(xs, (std::vector<int>{-247, -191, -132, -70, -5, 0}));
    EXPECT_EQ(transition->GetMode(), kModeArrived);

    EXPECT_TRUE(SendNamed(dialog, "startclose"));
    EXPECT_EQ(transition->GetMode(), kModeMovingOut);
    // The limit of 20 steps keeps a slide that never ends from hanging the test.
    for (int i = 0; i < 20 && transition->GetMode() == kModeMovingOut; ++i) transition->OnTaskAnimate();
    EXPECT_EQ(transition->GetMode(), kModeClosed);
    EXPECT_EQ(transition->GetRect().left, -300);
    // Reaching the closed mode does not remove the dialog; that waits for the queued message.
    // Afterwards the pointer is only compared, as the dialog may be gone.
    EXPECT_EQ(manager->GetTopModalWindow(), dialog);
    manager->DispatchMessages();
    EXPECT_NE(manager->GetTopModalWindow(), dialog);
}

TEST_F(GameWindowsTest, QuickCloseWhileSlidingInClosesAtTheNextStep) {
    zrModalWindow* dialog = PushDialog();
    auto* transition = new tTransitionWindow();
    InitFrom(dialog, transition, "{ w = 300, h = 200 }");
    transition->OnTaskAnimate();
    // Unlike "startclose", this skips the slide out: the next animation step goes straight to
    // closed, wherever the window stands.
    EXPECT_TRUE(SendNamed(dialog, "quickclose"));
    EXPECT_EQ(transition->GetMode(), kModeCloseNow);
    transition->OnTaskAnimate();
    EXPECT_EQ(transition->GetMode(), kModeClosed);
    manager->DispatchMessages();
    EXPECT_NE(manager->GetTopModalWindow(), dialog);
}

TEST_F(GameWindowsTest, DialogWithoutTransitionWindowClosesAtOnce) {
    zrModalWindow* dialog = PushDialog();
    // Shows that the dialog does not go by the name alone. With no real transition window,
    // "quickclose" is left unhandled and the dialog stays, while "startclose" closes it without
    // waiting for any animation.
    auto* animated = new tAnimatedWindow();  // names itself "transition" but is no transition window
    InitFrom(dialog, animated, "{ w = 10, h = 10 }");
    EXPECT_EQ(animated->GetName(), "transition");
    EXPECT_FALSE(SendNamed(dialog, "quickclose"));
    EXPECT_EQ(manager->GetTopModalWindow(), dialog);
    EXPECT_TRUE(SendNamed(dialog, "startclose"));
    manager->DispatchMessages();
    EXPECT_NE(manager->GetTopModalWindow(), dialog);
}

// The window manager's script state after the game's set-up: a dialog a script opens is the
// game's modal window, so "startclose" slides it out through its transition.
TEST_F(GameWindowsTest, ScriptDialogsOpenAsTheGamesModalWindow) {
    // Must come before the script runs, as it makes PushModal available to the state.
    SetUpLua(L);
    ASSERT_EQ(luaL_dostring(L, "dialogId = PushModal('options')"), 0) << lua_tostring(L, -1);
    auto* dialog = ::GetCast<zrModalWindow>(manager->GetTopModalWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetName(), "options");
    lua_getglobal(L, "dialogId");
    EXPECT_EQ(std::string(lua_tostring(L, -1)), std::string(dialog->GetIdString().c_str()));
    // The length is asked of Lua itself, which counts bytes and does not stop at a zero, so the
    // identifier a script sees is exactly 8 long.
    EXPECT_EQ(lua_objlen(L, -1), 8u);
    lua_pop(L, 1);

    auto* transition = new tTransitionWindow();
    InitFrom(dialog, transition, "{ w = 300, h = 200 }");
    EXPECT_TRUE(SendNamed(dialog, "startclose"));
    EXPECT_EQ(transition->GetMode(), kModeMovingOut);
}

TEST_F(GameWindowsTest, AnimatedWindowGlidesToItsDesiredPosition) {
    zrModalWindow* dialog = PushDialog();
    auto* animated = new tAnimatedWindow();
    // The path runs from x, y to desired_x, desired_y with the same steps as the targeter: 0, 53,
    // then 100 in place of 109.
    InitFrom(dialog, animated, "{ w = 10, h = 10, x = 0, y = 20, desired_x = 100, desired_y = 20 }");
    EXPECT_EQ(animated->GetRect().left, 0);
    EXPECT_EQ(animated->GetMode(), kModeMovingIn);
    animated->OnTaskAnimate();
    EXPECT_EQ(animated->GetRect().left, 53);
    animated->OnTaskAnimate();
    EXPECT_EQ(animated->GetRect().left, 100);
    EXPECT_EQ(animated->GetRect().top, 20);
    EXPECT_EQ(animated->GetMode(), kModeArrived);
}

// Start and target coincide, so there is no direction to move in; the first step must still report
// arrival, or anyone waiting for it would wait for ever.
TEST_F(GameWindowsTest, AnimatedWindowAlreadyAtItsTargetFinishesOnTheFirstStep) {
    zrModalWindow* dialog = PushDialog();
    auto* animated = new tAnimatedWindow();
    InitFrom(dialog, animated, "{ w = 10, h = 10, x = 30, y = 40, desired_x = 30, desired_y = 40 }");
    animated->OnTaskAnimate();
    EXPECT_EQ(animated->GetMode(), kModeArrived);
    EXPECT_EQ(animated->GetRect().left, 30);
    EXPECT_EQ(animated->GetRect().top, 40);
}

TEST_F(GameWindowsTest, ScrolledWindowMovesTallContentWithTheSlider) {
    zrModalWindow* dialog = PushDialog();
    auto* scrolled = new TScrolledWindow();
    dialog->AdoptChild(scrolled, false);
    scrolled->SetWindowSize(200, 100);
    // The content is added before the post step, which has to find it and add the slider at the
    // window's right edge.
    TWindow* content = AddChild(scrolled, TRect(0, 0, 180, 300));
    InitFrom(dialog, scrolled, "{ w = 200, h = 100 }", true);
    ASSERT_EQ(scrolled->GetContent(), content);
    ASSERT_NE(scrolled->GetSlider(), nullptr);
    EXPECT_EQ(scrolled->GetSlider()->GetName(), "slider");
    EXPECT_EQ(scrolled->GetSlider()->GetRect().right, 200);

    // The travel is content height less window height, 300 - 100 = 200 pixels, so a half scroll
    // puts the top at -100 and a full one at -200.
    scrolled->SetScroll(0.5f, 0);
    EXPECT_EQ(content->GetRect().top, -100);
    scrolled->SetScroll(1.0f, 0);
    EXPECT_EQ(content->GetRect().top, -200);
}

TEST_F(GameWindowsTest, ShortContentStaysAtTheTop) {
    zrModalWindow* dialog = PushDialog();
    auto* scrolled = new TScrolledWindow();
    TWindow* content = AddChild(scrolled, TRect(0, 0, 180, 50));
    InitFrom(dialog, scrolled, "{ w = 200, h = 100 }", true);
    // Content of 50 in a window of 100 gives a travel of -50. Unless that is held at 0, a half
    // scroll would push the content down by 25.
    for (float v : {0.0f, 0.5f, 1.0f}) {
        scrolled->SetScroll(v, 0);
        EXPECT_EQ(content->GetRect().top, 0) << v;
    }
}

TEST_F(GameWindowsTest, SliderSnapsToTheEnds) {
    zrModalWindow* dialog = PushDialog();
    auto* scrolled = new TScrolledWindow();
    AddChild(scrolled, TRect(0, 0, 180, 600));
    InitFrom(dialog, scrolled, "{ w = 200, h = 200, snap = 4 }", true);
    struct Case { float set, expected; };
    // The travel is 600 - 200 = 400 pixels, so 0.99 and 0.01 lie about 4 pixels from an end and
    // jump to it, while 0.5 is left as set.
    for (Case c : {Case{0.99f, 1.0f}, Case{0.01f, 0.0f}, Case{0.5f, 0.5f}}) {
        scrolled->SetScroll(c.set, 0);
        EXPECT_FLOAT_EQ(scrolled->GetSlider()->GetValue(), c.expected) << c.set;
    }
}

// With nothing to scroll, the slider's message must be refused and the null content left
// untouched.
TEST_F(GameWindowsTest, ScrolledWindowWithoutContentIgnoresSliderMessages) {
    zrModalWindow* dialog = PushDialog();
    auto* scrolled = new TScrolledWindow();
    InitFrom(dialog, scrolled, "{ w = 200, h = 100 }", true);
    EXPECT_EQ(scrolled->GetContent(), nullptr);
    TMessage* message = NewWindowMessage(TMessage::kSliderValChanged, "slider");
    EXPECT_FALSE(scrolled->OnMessage(message));
    DeleteWindowMessage(message);
}

}  // namespace
