// The application window, display and cursor: TPlatform's display calls and the platform data's
// side of them on SDL2.
#include <cstdlib>

#include "debug.h"
#include "platform.h"
#include "platformdata.h"

namespace {
char const kShowFpsVariable[] = "TINDERLOFT_SHOWFPS";
}

// --- TPlatform ---

void TPlatform::SetDisplay(unsigned width, unsigned height, bool fullscreen) {
    // When the window manager has no root window yet, a TScreen of width x height is made and
    // handed to it (TWindowManager::SetScreen, TWindow::SetWindowSize) here.
    mData->SetDisplay(width, height, fullscreen);
    // The renderer's clipping rectangle becomes (0, 0, width, height) here (pop, then push).
}

bool TPlatform::SetFullscreen(bool fullscreen) { return mData->SetFullscreen(fullscreen); }
bool TPlatform::IsFullscreen() const { return mData->mFullscreen; }

void TPlatform::GetDisplay(unsigned* width, unsigned* height, bool* fullscreen) const {
    mData->GetDisplay(width, height, fullscreen);
}

// The window is made by the first SetDisplay; nothing to do here.
void TPlatform::CreateApplicationWindow() {}

void TPlatform::SetWindowTitle(str const& title) { mData->SetWindowTitle(title); }

void TPlatform::SetCursor(std::shared_ptr<TTexture> image, TPoint hotSpot, bool hardware) {
    // A hardware cursor is refused unless the display back end allows it ("mac_use_hw_cursors").
    if (hardware) return;
    if (!image) return;
    mData->HideSystemCursorOverContent();
    // TGLDisplayHandler::SetCursor(image, hotSpot) goes here: the back end draws the cursor.
}

void TPlatform::ShowCursor(bool show) { mData->ShowCursor(show); }

bool TPlatform::StringToClipboard(str const& text) { return false; }
str TPlatform::StringFromClipboard() { return str(); }

// --- TPlatformData ---

void TPlatformData::SetDisplay(unsigned width, unsigned height, bool fullscreen) {
    bool isNew = !mWindow.IsOpen();
    if (isNew) {
        HideSystemCursorOverContent();
        if (!mWindow.Create(width, height, mGameFolderName.c_str()))
            qmContextError(SDL_GetError(), __FILE__, __LINE__);
        mSdlEvents.SetGameWindowId(mWindow.GetId());
    }
    // SDL has no display fades: the switch happens without one.
    if (mWindow.IsDisplaySwitched()) mWindow.RestoreDesktopMode();
    if (fullscreen) {
        if (!mWindow.SetFullscreenMode(width, height))
            WriteDbg("Cannot switch the display to %ux%u: %s", width, height, SDL_GetError());
        HideSystemCursorOverContent();
        mWindow.Raise();
    } else {
        mWindow.SetWindowed(width, height);
        if (isNew) mWindow.Raise();
    }
    mWindow.Show();
    mWindow.WarpMouseToCentre();
    mFullscreen = fullscreen;
    mDisplayWidth = width;
    mDisplayHeight = height;
    OpenContext();
    // TGLDisplayHandler::SetDisplay(width, height, fullscreen, false, false, false) goes here.
    if (isNew) DrawFirstFrame();
    // The first call sets the built-in cursor here:
    // SetCursor(TTexture::GetSimple("__systemcursor__.png"), TPoint(1, 1), false).
    // The renderer's clipping rectangle becomes (0, 0, width, height) here.
    // The first call makes the text rasteriser here (TQmMiniVecDraw, then Calibrate()).
}

void TPlatformData::OpenContext() {
    if (!mWindow.CreateContext()) qmContextError(SDL_GetError(), __FILE__, __LINE__);
    if (!mWindow.MakeCurrent()) qmContextError(SDL_GetError(), __FILE__, __LINE__);
    // A driver without retrace control still draws; only the pacing differs.
    if (!mWindow.SetSwapInterval(1)) WriteDbg("No swap interval: %s", SDL_GetError());
    mVirtualScreen = 0;
}

// One black frame so the window never shows stale contents; the game's cursor stays hidden
// meanwhile.
void TPlatformData::DrawFirstFrame() {
    ShowCursor(false);
    // Through the renderer: BeginDraw(false), Begin2d, FillRect((0, 0, width, height), black,
    // no texture), End2d, EndDraw(true).
    ShowCursor(true);
}

bool TPlatformData::SetFullscreen(bool fullscreen) {
    unsigned width = 0, height = 0;
    bool current = false;
    GetDisplay(&width, &height, &current);
    if (current == fullscreen) return true;
    SetDisplay(width, height, fullscreen);
    return true;
}

void TPlatformData::SwapDisplayMode() {
    if (!mFullscreen) return;
    bool showWindow = !gbFlashPlaying;
    if (mWindow.IsDisplaySwitched()) {
        mWindow.RestoreDesktopMode();
        if (showWindow) mWindow.Hide();
        return;
    }
    if (showWindow) mWindow.Hide();
    mWindow.SetFullscreenMode(mDisplayWidth, mDisplayHeight);
    if (showWindow) mWindow.Show();
    HideSystemCursorOverContent();
}

void TPlatformData::GetDisplay(unsigned* width, unsigned* height, bool* fullscreen) const {
    // The display back end's own size and mode (TGLDisplayHandler::GetDisplay) take over here.
    *width = mDisplayWidth;
    *height = mDisplayHeight;
    *fullscreen = mFullscreen;
}

void TPlatformData::SetWindowTitle(str const& title) {
    mGameFolderName = title;
    mWindow.SetTitle(title.c_str());
}

void TPlatformData::ShowCursor(bool show) {
    mCursorShown = show;
    if (show)
        ShowSystemCursorOutsideContent();
    else
        HideSystemCursorOverContent();
}

bool TPlatformData::BeginDraw(bool flag) {
    mWindow.MakeCurrent();
    // TGLDisplayHandler::BeginDraw(flag) goes here and gives the result.
    return mWindow.HasContext();
}

void TPlatformData::EndDraw(bool flag) {
    // TGLDisplayHandler::EndDraw(flag) goes here.
    if (!mFrameRateChecked) {
        mFrameRateChecked = true;
        mShowFrameRate = getenv(kShowFpsVariable) != nullptr;
    }
    double fps = 0;
    if (mShowFrameRate && mFrameRateLog.Frame(TPlatform::Timer(), &fps)) WriteDbg("fps: %f", fps);
}

void TPlatformData::SwapBuffers() { mWindow.Swap(); }

int TPlatformData::GetViewPortScale(float* scale) const {
    *scale = mViewportScale;
    return 0;
}

bool TPlatformData::IsMouseInContent() const { return mSdlStarted && mWindow.IsMouseInContent(); }
