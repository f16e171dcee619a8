// Window styles: the look-up order through the description, the default style and its parents,
// the typed conversions, and a window placed from a description.
#include <gmock/gmock.h>

#include "lua/luacompat.h"
#include "lua/luaobject.h"
#include "windows/window.h"
#include "windows/windowstyle.h"

using ::testing::HasSubstr;

class WindowStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        // The search order is desc, gCurrentDefaultStyle, base, grand. The table own hangs off
        // desc but lies outside that chain.
        ASSERT_EQ(luaL_dostring(L,
                                "grand = { sound = 'click.ogg' }\n"
                                "base = { parent = grand, font = 'base', colour = {1, 0.5, 0.25} }\n"
                                "gCurrentDefaultStyle = { parent = base, font = 'default' }\n"
                                "own = { shadow = 1 }\n"
                                "desc = { font = 'mine', parent = own, truth = 'true', zero = 0, two = 2,\n"
                                "         up = 2.9, down = -2.9, nan = 0/0, fn = function() end,\n"
                                "         x = 80000, w = 200, name = 'panel' }\n"),
                  0);
        lua_getglobal(L, "desc");
        table = new TLuaTable(L);
        style = new TWindowStyle(table);
        // Taken after the handles are built, as the depth that each test must have restored by
        // TearDown.
        top = lua_gettop(L);
    }
    void TearDown() override {
        EXPECT_EQ(lua_gettop(L), top) << "a getter left the stack changed";
        // The style goes before the table it was built on, and both before the Lua state they
        // refer to is closed.
        delete style;
        delete table;
        lua_close(L);
    }
    lua_State* L = nullptr;
    TLuaTable* table = nullptr;
    TWindowStyle* style = nullptr;
    int top = 0;
};

TEST_F(WindowStyleTest, LookUpGoesThroughTheDefaultStyleAndItsParentsOnly) {
    EXPECT_EQ(style->GetString("font", "none"), "mine");
    EXPECT_EQ(style->GetString("sound", "none"), "click.ogg");  // the default's parent's parent
    EXPECT_EQ(style->GetInt("shadow", -1), -1);                 // the description's own parent is not followed
    EXPECT_EQ(style->GetString("missing", "fallback"), "fallback");
    // A default style that is not a table ends the search without an error; values in the
    // description itself are still found.
    luaL_dostring(L, "gCurrentDefaultStyle = 5");
    EXPECT_EQ(style->GetString("sound", "none"), "none");
    EXPECT_EQ(style->GetString("font", "none"), "mine");
}

TEST_F(WindowStyleTest, Conversions) {
    EXPECT_EQ(style->GetInt("up", 0), 2);
    // Conversion cuts towards zero; rounding down would give -3.
    EXPECT_EQ(style->GetInt("down", 0), -2);
    EXPECT_DOUBLE_EQ(style->GetNumber("up", 0), 2.9);
    // The default of 7 is not used, because the key exists.
    EXPECT_EQ(style->GetNumber("font", 7), 0);  // a non-numeric value reads as 0
    EXPECT_EQ(style->GetString("two", ""), "2");
    EXPECT_FALSE(style->GetBool("zero", true));
    EXPECT_TRUE(style->GetBool("two", false));
    // NaN is not equal to zero, so it counts as true.
    EXPECT_TRUE(style->GetBool("nan", false));
    testing::internal::CaptureStderr();
    // The default is true, so a false result shows that the string was rejected and not merely
    // skipped.
    EXPECT_FALSE(style->GetBool("truth", true));
    EXPECT_FALSE(style->GetBool("fn", true));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("PopBool used on lua string true"));
    // Type 6 is Lua's number for a function.
    EXPECT_THAT(log, HasSubstr("PopBool used on a type that isn't a number, a boolean, or nil. (type: 6)"));
    TColor c = style->GetColor("colour", TColor(9, 9, 9, 9));
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0.25f);
    // The table has three entries. The absent alpha reads as 0 and is not filled from the
    // default's 9.
    EXPECT_FLOAT_EQ(c.a, 0);
    // A string is no colour, so here the default is returned whole.
    EXPECT_FLOAT_EQ(style->GetColor("font", TColor(9, 9, 9, 9)).r, 9);
}

TEST_F(WindowStyleTest, TablesAndFunctionsComeBackAsNewHandles) {
    TLuaTable* colour = style->GetTable("colour");
    ASSERT_NE(colour, nullptr);
    // Lua arrays start at 1, so key 2 is the second entry of {1, 0.5, 0.25}.
    EXPECT_EQ(colour->GetNumber(2.0, 0), 0.5);
    // The caller owns the handle and deletes it.
    delete colour;
    TLuaFunction* fn = style->GetFunction("fn");
    ASSERT_NE(fn, nullptr);
    fn->Push();
    EXPECT_TRUE(lua_isfunction(L, -1));
    // Push leaves the function on the stack; without this pop the depth check in TearDown would
    // fail.
    lua_pop(L, 1);
    delete fn;
    EXPECT_EQ(style->GetTable("missing"), nullptr);
    EXPECT_EQ(style->GetFunction("missing"), nullptr);
}

TEST_F(WindowStyleTest, InitTakesTheNameAndPlacesTheWindow) {
    TWindow parent;
    parent.SetWindowSize(800, 600);
    TWindow* w = new TWindow();
    parent.AdoptChild(w, false);
    w->Init(*style);
    EXPECT_EQ(w->GetName(), "panel");
    // x = 80000 centres the width of 200 in 800: 400 - 100 = 300, up to 500. The description has
    // no y or h, so top and bottom are both 0.
    EXPECT_EQ(w->GetRect(), TRect(300, 0, 500, 0));
}
