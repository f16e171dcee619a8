// The state handle's integer rule and handler calls, registry-pinned values and the table readers'
// defaults.
#include "bindingfixture.h"

namespace {

// Exercises the state handle and the value handles directly from C++, with script text used mainly
// to prepare values and check results. A value handle takes its value off the Lua stack and keeps
// it alive until the handle is deleted; readers and handler calls go through such handles. Many
// tests end by comparing the stack height, because a call that leaves a value behind or takes one
// too many would upset whatever its caller has on the stack.
TEST_F(BindingTest, ToIntegerTruncatesTowardZeroAndReadsBooleans) {
    struct Case {
        char const* value;
        int expected;
    };
    // Numbers beyond the int range stop at its limits and not-a-number gives 0. The lowest int is
    // written as a subtraction because 2147483648 does not fit an int.
    Case const cases[] = {{"true", 1},   {"false", 0}, {"2.9", 2},   {"-2.9", -2}, {"'12'", 12},
                          {"'abc'", 0},  {"nil", 0},   {"{}", 0},    {"1e300", 2147483647},
                          {"-1e300", -2147483647 - 1}, {"0/0", 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(Run(std::string("v = ") + c.value), "");
        L.getglobal("v");
        EXPECT_EQ(L.tointeger(-1), c.expected);
        lua_pop(L, 1);
    }
}

TEST_F(BindingTest, AnOwnedStateClosesAndANonOwningHandleLeavesItOpen) {
    zrLua other;
    other.open();
    EXPECT_TRUE(other.owned());
    {
        // The view is built from the bare state pointer and does not own it. Its end at the
        // closing brace must leave the state usable for the calls that follow.
        zrLua view(other.state());
        EXPECT_FALSE(view.owned());
    }
    other.setglobalnumber("still", 3);
    other.getglobal("still");
    EXPECT_EQ(lua_tonumber(other, -1), 3);
    other.close();
    EXPECT_EQ(other.state(), nullptr);
}

TEST_F(BindingTest, AHandlePinsItsValueUntilItIsDeleted) {
    // A table with weak values drops an entry once nothing else holds the value, so weak[1] shows
    // whether t is still alive.
    ASSERT_EQ(Run("weak = setmetatable({}, {__mode = 'v'}) t = {} weak[1] = t"), "");
    L.getglobal("t");
    zrLuaTable* handle = new zrLuaTable(L, "t");
    EXPECT_EQ(lua_gettop(L), 0);
    // With the global cleared, the handle is all that keeps the table from being collected.
    ASSERT_EQ(Run("t = nil collectgarbage() assert(weak[1] ~= nil)"), "");
    lua_pushnumber(L, 1);
    zrLuaObj number(L, "n");
    EXPECT_FALSE(number.isfunction());
    delete handle;
    EXPECT_EQ(Run("collectgarbage() assert(weak[1] == nil)"), "");
}

TEST_F(BindingTest, TableReadersGiveDefaultsForMissingOrWrongFields) {
    ASSERT_EQ(Run("t = { name = 'n', num = '2.5', int = -3.7, list = { 1, 2, 3 },"
                  " r1 = { x = 10, w = 5, left = 99 }, r2 = { left = 1, right = 2 },"
                  " r3 = { left = 1, top = 2, w = 3, h = 4, bottom = 100 },"
                  " v = { x = 1.5 }, c = { r = 0.5, a = 1 }, notatable = 7, [1] = 'first' }"),
              "");
    L.getglobal("t");
    zrLuaTable t(L, "t");
    EXPECT_EQ(t.getfield_as_string("name"), str("n"));
    EXPECT_EQ(t.getfield_as_string("missing"), str());
    EXPECT_EQ(t.getfield_as_string(1), str("first"));
    EXPECT_EQ(t.getfield_as_number("num"), 2.5f);
    EXPECT_EQ(t.getfield_as_number("name"), 0.0f);
    EXPECT_EQ(t.getfield_as_integer("int"), -3);
    EXPECT_TRUE(t.hasfield("name"));
    EXPECT_FALSE(t.hasfield("missing"));
    // x and w win over left and right: r1 runs from 10 to 10 + 5 and ignores left = 99. In r3 the
    // height wins over bottom = 100, giving 2 + 4 = 6. Without a width or height, right and bottom
    // are taken as given.
    EXPECT_EQ(t.getfield_as_rect("r1"), TRect(10, 0, 15, 0));
    EXPECT_EQ(t.getfield_as_rect("r2"), TRect(1, 0, 2, 0));
    EXPECT_EQ(t.getfield_as_rect("r3"), TRect(1, 2, 4, 6));
    EXPECT_EQ(t.getfield_as_rect("notatable"), TRect());
    EXPECT_EQ(t.getfield_as_vector("v"), tVector2<float>(1.5f, 0));
    EXPECT_EQ(t.getfield_as_vector("missing"), tVector2<float>(0, 0));
    // Missing colour parts read as 0 here, whereas a colour passed to a bound method gets 1 for
    // them.
    TColor c = t.getfield_as_color("c");
    EXPECT_EQ(c.r, 0.5f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.a, 1.0f);
    TColor none = t.getfield_as_color("missing");
    EXPECT_EQ(none.r + none.g + none.b + none.a, 0.0f);
    // A field that is no table gives null, but getfield_as_obj returns a handle even for a missing
    // field. The handles returned by both belong to the caller, who deletes them.
    EXPECT_EQ(t.getfield_as_table("notatable"), nullptr);
    zrLuaTable* list = t.getfield_as_table("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getn(), 3);
    delete list;
    zrLuaObj* nil = t.getfield_as_obj("missing");
    EXPECT_FALSE(nil->isfunction());
    delete nil;
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(BindingTest, SetFieldMovesValuesAndZapFieldClears) {
    ASSERT_EQ(Run("t = { old = 1 } f = function() return 'called' end"), "");
    L.getglobal("t");
    zrLuaTable t(L, "t");
    // The new thread is pushed on the main stack. Storing it in a global takes it off again and
    // keeps it from being collected while co is in use.
    lua_State* co = L.newthread();
    L.setglobal("co");
    lua_getglobal(co, "f");
    zrLuaObj function(co, "f");  // made on a coroutine
    EXPECT_TRUE(function.isfunction());
    t.setfield("fn", &function);
    t.zapfield("old");
    t.setenumvalue("seven", 7);
    EXPECT_EQ(Run("assert(t.fn() == 'called' and t.old == nil and t.seven == 7)"), "");
    // The value goes onto the stack of the state passed in, not of the coroutine the handle was
    // made on.
    function.PushSelfOnto(L);
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(lua_gettop(co), 0);
}

TEST_F(BindingTest, StackDumpLeavesTheStackAsItWas) {
    lua_pushnumber(L, 1);
    lua_newtable(L);
    lua_pushstring(L, "s");
    L.stackdump("test");
    EXPECT_EQ(lua_gettop(L), 3);
    EXPECT_TRUE(lua_isnumber(L, 1));  // not turned into a string by the dump
    // lua_isnumber also accepts a string that reads as a number, so the exact type is compared as
    // well.
    EXPECT_EQ(lua_type(L, 1), LUA_TNUMBER);
    lua_settop(L, 0);
}

// A handler of an object's table or of the global table: its result, or the absent answer when
// there is no function, or 0 when it fails, reported with the error's text; its arguments are
// taken off the stack either way.
TEST_F(BindingTest, CallFieldCallsAHandlerProtectedAndGivesItsResult) {
    // The first handler gets 1 and 2 and gives 1 * 10 + 2 = 12. A function without a result gives
    // 0, which differs from the absent answer 3 that nil and 42 get.
    struct Case {
        char const* handler;
        int expected;
        char const* error;
    } const cases[] = {
        {"function(a, b) return a * 10 + b end", 12, nullptr},
        {"function() end", 0, nullptr},
        {"nil", 3, nullptr},
        {"42", 3, nullptr},
        {"function() error('broken handler') end", 0, "broken handler"},
    };
    for (bool global : {false, true}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.handler) + (global ? " (global)" : ""));
            gShownErrors.clear();
            // Both places are emptied each round, so the handler exists only where the call is
            // meant to look.
            ASSERT_EQ(Run(std::string("on_click = nil t = {} ") + (global ? "" : "t.") + "on_click = " + c.handler), "");
            L.getglobal("t");
            zrLuaTable object(L, "t");
            // This value lies under the two arguments and must be the one thing left after the
            // call.
            lua_pushstring(L, "below");
            lua_pushnumber(L, 1);
            lua_pushnumber(L, 2);
            // A null object selects the global table.
            EXPECT_EQ(L.callfield(global ? nullptr : &object, "on_click", 2, "the click", 3), c.expected);
            EXPECT_EQ(lua_gettop(L), 1);
            lua_settop(L, 0);
            if (!c.error) {
                EXPECT_TRUE(gShownErrors.empty());
                continue;
            }
            ASSERT_EQ(gShownErrors.size(), 1u);
            EXPECT_EQ(gShownErrors[0].title, "#the click");
            EXPECT_NE(gShownErrors[0].body.find(c.error), std::string::npos) << gShownErrors[0].body;
        }
    }
    // A handle whose value is no table has no handlers (and raises no error outside protection).
    lua_pushnumber(L, 5);
    zrLuaObj number(L, "n");
    lua_pushnumber(L, 1);
    EXPECT_EQ(L.callfield(&number, "on_click", 1, "the click", 3), 3);
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace

namespace {

TEST_F(BindingTest, TheGamesStateHasEveryLibraryAndLoadsTheEnginesDialect) {
    EXPECT_EQ(Run("assert(io and os and debug and math and string and table.getn and require)"), "");
    // The loop skips i = 2 and adds 2, 8 and 16. "continue" is not standard Lua, so the chunk
    // loads only if loadbuffer handles the dialect.
    std::string code = "n = 0 for i = 1, 4 do if i == 2 then continue end n = n + (1 << i) end";
    ASSERT_EQ(L.loadbuffer(code.data(), code.size(), "=dialect"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_EQ(Number("n"), 2 + 8 + 16);
}

TEST_F(BindingTest, EveryRegisteredClassInheritsFromBaseObj) {
    // The metatable of a class's __index is the base class's table, so a method missing in the
    // class is looked up in baseObj next. The name given to assert tells which class failed.
    EXPECT_EQ(Run("base = vtable.baseObj assert(base and base.__index)"
                  " for _, name in ipairs({'tTestActor', 'tTestProp', 'tTestSingleton'}) do"
                  "   assert(getmetatable(vtable[name].__index) == base, name) end"),
              "");
}

}  // namespace
