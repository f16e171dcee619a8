// The script-class registry, the Lua global "Factory", object tables and their detachment, the
// class chain in "vtable", and the window-class registry with zrWindow's mouse claim.
#include "binding/zrclassreg.h"
#include "testclasses.h"
#include "ui/zrwindow.h"
#include "windows/window.h"

namespace {

// Follows a script object from the factory to the loss of its C++ side. The factory finds a class
// by name, its table gets the class's entry in "vtable" as metatable, and the "this" field links
// it to the object until the object is detached or deleted. Class tables may be created in any
// order, child before parent included. The last test leaves Lua aside and checks how windows are
// made from their registered class and pass the mouse claim between them.
TEST_F(BindingTest, FactoryMakesOnlyRegisteredClassesWithAFactoryByExactName) {
    struct Case {
        char const* call;
        bool makes;
    };
    Case const cases[] = {
        {"Factory('tTestActor')", true},   {"Factory('baseObj')", true},
        {"Factory('tTestSingleton')", false}, {"Factory('tTestactor')", false},
        {"Factory('')", false},            {"Factory()", false},
        {"Factory({})", false},            {"Factory(5)", false},
        {"Factory(1, 'tTestActor')", true},  // the name is the last argument
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(Run(std::string("made = ") + c.call), "");
        lua_getglobal(L, "made");
        baseObj* object = lua_istable(L, -1) ? Get(TypeWrapper<baseObj*>(), L, -1) : nullptr;
        EXPECT_EQ(lua_istable(L, -1), c.makes);
        EXPECT_EQ(object != nullptr, c.makes);
        if (object) {
            lua_getmetatable(L, -1);
            L.getglobal("vtable");
            // The stack now holds the object's table, its metatable, "vtable" and the class's
            // entry, so -1 and -3 compare the entry with the metatable.
            lua_getfield(L, -1, object->GetClassInfo()->name);
            EXPECT_TRUE(lua_rawequal(L, -1, -3));
            lua_pop(L, 3);
        }
        lua_pop(L, 1);
        delete object;
    }
}

TEST_F(BindingTest, DetachingClearsThisAndASecondTableReplacesTheFirst) {
    tTestActor* actor = new tTestActor();
    actor->CreateLuaObj(L);
    actor->PushLuaObj(L);
    L.setglobal("first");
    actor->CreateLuaObj(L);  // logs the assertion and detaches the first table
    actor->PushLuaObj(L);
    L.setglobal("second");
    EXPECT_EQ(Run("assert(first.this == nil and second.this ~= nil) second:SetName('s')"), "");
    EXPECT_EQ(actor->m_name, "s");
    zrLuaTable* same = actor->GetLuaObj();
    // Assigning the handle the object already has must keep it; releasing the old one first would
    // destroy the new one too.
    actor->AssignLuaObj(same);
    EXPECT_EQ(actor->GetLuaObj(), same);
    delete actor;
    EXPECT_EQ(Run("assert(second.this == nil) n = second:GetName()"), "");
    EXPECT_TRUE(IsNil("n"));
    EXPECT_EQ(gShownErrors.size(), 1u);
}

TEST_F(BindingTest, AClassRegisteredBeforeItsParentInheritsOnceTheParentIsFilled) {
    // createvtable leaves the class's table on the stack, where setmethod fills it, so each is
    // popped when done. The parent named here does not exist yet.
    L.createvtable("tTestKid", "tTestLater");
    lua_pop(L, 1);
    L.createvtable("tTestLater", nullptr);
    L.setmethod(&tTestActor::SetName, "SetName");
    lua_pop(L, 1);
    tTestActor actor;
    L.newcobject("tTestKid", static_cast<baseObj*>(&actor));
    L.setglobal("kid");
    EXPECT_EQ(Run("kid:SetName('inherited')"), "");
    EXPECT_EQ(actor.m_name, "inherited");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(BindingTest, AnUnregisteredClassGivesABareTable) {
    int dummy = 0;
    L.newcobject("tNoSuchClass", &dummy);
    EXPECT_TRUE(lua_istable(L, -1));
    EXPECT_FALSE(lua_getmetatable(L, -1));
    L.setglobal("bare");
    EXPECT_EQ(Run("assert(bare.this == nil)"), "");
    // With no metatable the method itself is not found, so Lua raises an error and the
    // missing-object report is never reached.
    EXPECT_NE(Run("bare:SetName('x')").find("attempt to call"), std::string::npos);
}

TEST(WindowRegistry, zrWindowIsRegisteredAndClaimsTheMouseWhileItHolds) {
    AutoRegEntry* entry = nullptr;
    for (AutoRegEntry* e : ClassAutoReg())
        if (std::string(e->name) == "zrWindow") entry = e;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->createFn, zrWindow::ClassId());
    TWindow* created = TWindow::CreateFromId(entry->createFn);
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->GetTypeName(), "zrWindow");
    EXPECT_TRUE(created->IsKindOf(zrWindow::ClassId()));
    EXPECT_TRUE(created->IsKindOf(TWindow::ClassId()));

    zrWindow* other = new zrWindow();
    EXPECT_FALSE(created->OnMouseMove(TPoint(1, 1)));
    EXPECT_EQ(GetMouseWindowClaim(), created);
    EXPECT_FALSE(other->OnMouseLeave());  // not the claimant: the claim stays
    EXPECT_EQ(GetMouseWindowClaim(), created);
    // A move over another window takes the claim away from the first.
    other->OnMouseMove(TPoint(2, 2));
    delete created;  // no longer the claimant
    EXPECT_EQ(GetMouseWindowClaim(), other);
    // The claimant drops its claim when deleted, so the claim never points at a window that is
    // gone.
    delete other;
    EXPECT_EQ(GetMouseWindowClaim(), nullptr);
}

}  // namespace
