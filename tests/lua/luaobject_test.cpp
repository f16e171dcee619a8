/*
 * Checks the C++ side of the Lua binding against a live TScript state: typed reads through
 * TLuaTable, functions and members bound with LPCD, and messages whose lifetime passes to Lua.
 * Test code puts values on the stack or into globals with DoLuaString, then reads them back
 * through the wrapper or the plain Lua API. Each test has a fresh state, but the variables at file
 * scope outlive a test, so a test sets or resets them before reading.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lua/luabind.h"
#include "lua/luaobject.h"
#include "lua/message.h"
#include "lua/script.h"

namespace {

class LuaObjectTest : public testing::Test {
protected:
    // A handle on the value of a Lua expression.
    TLuaTable* Table(char const* expression) {
        // The chunk leaves one value on the stack, which the TLuaTable constructor takes off
        // again. The caller owns the returned handle.
        std::string code = std::string("return ") + expression;
        EXPECT_TRUE(mScript.DoLuaString(code.c_str(), -1, 1));
        return new TLuaTable(L);
    }

    TScript mScript;
    // Must stay below mScript: members are initialized in declaration order, and this initializer
    // calls into it.
    lua_State* L = mScript.GetState();
};

TEST_F(LuaObjectTest, TypedReadsConvertAsLuaDoes) {
    std::unique_ptr<TLuaTable> t(Table("{x = '12', tab = {}, five = 5, yes = true, f = print, [2] = 'two', "
                                       "c = {0.5, 0.25}, num = 3}"));
    EXPECT_EQ(t->GetNumber("x", 7), 12);
    // A value that is present but not convertible reads as 0; the default 7 stands in for the
    // absent key below.
    EXPECT_EQ(t->GetNumber("tab", 7), 0);
    EXPECT_EQ(t->GetNumber("absent", 7), 7);
    EXPECT_STREQ(t->GetString("five", "d").c_str(), "5");
    // A boolean has no string conversion in Lua, so the result is empty and not the default "d".
    EXPECT_STREQ(t->GetString("yes", "d").c_str(), "");
    EXPECT_STREQ(t->GetString("absent", "d").c_str(), "d");
    EXPECT_STREQ(t->GetString(2.0, "d").c_str(), "two");

    TColor white(1, 1, 1, 1);
    // Components the table lacks come from the default: {0.5, 0.25} gives r and g, while b and a
    // stay 1 from white.
    TColor c = t->GetColor(str("c"), white);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.b, 1);
    EXPECT_FLOAT_EQ(c.a, 1);
    EXPECT_FLOAT_EQ(t->GetColor(str("num"), white).r, 1);

    EXPECT_EQ(t->GetTable("f"), nullptr);
    EXPECT_EQ(t->GetTable("absent"), nullptr);
    std::unique_ptr<TLuaTable> sub(t->GetTable("c"));
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->GetNumber(1.0, 0), 0.5);

    // A successful push leaves the value for the caller to pop. A failed one leaves nothing, which
    // the final stack check confirms.
    EXPECT_TRUE(t->PushValue("five"));
    EXPECT_EQ(lua_tonumber(L, -1), 5);
    lua_pop(L, 1);
    EXPECT_FALSE(t->PushValue("absent"));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaObjectTest, ReadsThroughFailingMetamethodsAndNonTablesAreSafe) {
    std::unique_ptr<TLuaTable> inherited(Table("setmetatable({}, {__index = {v = 4}})"));
    EXPECT_EQ(inherited->GetNumber("v", 0), 4);
    std::unique_ptr<TLuaTable> failing(Table("setmetatable({}, {__index = function() error('no') end})"));
    testing::internal::CaptureStderr();
    // The error raised inside __index is logged and the read falls back to the default 9.
    EXPECT_EQ(failing->GetNumber("v", 9), 9);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no"), std::string::npos);
    std::unique_ptr<TLuaTable> number(Table("42"));
    EXPECT_EQ(number->GetNumber("v", 1), 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaObjectTest, EachWrapperOwnsItsOwnRegistryEntry) {
    ASSERT_TRUE(mScript.DoLuaString("shared = {v = 1}"));
    lua_getglobal(L, "shared");
    auto* a = new TLuaTable(L);
    lua_getglobal(L, "shared");
    TLuaTable b(L);
    // Both handles refer to the same table, so deleting one must not remove the entry the other
    // reads through.
    delete a;
    EXPECT_EQ(b.GetNumber("v", 0), 1);
    // The address serves only as a registry key here.
    lua_pushlightuserdata(L, a);
    lua_rawget(L, LUA_REGISTRYINDEX);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

int gSeen = 0;
str gSeenText;
int Take(int n, str s, bool flag, float f) {
    gSeen = n;
    gSeenText = s;
    return flag ? static_cast<int>(f * 10) : -1;
}

struct TCounter {
    int total = 0;
    void Add(int n) { total += n; }
    str Name() { return "counter"; }
    // A member taking the lua_State works on the stack itself and returns its number of results,
    // so Raw(1, 2, 3) pushes 3.
    int Raw(lua_State* L) {
        lua_pushinteger(L, lua_gettop(L));
        return 1;
    }
};

TLuaTable* gKeptTable = nullptr;
void KeepTable(TLuaTable* t) { gKeptTable = t; }

TEST_F(LuaObjectTest, BoundFunctionsConvertTheirArgumentsAndResults) {
    LPCD::RegisterFunction(L, "Take", &Take);
    TCounter counter;
    LPCD::RegisterMember(L, "Add", &counter, &TCounter::Add);
    LPCD::RegisterMember(L, "Name", &counter, &TCounter::Name);
    LPCD::RegisterMember(L, "Raw", &counter, &TCounter::Raw);
    LPCD::RegisterFunction(L, "KeepTable", &KeepTable);
    // The first call gives 0.25 * 10 = 2.5, cut to 2. In the second, {} becomes an empty string
    // and nil becomes false, hence -1. Add cuts 4.9 to 4, so the total is 3 + 4 = 7.
    ASSERT_TRUE(mScript.DoLuaString("r = Take(-2.7, 12, 1, 0.25) r2 = Take(1, {}, nil) "
                                    "Add(3) Add(4.9) name = Name() raw = Raw(1, 2, 3)"));
    ASSERT_TRUE(mScript.DoLuaString("KeepTable({v = 8})"));
    lua_getglobal(L, "r");
    EXPECT_EQ(lua_tonumber(L, -1), 2);
    lua_getglobal(L, "r2");
    EXPECT_EQ(lua_tonumber(L, -1), -1);
    lua_getglobal(L, "name");
    EXPECT_STREQ(lua_tostring(L, -1), "counter");
    lua_getglobal(L, "raw");
    EXPECT_EQ(lua_tonumber(L, -1), 3);
    lua_pop(L, 4);
    EXPECT_EQ(gSeen, 1);
    EXPECT_STREQ(gSeenText.c_str(), "");
    EXPECT_EQ(counter.total, 7);
    // The table argument stays readable after the call until the script runs again.
    ASSERT_TRUE(gKeptTable);
    EXPECT_EQ(gKeptTable->GetNumber("v", 0), 8);
}

// Counts deletions of messages.
int gDeleted = 0;
struct TCountedMessage : TMessage {
    using TMessage::TMessage;
    ~TCountedMessage() override { gDeleted++; }
};
TMessage* MakeCounted(int type, str name) { return new TCountedMessage(type, name); }

TEST_F(LuaObjectTest, MessagesInLuaReadTypeAndNameAndAreDeletedOnce) {
    EXPECT_EQ(TMessage::IdName(0x1a2b), str("    1a2b"));
    InstallMessageMetatable(L);
    LPCD::RegisterFunction(L, "CreateNamedMessage", &MakeCounted);
    gDeleted = 0;
    // Clearing m drops the last reference, so the message can be collected.
    ASSERT_TRUE(mScript.DoLuaString("local m = CreateNamedMessage(1000, 'hello') t = m.type n = m.name other = m.x m = nil"));
    lua_getglobal(L, "t");
    EXPECT_EQ(lua_tonumber(L, -1), 1000);
    lua_getglobal(L, "n");
    EXPECT_STREQ(lua_tostring(L, -1), "hello");
    lua_getglobal(L, "other");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 3);
    lua_gc(L, LUA_GCCOLLECT, 0);
    // A second collection must not delete the message again.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(gDeleted, 1);

    // A message pushed from the engine is owned by Lua from then on.
    TMessage* pushed = new TCountedMessage(TMessage::kButtonPress, "ok");
    LPCD::Push(L, pushed);
    EXPECT_EQ(LPCD::Get(LPCD::TypeWrapper<TMessage*>(), L, -1), pushed);
    lua_pop(L, 1);
    lua_pushnil(L);
    EXPECT_EQ(LPCD::Get(LPCD::TypeWrapper<TMessage*>(), L, -1), nullptr);
    lua_pop(L, 1);
    // A threshold of 0 starts a collection, which deletes the pushed message and raises the count
    // to 2.
    lua_setgcthreshold(L, 0);
    EXPECT_EQ(gDeleted, 2);

    TLuaMessageWrapper* wrapper = nullptr;
    lua_pushstring(L, "carried");
    // The wrapper takes the string off the stack and PushLuaValue puts it back. It is never pushed
    // to Lua, so the test deletes it.
    wrapper = new TLuaMessageWrapper(L);
    EXPECT_TRUE(wrapper->IsKindOf(TMessage::ClassId()));
    EXPECT_TRUE(wrapper->IsKindOf(TLuaMessageWrapper::ClassId()));
    EXPECT_FALSE(TMessage().IsKindOf(TLuaMessageWrapper::ClassId()));
    wrapper->PushLuaValue(L);
    EXPECT_STREQ(lua_tostring(L, -1), "carried");
    lua_pop(L, 1);
    delete wrapper;
}

}  // namespace
