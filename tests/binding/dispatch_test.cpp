// Methods and free functions called from scripts: argument conversion with its defaults,
// results, the missing-object report, and calls from coroutines.
#include "testclasses.h"
#include "util/zrlog.h"

namespace {

// These tests call C++ methods and free functions from script text and check both sides: what
// reached the C++ object and what came back to Lua. Each starts with a tTestActor made by the
// script factory and held in the global "a", so scripts act on it by name while the test reads its
// fields through actor. Further objects go into made and are deleted at the end. Failures arrive
// by two routes: an error raised in Lua is the text Run returns, while a problem the binding
// reports lands in gShownErrors and the script runs on.
class DispatchTest : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        ASSERT_EQ(Run("a = Factory('tTestActor')"), "");
        actor = Object<tTestActor>("a");
        ASSERT_NE(actor, nullptr);
    }
    // Deleting an object clears "this" in its Lua table, so the objects go before the base fixture
    // is torn down. A null entry does no harm.
    void TearDown() override {
        for (baseObj* object : made) delete object;
        delete actor;
        BindingTest::TearDown();
    }
    // Gives null when the global holds an object of a class other than T. The pointer comes
    // without any cleanup of its own: the caller puts it in made or deletes it.
    template <typename T>
    T* Object(char const* global) {
        lua_getglobal(L, global);
        baseObj* object = Get(TypeWrapper<baseObj*>(), L, -1);
        lua_pop(L, 1);
        return dynamic_cast<T*>(object);
    }
    tTestActor* actor = nullptr;
    std::vector<baseObj*> made;
};

TEST_F(DispatchTest, MethodsConvertTheirArgumentsAndPushTheirResults) {
    // Fractions are cut toward zero: 2 + 3.9 gives 5 and -2.9 + 0 gives -2. The two moves add up
    // to x = 1.5 + 1 and y = 2 + 1, and v keeps the second result. Load's ZRRES arrives in the
    // script as a boolean.
    EXPECT_EQ(Run("a:SetName('bob') name = a:GetName() sum = a:Add(2, 3.9) neg = a:Add(-2.9, 0)"
                  " v = a:Move({x = 1.5, y = 2}) v = a:Move({x = 1, y = 1})"
                  " good, bad = a:Load('ok'), a:Load('no') one, two = a:Pair()"),
              "");
    EXPECT_EQ(actor->m_name, "bob");
    EXPECT_EQ(String("name"), "bob");
    EXPECT_EQ(Number("sum"), 5);
    EXPECT_EQ(Number("neg"), -2);
    EXPECT_EQ(Run("vx, vy = v.x, v.y"), "");
    EXPECT_EQ(Number("vx"), 2.5);
    EXPECT_EQ(Number("vy"), 3);
    EXPECT_EQ(Run("assert(good == true and bad == false)"), "");
    EXPECT_EQ(Number("one"), 1);
    EXPECT_EQ(String("two"), "two");
}

TEST_F(DispatchTest, WrongArgumentTypesFallBackToDefaults) {
    struct Case {
        char const* call;
        TColor tint;
        TRect rect;
    };
    // A colour part that is missing or no number becomes 1, a rectangle part 0. Width and height
    // are added to the corner, so x = 1, w = 3 gives right = 4 and y = 2, h = 4 gives bottom = 6.
    Case const cases[] = {
        {"a:SetTint({r = 0.5}) a:SetRect({x = 1, y = 2, w = 3, h = 4})", TColor(0.5f, 1, 1, 1), TRect(1, 2, 4, 6)},
        {"a:SetTint({r = 'x', g = 0, a = 0.25}) a:SetRect({x = 5})", TColor(1, 0, 1, 0.25f), TRect(5, 0, 5, 0)},
        {"a:SetTint(3) a:SetRect('x')", TColor(1, 1, 1, 1), TRect()},
        {"a:SetTint(nil) a:SetRect()", TColor(1, 1, 1, 1), TRect()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.call);
        actor->m_tint = TColor();
        // No case expects nines, so a SetRect that never ran would be noticed.
        actor->m_rect = TRect(9, 9, 9, 9);
        ASSERT_EQ(Run(c.call), "");
        EXPECT_EQ(actor->m_tint.r, c.tint.r);
        EXPECT_EQ(actor->m_tint.g, c.tint.g);
        EXPECT_EQ(actor->m_tint.b, c.tint.b);
        EXPECT_EQ(actor->m_tint.a, c.tint.a);
        EXPECT_EQ(actor->m_rect, c.rect);
    }
    EXPECT_EQ(Run("a:SetName({}) v = a:Move('far')"), "");
    EXPECT_EQ(actor->m_name, "");
    EXPECT_EQ(actor->m_position, tVector2<float>(0, 0));
}

