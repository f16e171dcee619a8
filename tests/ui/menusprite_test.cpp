// The menu sprite window: full-screen placement with the sprite where the style put it.
#include <gtest/gtest.h>

#include <string>

#include "../gl/glfixture.h"
#include "../graphics/imagefiles.h"
#include "animation/animatedsprite.h"
#include "graphics/assetmanager.h"
#include "lua/luaobject.h"
#include "ui/menusprite.h"
#include "windows/windowstyle.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

// Each test runs a Lua table through TLuaTable and TWindowStyle into tMenuSprite::Init, then
// checks the window rectangle and the sprite made for it. GLTest is set up before the Lua state
// opens and torn down after it closes, so InitFrom has both at hand. Without a file the window
// keeps its own rectangle; with one it grows to the screen and the position moves into the sprite.
class MenuSpriteTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        L = luaL_newstate();
        luaL_openlibs(L);
    }
    void TearDown() override {
        lua_close(L);
        GLTest::TearDown();
    }
    // An ASSERT here returns from this helper only: after a chunk that fails to run, the window
    // stays without Init and the test goes on.
    void InitFrom(TWindow* window, std::string const& description) {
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

TEST_F(MenuSpriteTest, WithoutFileKeepsItsStyleRectangle) {
    tMenuSprite window;
    InitFrom(&window, "{ x = 10, y = 20, w = 30, h = 40 }");
    // TRect takes edges, not a size: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(window.GetRect(), TRect(10, 20, 40, 60));
    ASSERT_NE(window.m_Sprite, nullptr);
    window.Draw();  // an empty sprite draws nothing and does not fail
}

TEST_F(MenuSpriteTest, WithFileCoversTheScreenAndDrawsTheSpriteWhereItWasPlaced) {
    files.Add("ui/sheet.png", WritePng(8, 8, [](int, int) { return Solid(255, 0, 0); }));
    files.Add("ui/logo.xml",
              "<sequence name=\"logo\"><img name=\"sheet.png\" mask=\"\" w=\"8\" h=\"8\"/>"
              "<framelist><frame name=\"a\" x=\"0\" y=\"0\" w=\"8\" h=\"8\"/></framelist></sequence>");
    tMenuSprite window;
    InitFrom(&window, "{ x = 10, y = 20, w = 30, h = 40, file = 'ui/logo.xml' }");
    EXPECT_EQ(window.GetRect(), TRect(0, 0, 800, 600));
    ASSERT_NE(window.m_Sprite, nullptr);
    EXPECT_NE(window.m_Sprite->mTexture, nullptr);
    // The window now starts at 0, 0, so the description's x and y survive only as the translation
    // in the matrix's third row.
    EXPECT_FLOAT_EQ(window.m_Sprite->mDrawSpec.mMatrix[2][0], 10.0f);
    EXPECT_FLOAT_EQ(window.m_Sprite->mDrawSpec.mMatrix[2][1], 20.0f);
}

}  // namespace
