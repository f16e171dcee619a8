// The game's masked button: click mask built from an image, clicks off the mask passed on,
// and the cursor switched when the pointer enters.
#include <gtest/gtest.h>

#include <string>

#include "../gl/glfixture.h"
#include "../graphics/imagefiles.h"
#include "graphics/assetmanager.h"
#include "lua/luaobject.h"
#include "gfx/clickmask.h"
#include "gfx/cursormanager.h"
#include "scene/intercept.h"
#include "ui/regbutton.h"
#include "ui/zrbutton.h"
#include "windows/windowstyle.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

// Checks click masks and the controls that use them: the masked button, the button placed by an
// animation, and the interceptor. Images and animation files are served from memory, and each
// control is initialised from a Lua table through InitFrom, the way a script would describe it.
// The mouse handlers are then called directly, and their result tells whether the control claimed
// the event or left it for others. Buttons are made with new and have no parent, so each test
// deletes its own before TearDown closes the Lua state.
class ButtonsTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        L = luaL_newstate();
        luaL_openlibs(L);
        // 64x32: left half black, right half white.
        files.Add("ui/mask.png", WritePng(64, 32, [](int x, int) { return x < 32 ? Solid(0, 0, 0) : Solid(255, 255, 255); }));
    }
    void TearDown() override {
        lua_close(L);
        GLTest::TearDown();
    }
    void InitFrom(TWindow* window, std::string const& description) {
        // Running the chunk leaves the table on the Lua stack, where TLuaTable picks it up. A
        // failed assertion leaves only this helper; the calling test carries on.
        std::string chunk = "return " + description;
        ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
        TLuaTable table(L);
        TWindowStyle style(&table);
        window->Init(style);
    }

    TAssetManager registry;
    TMemoryImages files;
    lua_State* L = nullptr;
};

TEST_F(ButtonsTest, MaskClaimsOnlyItsSetPixels) {
    tClickMask mask;
    ASSERT_TRUE(mask.Load("ui/mask"));
    EXPECT_EQ(mask.Width(), 64u);
    EXPECT_EQ(mask.Height(), 32u);
    struct Case { int x, y; bool hit; };
    // Black pixels (x below 32) are clear and white ones are set. (63, 31) is the last pixel
    // inside; points past an edge or below zero must miss, not read outside the mask.
    for (Case c : {Case{10, 10, false}, Case{40, 10, true}, Case{63, 31, true}, Case{70, 10, false},
                   Case{-1, 5, false}, Case{40, 32, false}}) {
        EXPECT_EQ(mask.Hit(TPoint(c.x, c.y)), c.hit) << c.x << "," << c.y;
    }
}

// An empty mask answers false for every point tried here, yet the button must accept the click.
// Its code therefore has to tell "no mask" from "off the mask".
TEST_F(ButtonsTest, MissingMaskLeavesTheWholeButtonClickable) {
    tClickMask mask;
    EXPECT_FALSE(mask.Load("ui/none"));
    EXPECT_TRUE(mask.Empty());
    EXPECT_FALSE(mask.Hit(TPoint(1, 1)));

    auto* button = new tZRButton();
    InitFrom(button, "{ w = 64, h = 32, mask = 'ui/none' }");
    EXPECT_TRUE(button->TestMousePoint(TPoint(10, 10)));
    delete button;
}

TEST_F(ButtonsTest, ClickOffTheMaskIsPassedOn) {
    auto* button = new tZRButton();
    InitFrom(button, "{ w = 64, h = 32, mask = 'ui/mask' }");
    EXPECT_FALSE(button->TestMousePoint(TPoint(10, 10)));
    EXPECT_TRUE(button->TestMousePoint(TPoint(40, 10)));
    // False means the press was not taken, so it can go on to another window.
    EXPECT_FALSE(button->OnMouseDown(TPoint(10, 10)));
    EXPECT_FALSE(button->OnMouseDown(TPoint(-1, 5)));
    delete button;
}

