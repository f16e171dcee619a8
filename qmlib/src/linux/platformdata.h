// TPlatformData: the operating-system side of TPlatform on Linux and SDL2: the folders, the
// event poll and its system event source, the application window with its OpenGL context, the
// platform task list and the managers the platform owns.
#pragma once

#include <sys/types.h>

#include "graphics/displayhost.h"
#include "events/event.h"
#include "text/fontdata.h"
#include "events/eventhost.h"
#include "events/eventpoll.h"
#include "graphics/frameratelog.h"
#include "graphics/letterbox.h"
#include "foundation/quillmark.h"
#include "foundation/random.h"
#include "linux/sdleventsource.h"
#include "linux/sdlwindow.h"
#include "foundation/str.h"
#include "foundation/tasklist.h"

class TAssetManager;
class TQmMiniVecDraw;
class TSoundManager;
class TStringTable;
class TWindowManager;

class TPlatformData : public TEventHost, public TDisplayHost {
public:
    // The flag is ignored.
    TPlatformData(int argc, char** argv, bool flag);
    ~TPlatformData() override;
    TPlatformData(TPlatformData const&) = delete;
    TPlatformData& operator=(TPlatformData const&) = delete;

    // Kept for the start-up sequence; nothing needs doing.
    void Init() {}
    // The game's own name, compiled in: it names the data folders and the product, whatever
    // the executable's file is called.
    static char const* const kBundleName;

    // The game's name in lower case, and its version.
    str GetProductName() const;
    str GetVersion() const { return mVersion; }

    // Events (TEventPoll); a quit signal that arrived since the last call is the quit event.
    void GetEvent(TEvent* event);
    TEventPoll& Events() { return mEvents; }
    // Chooses the keyboard mode and whether SDL delivers typed text.
    void SetKeyboardMode(TEventTranslator::EKeyboardMode mode);

    // The window and display.
    void SetDisplay(unsigned width, unsigned height, bool fullscreen);
    bool SetFullscreen(bool fullscreen) override;
    void SwapDisplayMode() override;
    void GetDisplay(unsigned* width, unsigned* height, bool* fullscreen) const;
    void SetWindowTitle(str const& title);
    void ShowCursor(bool show);
    void ShowSystemCursor(bool show);
    int GetViewPortScale(float* scale) const;

    // TDisplayHost: the renderer's frames on this window.
    bool BeginDraw(bool flag) override;
    void EndDraw(bool flag) override;
    void SwapBuffers() override;
    TPoint GetMouse() override;
    bool IsForeground() override { return mEvents.State().foreground; }
    bool IsCursorShown() override { return mCursorShown; }
    bool IsMouseInContent() override;
    void GetOutputSize(int32_t* width, int32_t* height) override;

    // TEventHost on the real system.
    int32_t Modifiers() override;
    void MousePosition(int32_t* x, int32_t* y) override;
    EWaitResult WaitSystemEvent(unsigned timeoutMs, TSystemEvent* event) override;
    void Sleep(unsigned ms) override;
    bool IsFullscreen() override { return mFullscreen; }
    bool IsDisplayFullscreen() override { return mFullscreen; }
    void BringWindowToFront() override;
    void HideApplication() override;
    void BuildMouseTracker() override {}
    void HideSystemCursorOverContent() override;
    void ShowSystemCursorOutsideContent() override;
    // Shows the system pointer wherever the game draws none of its own (see the definition).
    void UpdateSystemCursor();
    void SetArrowCursor() override { mWindow.SetArrowCursor(); }
    void ToggleHUD() override;
    void InvalidateScreen() override;
    void AppActivate(bool active) override;
    void NotifyCloseRequested() override;
    void RunIdleTasks() override;
    void HandleSoundNotifications() override;

    // Members, in the order the platform relies on.
    TRandom mRandom;
    TSdlWindow mWindow;
    TQuillmarkMain mMainFunction = nullptr;
    str mCommandLine;
    pid_t mProcess = 0;
    str mBundlePath;
    str mBundleName;
    str mUserFolder;
    str mCommonFolder;
    str mDesktopFolder;
    str mVersion;
    TTaskList mTaskList;
    TFontData mFontData;                   // the vector fonts by file name
    TQmMiniVecDraw* mRasteriser = nullptr;  // made by the first SetDisplay
    TWindowManager* mWindowManager = nullptr;
    TAssetManager* mAssetManager = nullptr;
    TSoundManager* mSoundManager = nullptr;
    TStringTable* mStringTable = nullptr;
    float mViewportScale = 1.0f;
    bool mCursorShown = true;
    bool mFullscreen = false;
    int mVirtualScreen = 0;
    int mCursorMode = 0;
    str mGameFolderName;
    bool mHoldsUserFolder = false;  // this process holds the user folder's lock
    bool mAnotherCopyRuns = false;  // another process holds it: this one writes nothing
    bool mLockRefused = false;  // "running.lock" is no file that can be locked: nothing starts

    // Tells the player, on standard error and where a window can be shown in a dialog, that
    // another copy of the game runs on this user folder.
    void ReportAnotherCopy() const;
    // The same for a user folder whose lock cannot be taken, saying why.
    void ReportRefusedLock() const;

private:
    void FindBundle(char** argv);
    void ChangeToResourceFolder();
    void ChooseFolders();
    void OpenContext();
    // Sizes and places the window for the picture in window mode unless it has the size already
    // (see the definition); returns the drawing area's size.
    TPoint FitWindow(unsigned width, unsigned height, TPoint current);
    void DrawFirstFrame(unsigned width, unsigned height);
    void SetBuiltInCursor();
    void SetWindowIcon();
    // Asks the GL binding for the size of the surface the frames really land on; the window's
    // own size when it cannot say. Kept for the mouse, whose events come between frames.
    void RefreshOutputSize();
    // Where the game's picture lies in the window, for the mouse (window coordinates): fitted
    // into the surface the last frame was shown on.
    TLetterbox MouseLetterbox() const;
    // A system event's mouse position from the window's coordinates into the game's.
    void MapMouseToGame(TSystemEvent* event) const;
    void FollowPointerWithoutWindowManager(TSystemEvent const& event);

    TEventPoll mEvents{*this};
    TSdlEventSource mSdlEvents;
    TFrameRateLog mFrameRateLog;
    int32_t mOutputWidth = 0, mOutputHeight = 0;  // the real drawable; 0 until a frame asks
    bool mSdlStarted = false;
    bool mWindowManagerSeen = true;  // asked when the window is made and when the pointer comes in
    bool mFrameRateChecked = false;
    bool mShowFrameRate = false;
};
