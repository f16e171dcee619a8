// The application window, display and cursor: TPlatform's display calls and the platform data's
// side of them on SDL2.
#include <cstdlib>

#include "foundation/debug.h"
#include "gl/gldisplayhandler.h"
#include "gl/gldrawable.h"
#include "text/minivecdraw.h"
#include "engine/platform.h"
#include "linux/platformdata.h"
#include "graphics/renderer.h"
#include "windows/screen.h"
#include "graphics/imagedecoders.h"
#include "graphics/systemcursor.h"
#include "graphics/texture.h"
#include "windows/windowmanager.h"

namespace {

char const kShowFpsVariable[] = "TINDERLOFT_SHOWFPS";
char const kHardwareCursorOption[] = "mac_use_hw_cursors";
char const kSystemCursorName[] = "__systemcursor__.png";
// The window's icon: the setting "windowicon", else the data set's own.
char const kWindowIconKey[] = "windowicon";
char const kDefaultWindowIcon[] = "assets/gfx/icon.png";

void ReplaceClipping(unsigned width, unsigned height) {
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->PopClippingRectangle();
    renderer->SetClippingRectangle(TURect(TRect(0, 0, int32_t(width), int32_t(height))));
}

}  // namespace

// --- TPlatform ---

void TPlatform::SetDisplay(unsigned width, unsigned height, bool fullscreen) {
    TWindowManager* windowManager = mData->mWindowManager;
    if (windowManager && !windowManager->GetScreen()) {
        TScreen* screen = new TScreen;
        windowManager->SetScreen(screen);
        screen->SetWindowSize(width, height);
    }
    mData->SetDisplay(width, height, fullscreen);
    ReplaceClipping(width, height);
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
    TGLDisplayHandler* backEnd = TGLDisplayHandler::GetInstance();
    if (hardware && backEnd->GetOption(kHardwareCursorOption) != "1") return;
    if (!image) return;
    mData->HideSystemCursorOverContent();
    backEnd->SetCursor(image, hotSpot, hardware);
}

void TPlatform::ShowCursor(bool show) { mData->ShowCursor(show); }

void TPlatform::ShowSystemCursor(bool show) { mData->ShowSystemCursor(show); }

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
        SetWindowIcon();
    }
    // SDL has no display fades: the switch happens without one. Full screen covers the desktop
    // at its own resolution; the frames are shown scaled to fit (GetOutputSize). The window
    // system may refuse the request (no window manager) and keep the window's size, while SDL
    // reports the desktop's: the fit follows the real drawable, whatever size it ends up.
    if (mWindow.IsDisplaySwitched()) mWindow.RestoreDesktopMode();
    TPoint windowSize;
    if (fullscreen) {
        if (!mWindow.SetFullscreenMode()) WriteDbg("Cannot go full screen: %s", SDL_GetError());
        HideSystemCursorOverContent();
        mWindow.Raise();
    } else {
        windowSize = FitWindow(width, height, TPoint());
        if (isNew) mWindow.Raise();
    }
    mWindow.Show();
    if (isNew) mWindowManagerSeen = mWindow.HasWindowManager();
    if (!fullscreen) FitWindow(width, height, windowSize);  // the frame's thickness is known once shown
    mWindow.WarpMouseToCentre();
    mFullscreen = fullscreen;
    OpenContext();
    RefreshOutputSize();
    TGLDisplayHandler::GetInstance()->SetDisplay(width, height, fullscreen, false, false, false);
    if (isNew) DrawFirstFrame(width, height);
    if (isNew) SetBuiltInCursor();
    ReplaceClipping(width, height);
    if (!mRasteriser) {
        mRasteriser = new TQmMiniVecDraw;
        mRasteriser->Calibrate();
        TQmMiniVecDraw::SetShared(mRasteriser);
    }
}