TEST_F(DispatchTest, EnumArgumentsTruncateWithoutRangeCheck) {
    struct Case {
        char const* argument;
        int facing;
    };
    // 42 lies past DIR.NW, which is 8, and still reaches m_facing unchanged. A bound method that
    // uses a DIR as an index has to check its range itself.
    Case const cases[] = {{"2.7", 2}, {"nil", 0}, {"true", 1}, {"'5'", 5}, {"DIR.NW", 8}, {"42", 42}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.argument);
        ASSERT_EQ(Run(std::string("a:Face(") + c.argument + ")"), "");
        EXPECT_EQ(static_cast<int>(actor->m_facing), c.facing);
    }
    EXPECT_STREQ(DIR_NAME(DIR::NE), "NE");
}

TEST_F(DispatchTest, VirtualMethodsDispatchOnTheObjectsOwnClass) {
    // tTestHero has no class info of its own and keeps the one set by tTestActor's constructor, so
    // its table gets the actor's methods. Describe is bound as a pointer to a virtual member,
    // which is why the call still ends in the hero's override.
    tTestHero* hero = new tTestHero();
    made.push_back(hero);
    hero->CreateLuaObj(L);
    hero->PushLuaObj(L);
    L.setglobal("h");
    EXPECT_EQ(Run("d = h:Describe() e = a:Describe()"), "");
    EXPECT_EQ(String("d"), "hero");
    EXPECT_EQ(String("e"), "actor");
}

TEST_F(DispatchTest, ObjectArgumentsOfAnotherClassArriveAsNull) {
    ASSERT_EQ(Run("b = Factory('tTestActor') p = Factory('tTestProp')"), "");
    made.push_back(Object<tTestActor>("b"));
    made.push_back(Object<baseObj>("p"));
    EXPECT_EQ(Run("a:Befriend(b)"), "");
    EXPECT_EQ(actor->m_friend, made[0]);
    EXPECT_EQ(Run("a:Befriend(p)"), "");
    EXPECT_EQ(actor->m_friend, nullptr);
    // The flag shows that the method ran with a null argument instead of being skipped.
    EXPECT_TRUE(actor->m_befriended);
    // A method of one class called on an object of another reports the missing object.
    EXPECT_EQ(Run("n = vtable.tTestActor.__index.GetName(p)"), "");
    EXPECT_TRUE(IsNil("n"));
    EXPECT_EQ(gShownErrors.size(), 1u);
}

std::vector<std::string> gLogLines;
void KeepLogLine(char const* line) { gLogLines.push_back(line); }

TEST_F(DispatchTest, ADetachedTableReportsTheMissingObjectAndReturnsNothing) {
    // The script's "a" still holds the table and finds its methods, but there is no longer an
    // object behind it.
    actor->DumpLuaObj();
    gLogLines.clear();
    zrSetLogObserver(&KeepLogLine);
    EXPECT_EQ(Run("x = 1\nn = a:GetName()"), "");
    // The observer is removed before the first ASSERT, which would leave the test on failure and
    // keep it installed for later tests.
    zrSetLogObserver(nullptr);
    ASSERT_GE(gLogLines.size(), 2u);
    EXPECT_EQ(gLogLines[0], "GLOBAL LUA ERROR:Missing base object in Lua function call:Called Function GetName\nFile =test\nLine 2\n");
    EXPECT_EQ(gLogLines[1], "Called dispatch_method_R1 without a 'this' object\n");
    EXPECT_TRUE(IsNil("n"));
    ASSERT_EQ(gShownErrors.size(), 1u);
    EXPECT_EQ(gShownErrors[0].script, "scripts/ok.lua");
    EXPECT_EQ(gShownErrors[0].title, "#Missing base object in Lua function call");
    EXPECT_EQ(gShownErrors[0].body, "#Called Function GetName\nFile =test\nLine 2");
}

