// Effect sprites: advancing only once drawn, fixed steps per task run, emitter position, child
// effects from scripts, and removal of finished effects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/file.h"
#include "foundation/timer.h"
#include "gfx/fxsprite.h"
#include "graphics/assetmanager.h"
#include "lua/luaobject.h"
#include "lua/script.h"
#include "ui/fxwindow.h"
#include "windows/windowstyle.h"

namespace {

// The clock stands still unless a test moves it, so the number of steps in a run follows exactly
// from the amounts added.
uint32_t sNow = 0;
uint32_t FakeTimer() { return sNow; }

// The counter is a Lua global so that the fixture can read it from outside the script.
char const kCountingEffect[] = "steps = 0 function Update(s) steps = steps + 1 end";
char const kFinishingEffect[] = "function Update(s) Done() end";

class FxSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        sNow = 1000;
        qmSetTimerSource(&FakeTimer);
    }
    // Deleting the shared task also clears mAnimTask, so the next test does not inherit its
    // sprites. If no test made one, the pointer is null and the delete does nothing.
    void TearDown() override {
        delete TFxSprite::mAnimTask;
        // Memory files outlast the test, so each name added is registered again with no data.
        for (char const* name : mFiles) TFile::AddMemoryFile(name, nullptr, 0);
        qmSetTimerSource(nullptr);
    }
    void AddFile(char const* name, char const* text) {
        // The bare pointer is kept until TearDown, so names have to be string literals or live as
        // long.
        mFiles.push_back(name);
        TFile::AddMemoryFile(name, const_cast<char*>(text), unsigned(strlen(text)));
    }
    // The value is popped again, which leaves the script's stack as it was. A global that was
    // never set reads as 0, just like a real zero.
    static double Global(TFxSprite& sprite, char const* name) {
        lua_State* L = sprite.m_System.GetScript()->GetState();
        lua_getglobal(L, name);
        double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    static void DrawAt(TSprite& sprite, float x, float y) { sprite.Draw(TDrawSpec(TVec2(x, y), 1, 1, 0), -1); }

    TAssetManager mAssets;
    std::vector<char const*> mFiles;
};

}  // namespace

TEST_F(FxSpriteTest, AdvancesInWholeStepsOnlyAfterItsFirstDrawing) {
    TFxSpriteAnimTask task;
    std::shared_ptr<TFxSprite> fx = TFxSprite::Create(0, kCountingEffect, &task);
    sNow += 30;
    EXPECT_TRUE(task.Animate());
    EXPECT_EQ(Global(*fx, "steps"), 0) << "never drawn, never advanced";

    DrawAt(*fx, 0, 0);
    // A step takes 12 units: 30 gives two whole steps with 6 left over. The 30 that passed before
    // the drawing are not made up, or the count would be five.
    sNow += 30;
    task.Animate();
    EXPECT_EQ(Global(*fx, "steps"), 2);
    // 100 units would be eight steps, but a run stops at four and drops the rest.
    sNow += 100;
    task.Animate();
    EXPECT_EQ(Global(*fx, "steps"), 6) << "at most four steps per run";
    // 11 units are one short of a step. Had anything been carried over from the earlier runs, the
    // count would rise to 7.
    sNow += 11;
    task.Animate();
    EXPECT_EQ(Global(*fx, "steps"), 6) << "the remainder of each run is dropped";
}

TEST_F(FxSpriteTest, DrawingTellsTheEffectWhereItIsAndWhichWayIsUp) {
    TFxSpriteAnimTask task;
    std::shared_ptr<TFxSprite> fx = TFxSprite::Create(0, kCountingEffect, &task);
    EXPECT_EQ(fx->m_Locus.m_Value.x, 400);
    EXPECT_EQ(fx->m_Locus.m_Value.y, 300);
    // The sprite's own offset (10, 20) is added to the drawing position (100, 50), which gives the
    // emitter its place at (110, 70).
    fx->mDrawSpec.mMatrix[2].x = 10;
    fx->mDrawSpec.mMatrix[2].y = 20;
    DrawAt(*fx, 100, 50);
    EXPECT_EQ(fx->m_Locus.m_Value.x, 110);
    EXPECT_EQ(fx->m_Locus.m_Value.y, 70);
    EXPECT_EQ(fx->m_Up.m_Value.x, 0);
    // Up is negative y, because y grows downwards on the screen.
    EXPECT_EQ(fx->m_Up.m_Value.y, -1);
    EXPECT_TRUE(fx->m_Drawn);
}

