// The script methods of a mesh table, through the game's Lua binding.
#include <gtest/gtest.h>

#include "binding/zrluabind.h"
#include "meshfixture.h"

namespace {

// Publishes one C++ mesh to Lua as the global "mesh", so a script and the test's own checks work
// on the same object.
class MeshScriptTest : public MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        L.open();
        L.openlibs();
        // The classes are registered before the mesh gets its Lua object, and before any script
        // calls Factory.
        tClassInfo::AddAllClassInfoToLua(L);
        Load(mMesh, kSquare);
        mMesh.CreateLuaObj(L);
        mMesh.PushLuaObj(L);
        L.setglobal("mesh");
    }
    void TearDown() override {
        // The Lua object is released while the state is still open, since mMesh itself is
        // destroyed only after TearDown.
        mMesh.DumpLuaObj();
        L.close();
        MeshTest::TearDown();
    }
    // Returns an empty string on success, else Lua's message. A chunk that fails to compile is
    // never called, because the || stops there.
    std::string Run(std::string const& code) {
        std::string error;
        if (luaL_loadbuffer(L.state(), code.data(), code.size(), "=test") ||
            lua_pcall(L.state(), 0, 0, 0))
            error = lua_tostring(L.state(), -1);
        // Clears the stack for the next run; the message has already been copied into error.
        lua_settop(L.state(), 0);
        return error;
    }
    zrLua L;
    tMesh mMesh;
};

TEST_F(MeshScriptTest, QueriesAndLabels) {
    // Both 'ne' and 'nw' begin with 'n'; the first in label order is found.
    ASSERT_EQ(Run("assert(mesh:PolyCollide({x = 20, y = 80}) == 1)\n"
                  "assert(mesh:PolyCollide({x = 500, y = 80}) == -1)\n"
                  "assert(mesh:LookupPolyLabelByIndex(0) == 'right')\n"
                  "assert(mesh:LookupPolyLabelByIndex(1) == nil)\n"
                  "local p = mesh:LookupVertByLabel('ne')\n"
                  "assert(p.x == 100 and p.y == 0)\n"
                  "local q = mesh:LookupVertByLabel('gone')\n"
                  "assert(q.x == 0 and q.y == 0)\n"
                  "assert(mesh:VertExists('nw') and not mesh:VertExists('sw'))\n"
                  "assert(mesh:FindVertLabel('n') == 'ne' and mesh:FindVertLabel('z') == '')\n"),
              "");
}

TEST_F(MeshScriptTest, SwitchingARegionFromAScript) {
    ASSERT_EQ(Run("mesh:SetPolyState('right', false)"), "");
    EXPECT_FALSE(mMesh.GetPolys()[0].m_enabled);
    EXPECT_EQ(mMesh.PolyCollide(tVector2<float>(90, 10)), -1);
}

TEST_F(MeshScriptTest, TheFactoryMakesAnEmptyMesh) {
    ASSERT_EQ(Run("made = Factory('tMesh')"), "");
    lua_getglobal(L.state(), "made");
    tMesh* made = Get(TypeWrapper<tMesh*>(), L, -1);
    lua_pop(L.state(), 1);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetPolys().empty());
    // The test owns the mesh the factory made and deletes it before TearDown closes the state.
    delete made;
}

} // namespace
