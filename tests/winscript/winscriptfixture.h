// A window manager with a screen and a real window script on stand-ins for the renderer, the
// platform (its task list and an injected clock), the sounds and textures, and dialog files kept
// as memory resources.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "widgets/button.h"
#include "recordingframerenderer.h"
#include "lua/message.h"
#include "windows/modalwindow.h"
#include "windows/screen.h"
#include "foundation/tasklist.h"
#include "widgets/widgetaccess.h"
#include "windows/windowmanager.h"
#include "windows/windowmanagerhost.h"
#include "winscript/windowscript.h"
#include "taskhost.h"

// Sounds that count their playbacks by name.
class TCountingMedia : public TWindowMedia {
public:
    class TSoundStub : public TWindowSound {
    public:
        TSoundStub(TCountingMedia* media, str name) : mMedia(media), mName(name) {}
        void Play() override { mMedia->plays.push_back(mName.c_str()); }

    private:
        TCountingMedia* mMedia;
        str mName;
    };
    std::shared_ptr<TWindowSound> GetSound(str const& name) override {
        return std::make_shared<TSoundStub>(this, name);
    }
    std::vector<std::string> plays;
};

class WinScriptTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Dialog files as resources; ReadFile and DoModal find them under "assets/".
    void AddFile(std::string const& name, std::string const& text);
    // Runs a driver file whose chunk returns the dialog code's function.
    void RunDriver(std::string const& code);
    // Runs source text the way engine code does: injected into the dialog code when it waits.
    void Lua(std::string const& code);
    // One turn of the game's loop with nothing happening: platform tasks, then an idle event.
    void Idle(uint32_t advanceMs = 1);
    void Send(int32_t type, int32_t x = 0, int32_t y = 0, int32_t code = 0);
    void Click(int32_t x, int32_t y);
    void Post(int type, std::string const& name);

    std::string Global(char const* name);
    double Number(char const* name);
    TWindow* Find(char const* name);

    TRecordingFrameRenderer renderer{false};
    TTaskHost host;
    TCountingMedia media;
    std::unique_ptr<TWindowManager> manager;
    TWindowScript* script = nullptr;  // owned by the host's task list
    TScreen* screen = nullptr;
    std::map<std::string, std::string> files;
};

// Time of the injected platform clock.
extern uint32_t gWinScriptNow;

// Pictures and texts as plain windows: a picture is a window named by the button ("image%d")
// that remembers its texture; a text is a window whose text is kept here.
class TPlainWidgets : public TWidgetAccess {
public:
    intptr_t ImageClassId() override { return TWindow::ClassId(); }
    intptr_t TextClassId() override { return TWindow::ClassId(); }
    bool IsText(TWindow* window) override { return window->GetName() == "label" || window->GetName() == "caption"; }
    str GetText(TWindow* window) override { return texts[window]; }
    void SetText(TWindow* window, str const& text) override { texts[window] = text; }
    TWindow* NewLayerImage(std::shared_ptr<TTexture> const&, float, str const& name, unsigned, bool) override {
        TWindow* image = new TWindow();
        image->SetName(name);
        image->SetWindowSize(30, 20);
        return image;
    }
    std::map<TWindow*, str> texts;
};
