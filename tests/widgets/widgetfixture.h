// A window manager with a screen and one dialog on a real GL context, a script stand-in that
// records the messages reaching it, descriptions written in Lua, and images kept as memory files.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../gl/glfixture.h"
#include "../graphics/imagefiles.h"
#include "graphics/assetmanager.h"
#include "lua/luacompat.h"
#include "lua/luaobject.h"
#include "text/minivecdraw.h"
#include "windows/modalwindow.h"
#include "windows/screen.h"
#include "windows/windowmanager.h"
#include "windows/windowmanagerhost.h"
#include "windows/windowmessage.h"
#include "windows/windowscriptlink.h"
#include "windows/windowstyle.h"

class TMessageLog : public TWindowScriptLink {
public:
    void AddWindowType(str const&, intptr_t) override {}
    // Returns the earlier state, so a caller can switch the table off and later restore what it
    // found.
    bool EnableStringTable(bool enable) override {
        bool previous = stringTable;
        stringTable = enable;
        return previous;
    }
    void PushWindow(TWindow*) override {}
    void PopWindow() override {}
    void NewModalWindow(TWindow*) override {}
    bool OnMessage(TMessage* message, TLuaFunction*) override {
        // The type and name are copied out before the message is deleted, because this log ends
        // the message's life. A null message is not recorded. Returning true reports the message
        // as handled.
        if (message) received.push_back(std::to_string(GetMessageType(message)) + ":" + GetMessageName(message).c_str());
        DeleteWindowMessage(message);
        return true;
    }
    void Resume() override {}
    void DoLuaString(str const&) override {}
    lua_State* GetLuaState() override { return nullptr; }
    TTask* GetTask() override { return nullptr; }

    bool stringTable = false;
    std::vector<std::string> received;  // "type:name"
};

// Always in the foreground with the display ready, so nothing on the host's side holds frames or
// input back.
class TPlainHost : public TWindowManagerHost {
public:
    bool IsForeground() override { return true; }
    bool GetDisplayReady() override { return true; }
    void RunPlatformTasks(TTask::ETaskContext) override {}
    void AdoptPlatformTask(TTask*) override {}
    void Exit(int) override {}
};

class WidgetTest : public GLTest {
protected:
    // The order matters: the GL context comes first, then the shared rasteriser and the host, and
    // the manager with its windows last. The dialog goes on top of the screen at full size, so
    // widgets placed in it receive the input.
    void SetUp() override {
        GLTest::SetUp();
        raster = std::make_unique<TQmMiniVecDraw>();
        raster->Calibrate();
        TQmMiniVecDraw::SetShared(raster.get());
        TWindowManagerHost::Set(&host);
        L = luaL_newstate();
        luaL_openlibs(L);
        manager = std::make_unique<TWindowManager>();
        manager->AttachWindowScript(&script);
        manager->SetScreen(new TScreen());
        dialog = new TModalWindow();
        manager->PushModal(dialog);
        dialog->SetWindowSize(kWidth, kHeight);
    }

    void TearDown() override {
        // The manager goes first, so its windows are destroyed while the Lua state, the
        // rasteriser, the host and the GL context still exist.
        manager.reset();
        lua_close(L);
        raster.reset();
        TWindowManagerHost::Set(nullptr);
        GLTest::TearDown();
    }

    // Adopts the window into parent (the dialog by default) and initialises it from the Lua
    // table constructor text, e.g. "{ image = 'a.png' }".
    template <class T> T* Make(T* window, std::string const& description, TWindow* parent = nullptr) {
        (parent ? parent : dialog)->AdoptChild(window, true);
        // Adoption comes before Init, so the window already has its parent while its description
        // is read. The parent owns the window afterwards, and the returned pointer is just for
        // access.
        InitFrom(window, description);
        return window;
    }

    void InitFrom(TWindow* window, std::string const& description) {
        // For "{ w = 100 }" the chunk is "return { w = 100 }", which leaves the table on top of
        // the Lua stack for TLuaTable to pick up. A malformed description fails the test with
        // Lua's own message. Table and style last only until this call ends.
        std::string chunk = "return " + description;
        EXPECT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
        TLuaTable table(L);
        TWindowStyle style(&table);
        window->Init(style);
    }

    // An opaque PNG of w x h in one colour, or left half / right half colours.
    void AddImage(std::string const& name, int w, int h, TRgba left, TRgba right) {
        // The split is at w / 2 rounded down: a width of 5 gives two left columns and three right
        // ones.
        files.Add(name, WritePng(w, h, [=](int x, int) { return x < w / 2 ? left : right; }));
    }
    void AddImage(std::string const& name, int w, int h, TRgba colour = Solid(255, 0, 0)) {
        AddImage(name, w, h, colour, colour);
    }

    // Posted messages reach the script log only once this has run, so call it before looking at
    // script.received.
    void Dispatch() { manager->DispatchMessages(); }

    std::unique_ptr<TQmMiniVecDraw> raster;
    TAssetManager registry;
    TMemoryImages files;
    TPlainHost host;
    TMessageLog script;
    lua_State* L = nullptr;
    std::unique_ptr<TWindowManager> manager;
    TModalWindow* dialog = nullptr;
};