TEST_F(ButtonsTest, EnteringActivatesTheDefaultCursorOnce) {
    auto* button = new tZRButton();
    InitFrom(button, "{ w = 64, h = 32 }");
    EXPECT_EQ(button->m_CursorName, "cursor");
    // The default name is only a name until the manager has a definition for it. Both cursors are
    // defined so that a switch, or the lack of one, shows.
    gCursorManager.AddCursorDef("cursor", "", "", tVector2<float>(0, 0));
    gCursorManager.AddCursorDef("other", "", "", tVector2<float>(0, 0));
    gCursorManager.ActivateCursor("other");
    // The new state comes first and the old one second: normal to rollover is the pointer
    // entering.
    button->StateUpdate(TButton::kRollover, TButton::kNormal);
    EXPECT_EQ(gCursorManager.GetCurrentCursor(), "cursor");
    gCursorManager.ActivateCursor("other");
    // With rollover as the old state too, nothing was entered, so the cursor that someone else
    // chose must stay.
    button->StateUpdate(TButton::kRollover, TButton::kRollover);  // moving within the button
    EXPECT_EQ(gCursorManager.GetCurrentCursor(), "other");
    delete button;
}

TEST_F(ButtonsTest, RegButtonSitsByTheAnimationsRegistration) {
    files.Add("ui/sheet.png", WritePng(40, 20, [](int, int) { return Solid(255, 0, 0); }));
    files.Add("ui/play.xml",
              "<sequence name=\"play\">"
              "<img name=\"sheet.png\" mask=\"\" w=\"40\" h=\"20\" regx=\"120\" regy=\"80\"/>"
              "<framelist><frame name=\"a\" x=\"0\" y=\"0\" w=\"40\" h=\"20\" regx=\"20\" regy=\"10\"/>"
              "</framelist></sequence>");
    auto* button = new tRegButton();
    InitFrom(button, "{ w = 40, h = 20, reggraphics = { 'ui/play.xml' } }");
    // The image's registration point minus the frame's gives the corner: 120 - 20 = 100 and 80 -
    // 10 = 70.
    EXPECT_EQ(button->GetRect().left, 100);
    EXPECT_EQ(button->GetRect().top, 70);
    // The single animation listed must supply all three layers.
    for (unsigned layer = 0; layer < 3; ++layer) EXPECT_EQ(button->GetLayer(layer).size(), 1u) << layer;
    delete button;
}

// When the animation cannot be loaded, the x and y of the table stand and the layer stays empty.
TEST_F(ButtonsTest, RegButtonWithoutAnimationKeepsItsPlace) {
    auto* button = new tRegButton();
    InitFrom(button, "{ x = 5, y = 6, w = 40, h = 20, reggraphics = { 'ui/missing.xml' } }");
    EXPECT_EQ(button->GetRect().left, 5);
    EXPECT_EQ(button->GetRect().top, 6);
    EXPECT_TRUE(button->GetLayer(2).empty());
    delete button;
}

TEST_F(ButtonsTest, InterceptorClaimsOnlyClicksOnTheMask) {
    tIntercept intercept;
    InitFrom(&intercept, "{ w = 64, h = 32, mask = 'ui/mask' }");
    EXPECT_FALSE(intercept.OnMouseDown(TPoint(10, 10)));
    EXPECT_TRUE(intercept.OnMouseDown(TPoint(40, 10)));
    // Releases are let through even over a set pixel, unlike presses and moves.
    EXPECT_FALSE(intercept.OnMouseUp(TPoint(40, 10)));
    EXPECT_TRUE(intercept.OnMouseMove(TPoint(40, 10)));
    EXPECT_FALSE(intercept.OnMouseMove(TPoint(10, 10)));
    EXPECT_FALSE(intercept.OnMouseLeave());
}

// The opposite of the button's rule: with no mask the interceptor claims nothing, so it cannot
// block the windows around it.
TEST_F(ButtonsTest, InterceptorWithoutMaskNeverClaims) {
    tIntercept intercept;
    InitFrom(&intercept, "{ w = 64, h = 32 }");
    EXPECT_FALSE(intercept.OnMouseDown(TPoint(40, 10)));
    EXPECT_FALSE(intercept.OnMouseMove(TPoint(40, 10)));
}

}  // namespace
