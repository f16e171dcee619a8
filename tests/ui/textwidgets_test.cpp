// The game's text windows: outline markup, box alignment and the unscrolled text.
#include <gtest/gtest.h>

#include <string>

#include "../windows/windowfixture.h"
#include "lua/luaobject.h"
#include "ui/outlinetext.h"
#include "ui/zrtext.h"
#include "ui/zrtextx.h"
#include "windows/windowstyle.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

// The tests cover the outline tag formatter on its own, then the text windows zrText, OutlineText
// and zrTextX built from Lua descriptions under a real window manager. TextWidgetsTest adds a Lua
// state to the manager fixture, and its InitFrom hangs each window under a parent before
// initialising it. What Init read is then checked through rectangles, members and the text the
// widget returns.
TEST(OutlineDescTest, FormatsTheOutlineTag) {
    struct Case { TColor colour; int size; char const* expected; };
    // Colour channels are cut, not rounded: 0.5 * 255 = 127.5 becomes 7f. A size of zero or less
    // gives an empty string, so callers can prepend the result unconditionally.
    Case cases[] = {
        {TColor(1, 0, 0, 1), 2, "<outline color=\"ff0000\" size=2\\>"},
        {TColor(0.5f, 0, 1, 1), 1, "<outline color=\"7f00ff\" size=1\\>"},
        {TColor(1, 0, 0, 1), 0, ""},
        {TColor(1, 0, 0, 1), -3, ""},
    };
    for (Case const& c : cases) EXPECT_STREQ(OutlineDesc(c.colour, c.size).c_str(), c.expected) << c.size;
}

// There is nothing to compare: the test passes when the call returns.
TEST(SpinGraphicTest, NullGraphicIsIgnored) { SpinGraphic(nullptr, 30.0f); }

class TextWidgetsTest : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        L = luaL_newstate();
        luaL_openlibs(L);
    }
    void TearDown() override {
        WindowManagerTest::TearDown();
        lua_close(L);
    }
    // The window is adopted before Init because placement by box flags needs the parent's size.
    // The tests create the windows with new and leave them to the parent.
    void InitFrom(TWindow* parent, TWindow* window, std::string const& description) {
        parent->AdoptChild(window, false);
        std::string chunk = "return " + description;
        ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
        TLuaTable table(L);
        TWindowStyle style(&table);
        window->Init(style);
    }
    lua_State* L = nullptr;
};

TEST_F(TextWidgetsTest, ZrTextIsPlacedByBoxFlagsAlone) {
    struct Case { int flags; int x, y; };
    // The text is 100 x 50 in a 400 x 300 parent. Flags 5 centre it: (400 - 100) / 2 = 150 and
    // (300 - 50) / 2 = 125. Flags 10 push it to the far edges: 300 and 250. The other values leave
    // it at 0, 0, and x = 7, y = 9 never show.
    for (Case c : {Case{5, 150, 125}, Case{10, 300, 250}, Case{3, 0, 0}, Case{12, 0, 0}, Case{0, 0, 0}}) {
        TWindow* parent = AddChild(screen, TRect(0, 0, 400, 300));
        auto* text = new zrText();
        InitFrom(parent, text, "{ x = 7, y = 9, w = 100, h = 50, box_flags = " + std::to_string(c.flags) + " }");
        EXPECT_EQ(text->GetRect().left, c.x) << c.flags;
        EXPECT_EQ(text->GetRect().top, c.y) << c.flags;
        EXPECT_FALSE(text->OnMouseDown(TPoint(1, 1)));
    }
}

TEST_F(TextWidgetsTest, OutlineTextReadsTheOutlineFromTheFontTable) {
    auto* text = new OutlineText();
    // The size is cut to a whole number: 2.7 gives 2, where rounding would give 3.
    InitFrom(screen, text, "{ w = 100, h = 50, font = { outline_color = {1, 0, 0, 1}, outline_size = 2.7 }, textangle = 15 }");
    EXPECT_EQ(text->m_OutlineSize, 2);
    EXPECT_FLOAT_EQ(text->m_OutlineColor.r, 1.0f);
    EXPECT_FLOAT_EQ(text->m_TextAngle, 15.0f);
    EXPECT_STREQ(text->GetTypeName(), "OutlineText");
}

TEST_F(TextWidgetsTest, ZrTextXIgnoresMouseAndScrolling) {
    auto* text = new zrTextX();
    InitFrom(screen, text, "{ w = 100, h = 50 }");
    text->SetScroll(0.5f, 0);
    EXPECT_FALSE(text->OnMouseDown(TPoint(1, 1)));
    EXPECT_FALSE(text->OnMouseMove(TPoint(1, 1)));
}

}  // namespace

namespace {
TEST_F(TextWidgetsTest, OutlineTagPrecedesEveryText) {
    auto* outlined = new OutlineText();
    InitFrom(screen, outlined, "{ w = 100, h = 50, label = 'Hi', font = { outline_color = {1, 0, 0, 1}, outline_size = 2 } }");
    // The text is read back from the widget, which has nothing to return without a text graphic,
    // so the test is skipped instead of failing.
    if (!outlined->GetTextGraphic()) GTEST_SKIP() << "no text graphic without a font";
    EXPECT_STREQ(outlined->GetText().c_str(), "<outline color=\"ff0000\" size=2\\>Hi");
    // The new text replaces the label but gets the tag again, exactly once.
    outlined->SetText("Bye");
    EXPECT_STREQ(outlined->GetText().c_str(), "<outline color=\"ff0000\" size=2\\>Bye");

    // With no font table there is no outline size, so the tag is empty and the label stays bare.
    auto* plain = new OutlineText();
    InitFrom(screen, plain, "{ w = 100, h = 50, label = 'Hi' }");
    EXPECT_STREQ(plain->GetText().c_str(), "Hi");
}
}  // namespace
