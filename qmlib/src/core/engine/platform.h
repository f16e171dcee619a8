// TPlatform: the engine's facade to the operating system. It owns every subsystem (window
// manager, assets, string table, sound, tasks) and runs the start-up and teardown, so it stands
// above them; the configuration and the services subsystems ask for are in its base
// TPlatformBase (foundation/platformbase.h). The platform layer implements it.
// Implemented in qmlib/src/linux/platformentry.cpp and qmlib/src/linux/platformdisplay.cpp.
#pragma once

#include <memory>

#include "events/event.h"
#include "foundation/platformbase.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"

class TAssetManager;
class TPlatformData;
class TSoundManager;
class TStringTable;
class TTask;
class TTaskList;
class TTexture;
class TWindowManager;

class TPlatform : public TPlatformBase {
public:
    // Takes ownership of the platform data and runs the start-up sequence.
    explicit TPlatform(TPlatformData* data);
    ~TPlatform() override;
    TPlatform(TPlatform const&) = delete;
    TPlatform& operator=(TPlatform const&) = delete;

    // The one platform, or null before it is made and once teardown has begun.
    static TPlatform* GetInstance() { return static_cast<TPlatform*>(mInstance); }

    // Asks for the end of the program: the game's main loop receives one quit event. The code
    // is not used.
    void Exit(int code) override;

    TPlatformData* GetData() const { return mData; }
    TWindowManager* GetWindowManager() const;
    TAssetManager* GetAssetManager() const;
    TStringTable* GetStringTable() const override;
    TSoundManager* GetSoundManager() const;  // null before InitSound
    TTaskList* GetTaskList() const override;
    int GetCursorMode() const;
    bool IsForeground() const override;
    uint32_t Rand() override;

    // The platform task list owns adopted tasks; OrphanTask hands one back.
    void AdoptTask(TTask* task) override;
    bool OrphanTask(TTask* task);
    void AdoptTextureRefreshListener(TTask* task);
    bool OrphanTextureRefreshListener(TTask* task);

    // Creates the sound manager when there is none and starts it.
    bool InitSound();

    // One event for the game's main loop.
    void GetEvent(TEvent* event);

    // The application window and display.
    void SetDisplay(unsigned width, unsigned height, bool fullscreen);
    bool SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    void GetDisplay(unsigned* width, unsigned* height, bool* fullscreen) const override;
    bool GetDisplayReady() const override { return true; }
    void CreateApplicationWindow();
    void SetWindowTitle(str const& title);
    void SetCursor(std::shared_ptr<TTexture> image, TPoint hotSpot, bool hardware);
    void ShowCursor(bool show) override;
    void ShowSystemCursor(bool show) override;
    bool StringToClipboard(str const& text) override;
    str StringFromClipboard() override;

private:
    TPlatformData* mData = nullptr;
    std::unique_ptr<TTaskList> mTextureRefreshListeners;
};