TEST_F(FxSpriteTest, FinishedEffectLeavesItsParentAndTheTaskEnds) {
    std::shared_ptr<TSprite> actor = TSprite::Create(0);
    // With no task passed in, Create puts the effect on the shared task, which this test then runs
    // by hand.
    std::shared_ptr<TFxSprite> fx = TFxSprite::Create(0, kFinishingEffect, nullptr);
    TFxSpriteAnimTask* task = TFxSprite::mAnimTask;
    ASSERT_NE(task, nullptr);
    actor->AddChild(fx);
    // The drawing reaches the effect through its parent, and that is enough to let it advance.
    DrawAt(*actor, 0, 0);
    sNow += 12;
    // The run in which the effect calls Done still leaves it in its parent and reports more work.
    // The next run removes it and, with no effect left, returns false to end the task.
    EXPECT_TRUE(task->Animate());
    EXPECT_TRUE(fx->m_System.IsDone());
    EXPECT_EQ(actor->mChildren.size(), 1u);
    sNow += 12;
    EXPECT_FALSE(task->Animate());
    EXPECT_TRUE(actor->mChildren.empty());

    delete task;  // as the task list does with a task that has ended
    EXPECT_EQ(TFxSprite::mAnimTask, nullptr);
    // After the old task is gone, GetAnimTask makes a new one, which TearDown deletes.
    EXPECT_NE(TFxSprite::GetAnimTask(), nullptr);
}

TEST_F(FxSpriteTest, CreateFxLoadsTheChildFromTheFirstFolder) {
    // The script lies in fx/sub, but a child's file is looked for in the first folder of the path,
    // so "spark.lua" means fx/spark.lua and not fx/sub/spark.lua. The layer 2.7 is cut to 2.
    AddFile("fx/sub/burst.lua", "CreateFx{x = 5, y = 6, layer = 2.7, spec = \"spark.lua\"}");
    AddFile("fx/spark.lua", "function Update(s) end");
    TFxSpriteAnimTask task;
    std::shared_ptr<TFxSprite> fx = TFxSprite::Create(0, "fx/sub/burst.lua", &task);
    EXPECT_EQ(fx->m_Folder, str("fx"));
    ASSERT_EQ(fx->mChildren.size(), 1u);
    std::shared_ptr<TFxSprite> child = fx->mChildren.front()->GetCast<TFxSprite>();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->m_EffectName, str("fx/spark.lua"));
    EXPECT_EQ(child->mLayer, 2);
    EXPECT_EQ(child->mDrawSpec.mMatrix[2].x, 5);
    EXPECT_EQ(child->mDrawSpec.mMatrix[2].y, 6);
    EXPECT_EQ(child->mParent, fx.get());
}

TEST_F(FxSpriteTest, RestartKeepsCreateFxAvailable) {
    AddFile("fx/spark.lua", "function Update(s) end");
    TFxSpriteAnimTask task;
    std::shared_ptr<TFxSprite> fx = TFxSprite::Create(0, "fx/first.lua", &task);
    EXPECT_TRUE(fx->mChildren.empty()) << "no such effect file";
    // Lua source, not a file name: the description must not contain the file ending itself.
    EXPECT_TRUE(fx->Init("CreateFx{spec = \"spark.\" .. \"lua\"}", &task, true));
    // The Lua source has no path of its own, so the child's folder fx can only come from the first
    // description, although that file did not exist. CreateFx must also still be defined after the
    // restart.
    ASSERT_EQ(fx->mChildren.size(), 1u);
    EXPECT_EQ(fx->mChildren.front()->GetCast<TFxSprite>()->m_EffectName, str("fx/spark.lua"));
}

TEST_F(FxSpriteTest, WindowTakesItsEffectAndPlacesFromTheStyle) {
    // Declared before the table, style and window that draw on its Lua state, so it is destroyed
    // after them.
    TScript script(nullptr);
    lua_State* L = script.GetState();
    ASSERT_TRUE(script.DoLuaString("gTestStyle = {posx = 3, posy = 4, locx = 50, locy = 60}"));
    // Leaves the table on the Lua stack, where TLuaTable finds it through the state.
    lua_getglobal(L, "gTestStyle");
    TLuaTable table(L);
    TWindowStyle style(&table);
    TFXWindow window;
    window.PostChildrenInit(style);
    ASSERT_NE(window.m_Sprite, nullptr);
    EXPECT_TRUE(window.m_Sprite->m_EffectName.empty()) << "no \"fx\": a sprite without an effect";
    // posx and posy move the particles within the sprite, while locx and locy place the sprite in
    // the window, so the two pairs must not be mixed up.
    EXPECT_EQ(window.m_Sprite->m_ParticleOffset.x, 3);
    EXPECT_EQ(window.m_Sprite->m_ParticleOffset.y, 4);
    EXPECT_EQ(window.m_DrawSpec.mMatrix[2].x, 50);
    EXPECT_EQ(window.m_DrawSpec.mMatrix[2].y, 60);
}

TEST(FxWindowClass, IsInTheWindowClassRegistry) {
    bool found = false;
    // The registry is searched by name and the creating function compared, so found stays false
    // both for a missing entry and for one that makes another class.
    for (AutoRegEntry* entry : ClassAutoReg())
        if (std::string(entry->name) == "TFXWindow") found = entry->createFn == TFXWindow::ClassId();
    EXPECT_TRUE(found);
}