TEST_F(DispatchTest, DotSyntaxCallsRaiseOrReport) {
    // With no argument at all there is nothing to index, so Lua raises an error and no dialog is
    // asked for. In the second call the empty table takes the place of self: it can be indexed but
    // has no object, so the call is reported and 'x' never reaches the actor.
    std::string error = Run("a.GetName()");
    EXPECT_NE(error.find("attempt to index"), std::string::npos) << error;
    EXPECT_TRUE(gShownErrors.empty());
    EXPECT_EQ(Run("a.SetName({}, 'x')"), "");
    EXPECT_EQ(gShownErrors.size(), 1u);
    EXPECT_EQ(actor->m_name, "");
}

TEST_F(DispatchTest, CallsFromCoroutinesReadTheCoroutinesStack) {
    // The first resume passes 10 as n and gets 10 + 1 back from the yield; the second makes
    // 'inside' the value of x. These arguments lie on the coroutine's own stack, so a binding that
    // read the main state's stack would miss them.
    EXPECT_EQ(Run("co = coroutine.create(function(n) local x = coroutine.yield(a:Add(n, 1))"
                  " a:SetName(x) b = Factory('tTestActor') end)"
                  " ok, first = coroutine.resume(co, 10) coroutine.resume(co, 'inside') co = nil"),
              "");
    EXPECT_EQ(Number("first"), 11);
    EXPECT_EQ(actor->m_name, "inside");
    // The table made inside the finished coroutine still works once the coroutine is gone.
    lua_gc(L, LUA_GCCOLLECT, 0);
    tTestActor* b = Object<tTestActor>("b");
    ASSERT_NE(b, nullptr);
    made.push_back(b);
    EXPECT_EQ(Run("b:SetName('later')"), "");
    EXPECT_EQ(b->m_name, "later");
    // The field is written by a script and read back through the object's own handle, which was
    // made while the coroutine was running.
    EXPECT_EQ(Run("b.ref = 1"), "");
    EXPECT_EQ(b->GetLuaObj()->getfield_as_integer("ref"), 1);
}

int gStoredCount = 0;
std::string gStored;
// A null text is kept as a marker, since a std::string cannot be built from a null pointer and an
// empty text must stay distinguishable.
void Store(char const* text) {
    ++gStoredCount;
    gStored = text ? text : "<null>";
}
float Sum4(float a, int b, double c, bool d) { return a + b + static_cast<float>(c) + (d ? 100 : 0); }
// The state parameter is filled in by the binding and takes no script argument, so the message is
// the script's first one.
void Complain(zrLua& L, str message) { GlobalLuaError(L, "Complaint", message); }

TEST_F(DispatchTest, FreeFunctionsConvertFromTheFirstSlot) {
    L.bindfunction(&Store, "Store");
    L.bindfunction(&Sum4, "Sum4");
    L.bindfunction(&Complain, "Complain");
    EXPECT_EQ(Run("Store({})"), "");
    EXPECT_EQ(gStored, "<null>");
    EXPECT_EQ(Run("Store(12)"), "");
    EXPECT_EQ(gStored, "12");
    // 0.5 + 2 + 3 + 100: 2.9 is cut to 2 for the int, and 1 counts as true.
    EXPECT_EQ(Run("s = Sum4(0.5, 2.9, 3, 1)"), "");
    EXPECT_EQ(Number("s"), 105.5);
    EXPECT_EQ(Run("\n\nComplain('it broke')"), "");
    ASSERT_EQ(gShownErrors.size(), 1u);
    EXPECT_EQ(gShownErrors[0].title, "#Complaint");
    EXPECT_EQ(gShownErrors[0].body, "#it broke\nFile =test\nLine 3");
}

TEST_F(DispatchTest, AReportWithoutAScriptCallerNamesNoPosition) {
    // No script function is running here, so the body has neither file nor line and ends after the
    // message's line break. The overload without a state adds no line break either.
    GlobalLuaError(L, "What", str("message"));
    ASSERT_EQ(gShownErrors.size(), 1u);
    EXPECT_EQ(gShownErrors[0].body, "#message\n");
    GlobalLuaError("Plain", str("text"));
    EXPECT_EQ(gShownErrors[1].title, "#Plain");
    EXPECT_EQ(gShownErrors[1].body, "#text");
}

}  // namespace
