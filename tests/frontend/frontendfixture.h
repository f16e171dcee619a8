// The front-end screens on a real GL context: private user folders, the settings with their
// preference store and hiscore service, a sound manager that is never started, a window
// manager with the real window script and the game's window types, and dialog files kept as
// memory resources.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "../gl/glfixture.h"
#include "engine/gamestate.h"
#include "engine/platform.h"
#include "files/encryptionkey.h"
#include "files/file.h"
#include "foundation/tasklist.h"
#include "lua/luacompat.h"
#include "settings/settings.h"
#include "sound/soundmanager.h"
#include "startup/gamemain.h"
#include "privatehome.h"
#include "taskhost.h"
#include "text/minivecdraw.h"
#include "widgets/button.h"
#include "windows/modalwindow.h"
#include "windows/screen.h"
#include "windows/windowmanager.h"
#include "windows/windowmanagerhost.h"
#include "winscript/windowscript.h"

// SetUp builds from the ground up: folders, configuration, drawing and sound, host, then the
// window manager and its script. TearDown must follow its own order, since the window manager uses
// the objects made before it.
class FrontEndTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        mHome.emplace("frontend.");
        ASSERT_TRUE(mHome->made());
        mRoot = mHome->path();
        // The working directory belongs to the whole process, so the old one is kept for TearDown.
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        // Proxy settings of the machine running the tests must not redirect requests made by the
        // code under test.
        for (char const* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        std::filesystem::create_directories(mRoot + "/user/common");
        // Ends whatever an earlier test left open before the folders change; the new paths are set
        // while the file system is down.
        TFile::ShutDownFileSystem();
        TFile::mUserDir = (mRoot + "/user").c_str();
        TFile::mCommonDir = (mRoot + "/user/common").c_str();
        TPlatform::ClearConfig();
        TPlatform::SetConfig(TPlatform::kEncryptionKey, BuildEncryptionKey());
        TPlatform::SetConfig(TPlatform::kQMGameHandle, "testgame");
        raster = std::make_unique<TQmMiniVecDraw>();
        raster->Calibrate();
        TQmMiniVecDraw::SetShared(raster.get());
        state = std::make_unique<TGameState>();
        sound = std::make_unique<TSoundManager>();
        // Set before the window manager is made, so that the host is in place from the manager's
        // constructor on.
        TWindowManagerHost::Set(&host);
        manager = std::make_unique<TWindowManager>();
        manager->SetScreen(new TScreen());
        script = new TWindowScript();
        manager->AttachWindowScript(script);
        RegisterGameWindowTypes(manager.get());
    }
    void TearDown() override {
        // The windows go first, while the script, sound and drawing objects they may use still
        // exist.
        manager.reset();
        TSettings::DeleteSettings();
        // Deletes the window script, which the task list owns; `script` dangles from here on.
        host.tasks.DestroyAll();
        TWindowManagerHost::Set(nullptr);
        sound.reset();
        state.reset();
        TQmMiniVecDraw::SetShared(nullptr);
        raster.reset();
        // Registers each name again with a null buffer, because the registered bytes live in
        // `files` and end with the fixture.
        for (auto const& file : files) TFile::AddMemoryFile(file.first.c_str(), nullptr, 0);
        TFile::ShutDownFileSystem();
        TFile::mUserDir = str();
        TFile::mCommonDir = str();
        TPlatform::ClearConfig();
        // Leaves the private folder before mHome is released in the next step.
        std::filesystem::current_path(mOldCwd);
        mHome.reset();
        GLTest::TearDown();
    }

    TSettings* MakeSettings() {
        TSettings::CreateSettings();
        return TSettings::GetInstance();
    }
    // A resource kept in memory under its name ("assets/..." for what dialogs load).
    void AddFile(std::string const& name, std::string const& text) {
        // Only a pointer to the text is registered, so the map has to keep it. Map entries do not
        // move when others are added, but replacing a text can move its bytes, which is why the
        // name is registered again after every assignment.
        std::string& kept = files[name];
        kept = text;
        TFile::AddMemoryFile(name.c_str(), kept.data(), static_cast<unsigned int>(kept.size()));
    }
    // Runs code as the window script's driver coroutine (it may open dialogs with DoModal).
    void RunDriver(std::string const& code) {
        AddFile("driver.lua", "return function() " + code + " end");
        // A failed ASSERT returns from this helper only; the calling test goes on, so tests check
        // the windows they look up for null.
        ASSERT_TRUE(script->RunScript("driver.lua"));
    }
    // Opens the dialog of that description as the top modal window.
    void OpenDialog(std::string const& description) {
        AddFile("assets/scripts/dialog.lua", "MakeDialog { " + description + " }");
        // DoModal is given the path without the "assets/" under which the file was added. The
        // result lands in a global that a test can read.
        RunDriver("dialogResult = DoModal('scripts/dialog.lua')");
    }
    // The qualified name calls TScript's own version, even if the window script overrides it.
    void Lua(std::string const& code) { EXPECT_TRUE(script->TScript::DoLuaString(code.c_str())) << code; }
    std::string Global(char const* name) {
        lua_State* L = script->GetState();
        lua_getglobal(L, name);
        // lua_isstring also accepts numbers, so 5 reads as "5". Other types give their type name,
        // and booleans are replaced below by "true" or "false". The text is copied before the pop,
        // after which Lua may free it.
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1);
        if (lua_isboolean(L, -1)) value = lua_toboolean(L, -1) ? "true" : "false";
        lua_pop(L, 1);
        return value;
    }
    void Idle(uint32_t advanceMs = 20) {
        // Time moves first, so tasks falling due within the step run in this call, and the windows
        // get their idle event afterwards.
        gFakeNow += advanceMs;
        host.tasks.DoAll(TTask::kIdleContext);
        TEvent e;
        e.type = TEvent::kIdle;
        manager->HandleEvent(&e);
    }
    TWindow* Find(char const* name) {
        // Searches the top modal window only; a dialog covered by another is not found.
        TModalWindow* top = manager->GetTopModalWindow();
        return top ? top->GetChildWindow(name, -1) : nullptr;
    }
    template <class T>
    T* FindAs(char const* name) {
        return GetCast<T>(Find(name));
    }
    static bool Shown(TWindow* window) { return window && window->IsVisible(); }

    // Optional so that the folder is made in SetUp and released at a chosen point in TearDown, not
    // with the other members.
    std::optional<PrivateHome> mHome;
    std::string mRoot;
    std::filesystem::path mOldCwd;
    std::unique_ptr<TQmMiniVecDraw> raster;
    std::unique_ptr<TGameState> state;
    std::unique_ptr<TSoundManager> sound;
    TTaskHost host;
    std::unique_ptr<TWindowManager> manager;
    TWindowScript* script = nullptr;  // owned by the host's task list
    std::map<std::string, std::string> files;
};
