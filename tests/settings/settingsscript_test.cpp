// The settings on a window manager with a window script: the globals and the STARTMODE table
// in the script's state, and the menu returns that pop modal windows.
#include "settingsfixture.h"

#include "nullframerenderer.h"
#include "lua/luacompat.h"
#include "windows/modalwindow.h"
#include "windows/screen.h"
#include "foundation/tasklist.h"
#include "windows/windowmanager.h"
#include "windows/windowmanagerhost.h"
#include "winscript/windowscript.h"
#include "taskhost.h"

namespace {

// Runs the settings with a real window manager, a screen and a window script, drawing through a
// null renderer. Number evaluates Lua in the script's own state, and Push stacks named modal
// windows for the menu returns to pop. The renderer and host are installed before the manager is
// built and removed only after it is destroyed.
class SettingsScriptTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        TFrameRenderer::Set(&renderer);
        TWindowManagerHost::Set(&host);
        manager = std::make_unique<TWindowManager>();
        manager->SetScreen(new TScreen());
        script = new TWindowScript();
        manager->AttachWindowScript(script);
    }
    void TearDown() override {
        // Deletes the settings while the manager and its script still exist; the base TearDown
        // comes too late for that.
        TSettings::DeleteSettings();
        manager.reset();
        host.tasks.DestroyAll();
        TWindowManagerHost::Set(nullptr);
        TFrameRenderer::Set(nullptr);
        SettingsTest::TearDown();
    }
    // The code is stored in a global and read from there, and the value is popped, so repeated
    // calls leave the stack as it was. A result that is no number reads as 0.
    double Number(char const* code) {
        lua_State* L = script->GetState();
        EXPECT_EQ(luaL_dostring(L, (std::string("result = ") + code).c_str()), 0) << code;
        lua_getglobal(L, "result");
        double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    TModalWindow* Push(char const* name) {
        TModalWindow* modal = new TModalWindow();
        modal->SetName(name);
        manager->PushModal(modal);
        return modal;
    }

    TNullFrameRenderer renderer;
    TTaskHost host;
    std::unique_ptr<TWindowManager> manager;
    TWindowScript* script = nullptr;
};

}  // namespace

TEST_F(SettingsScriptTest, TheWindowScriptSeesTheGlobalsAndStartModes) {
    Make();
    EXPECT_EQ(Number("STARTMODE.NEW"), 1);
    EXPECT_EQ(Number("STARTMODE.ACTIVITY"), 4);
    // "or 0" turns a missing result into a number that can be added, so the sum is the player
    // count, 1.
    EXPECT_EQ(Number("(CreateNewUser('Ann') or 0) + GetNumUsers()"), 1);
    EXPECT_EQ(TSettings::GetInstance()->GetCurrentUserName(), "Ann");
}

TEST_F(SettingsScriptTest, MenuReturnsPopDownToTheBottomOrPastTheGameWindow) {
    TSettings* settings = Make();
    TModalWindow* menu = Push("mainmenu");
    Push("gametop");
    Push("pause");
    Push("options");
    // Options, pause and gametop are popped, and the window below gametop ends up on top.
    settings->QuitToLastMenu();
    EXPECT_EQ(manager->GetTopModalWindow(), menu);
    Push("gametop");
    Push("pause");
    settings->QuitToMainMenu();
    // Only the bottom modal window, the one without a parent, stays.
    ASSERT_NE(manager->GetTopModalWindow(), nullptr);
    EXPECT_EQ(manager->GetTopModalWindow()->GetParent(), nullptr);
}
