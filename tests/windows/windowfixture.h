// Stand-ins for what the window system draws and asks through: a renderer that records its
// calls, a platform host with an injected clock, a script that records what reaches it, and a
// fixture that builds a window manager with a screen on them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "recordingframerenderer.h"
#include "windows/modalwindow.h"
#include "windows/screen.h"
#include "foundation/timer.h"
#include "windows/window.h"
#include "windows/windowmanager.h"
#include "windows/windowmanagerhost.h"
#include "windows/windowmessage.h"
#include "windows/windowscriptlink.h"

class TTestHost : public TWindowManagerHost {
public:
    bool IsForeground() override { return foreground; }
    bool GetDisplayReady() override { return true; }
    void RunPlatformTasks(TTask::ETaskContext) override {}
    void AdoptPlatformTask(TTask*) override {}
    void Exit(int code) override { exits.push_back(code); }
    bool foreground = true;
    std::vector<int> exits;
};

// What reached the window script: message type and name, in order.
class TRecordingScript : public TWindowScriptLink {
public:
    void AddWindowType(str const& name, intptr_t) override { types.push_back(name.c_str()); }
    bool EnableStringTable(bool) override { return false; }
    void PushWindow(TWindow*) override {}
    void PopWindow() override {}
    void NewModalWindow(TWindow* top) override { tops.push_back(top); }
    bool OnMessage(TMessage* message, TLuaFunction*) override;
    void Resume() override {}
    void DoLuaString(str const&) override {}
    lua_State* GetLuaState() override { return nullptr; }
    TTask* GetTask() override { return nullptr; }

    std::vector<std::string> received;  // "type:name"
    std::vector<std::string> types;
    std::vector<TWindow*> tops;
};

// The platform clock the window manager reads, moved by the tests.
extern uint32_t gTestNow;
uint32_t TestClock();

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A child window of the given rectangle adopted by parent.
    static TWindow* AddChild(TWindow* parent, TRect r, TWindow* child = nullptr);
    void Send(int32_t type, int32_t x = 0, int32_t y = 0, int32_t code = 0, int32_t modifiers = 0);

    TRecordingFrameRenderer renderer;
    TTestHost host;
    TRecordingScript script;
    std::unique_ptr<TWindowManager> manager;
    TScreen* screen = nullptr;
};

std::string Describe(TMessage* message);