// On a desktop whose usable area cannot hold the picture the window gets the largest size with
// the picture's aspect that fits; the frames are then drawn whole and shown scaled down into it
// (GetOutputSize), and the mouse is mapped back as in full screen.
TPoint TPlatformData::FitWindow(unsigned width, unsigned height, TPoint current) {
    int areaWidth = 0, areaHeight = 0;
    if (!mWindow.GetUsableArea(&areaWidth, &areaHeight)) areaWidth = areaHeight = 0;
    TPoint const size = TLetterbox::WindowSize(int32_t(width), int32_t(height), areaWidth, areaHeight);
    if (size == current) return size;
    bool const shrunk = !(size == TPoint(int32_t(width), int32_t(height)));
    if (shrunk)
        WriteDbg("The desktop's usable area is %dx%d: the %ux%u picture is shown in a %dx%d window", areaWidth,
                 areaHeight, width, height, size.x, size.y);
    mWindow.SetWindowed(unsigned(size.x), unsigned(size.y), shrunk);
    return size;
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
void TPlatformData::DrawFirstFrame(unsigned width, unsigned height) {
    ShowCursor(false);
    TRenderer* renderer = TRenderer::GetInstance();
    if (renderer->BeginDraw(false)) {
        if (renderer->Begin2d()) {
            renderer->FillRect(TURect(TRect(0, 0, int32_t(width), int32_t(height))), TColor(0, 0, 0, 0));
            renderer->End2d();
        }
        renderer->EndDraw(true);
    }
    ShowCursor(true);
}

void TPlatformData::SetWindowIcon() {
    str name = TPlatform::GetConfig(kWindowIconKey, str(kDefaultWindowIcon));
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, side = 0, alpha = 0;
    unsigned long background = 0;
    if (!EzPngLoadImage(name.c_str(), &pixels, &width, &height, &side, &background, &alpha)) {
        WriteDbg("No window icon: %s cannot be read", name.c_str());
        return;
    }
    mWindow.SetIcon(pixels, width, height, side * 4);
    EzPngFreeImage(pixels);
}

// The registered "__systemcursor__.png"; made straight from its pixels when the image cannot be
// loaded as a file.
void TPlatformData::SetBuiltInCursor() {
    TPlatform* platform = TPlatform::GetInstance();
    if (!platform) return;
    std::shared_ptr<TTexture> cursor = TTexture::GetSimple(kSystemCursorName);
    if (!cursor) cursor = qmSystemCursorTexture();
    platform->SetCursor(cursor, TPoint(1, 1), false);
}

bool TPlatformData::SetFullscreen(bool fullscreen) {
    unsigned width = 0, height = 0;
    bool current = false;
    GetDisplay(&width, &height, &current);
    if (current == fullscreen) return true;
    SetDisplay(width, height, fullscreen);
    return true;
}

// A hidden full-screen game is a minimised window here, so the window itself is neither hidden
// nor shown: hiding it would leave the user no way to bring it back. Full screen keeps the
// desktop's own display mode, so there is no mode to give back while the game is hidden: the
// window stays full screen while minimised and comes back full screen, however it is restored.
void TPlatformData::SwapDisplayMode() {
    if (mFullscreen) HideSystemCursorOverContent();
}

void TPlatformData::GetDisplay(unsigned* width, unsigned* height, bool* fullscreen) const {
    TGLDisplayHandler::GetInstance()->GetDisplay(width, height, fullscreen);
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

void TPlatformData::ShowSystemCursor(bool show) {
    if (!show) {
        UpdateSystemCursor();
    } else if (mSdlStarted && !TSdlWindow::IsSystemCursorVisible()) {
        TSdlWindow::SetSystemCursorVisible(true);
    }
}

bool TPlatformData::BeginDraw(bool flag) {
    if (!mWindow.MakeCurrent()) return false;
    return TGLDisplayHandler::GetInstance()->BeginDraw(flag);
}

void TPlatformData::EndDraw(bool flag) {
    TGLDisplayHandler::GetInstance()->EndDraw(flag);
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

bool TPlatformData::IsMouseInContent() {
    if (!mSdlStarted || !mWindow.HasMouse()) return false;
    unsigned width = 0, height = 0;
    GetDisplay(&width, &height, nullptr);
    return TRect(0, 0, int32_t(width), int32_t(height)).Contains(GetMouse());
}

void TPlatformData::GetOutputSize(int32_t* width, int32_t* height) {
    RefreshOutputSize();
    *width = mOutputWidth;
    *height = mOutputHeight;
}

void TPlatformData::RefreshOutputSize() {
    int32_t width = 0, height = 0;
    if (!qmCurrentDrawableSize(&width, &height)) {
        int w = 0, h = 0;
        mWindow.GetDrawableSize(&w, &h);
        width = w;
        height = h;
    }
    mOutputWidth = width;
    mOutputHeight = height;
}

TLetterbox TPlatformData::MouseLetterbox() const {
    unsigned width = 0, height = 0;
    GetDisplay(&width, &height, nullptr);
    int windowWidth = mOutputWidth, windowHeight = mOutputHeight;
    if (windowWidth <= 0 || windowHeight <= 0) mWindow.GetSize(&windowWidth, &windowHeight);
    return TLetterbox::Fit(int32_t(width), int32_t(height), windowWidth, windowHeight);
}

void TPlatformData::MapMouseToGame(TSystemEvent* event) const {
    switch (event->kind) {
        case TSystemEvent::kKeyDown: case TSystemEvent::kKeyRepeat: case TSystemEvent::kKeyUp:
        case TSystemEvent::kModifiersChanged: case TSystemEvent::kMouseDown: case TSystemEvent::kMouseUp:
        case TSystemEvent::kMouseMoved: case TSystemEvent::kMouseDragged: case TSystemEvent::kMouseEntered:
        case TSystemEvent::kMouseExited: case TSystemEvent::kMouseWheel: break;
        default: return;
    }
    TPoint p = MouseLetterbox().ToGame(TPoint(event->x, event->y));
    event->x = p.x;
    event->y = p.y;
}

TPoint TPlatformData::GetMouse() {
    int32_t x = 0, y = 0;
    MousePosition(&x, &y);
    return TPoint(x, y);
}
