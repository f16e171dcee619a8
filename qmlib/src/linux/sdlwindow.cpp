// The SDL2 window and its OpenGL context.
#include "linux/sdlwindow.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

// Manages three SDL handles, window, GL context and arrow cursor, where null means not made. Calls
// that need the window do nothing or report failure without one, so they may come before Create or
// after Destroy. The usual order is Create, which leaves the window hidden, then a window or
// full-screen mode, Show and CreateContext. The destructor releases what is left; after Abandon
// the handles are null and nothing is released.
TSdlWindow::~TSdlWindow() { Destroy(); }

void TSdlWindow::Destroy() {
    // The context goes before the window, because unbinding it still needs the window handle.
    // Every handle ends up null, so a second Destroy does nothing and Create can make a new
    // window.
    DestroyContext();
    if (mArrow) SDL_FreeCursor(mArrow);
    mArrow = nullptr;
    if (mWindow) SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
    mDisplaySwitched = false;
}

void TSdlWindow::Abandon() {
    mContext = nullptr;
    mArrow = nullptr;
    mWindow = nullptr;
    mDisplaySwitched = false;
}

void TSdlWindow::DestroyContext() {
    if (!mContext) return;
    // Unbinds the context first, so that it is not deleted while current on this thread.
    SDL_GL_MakeCurrent(mWindow, nullptr);
    SDL_GL_DeleteContext(mContext);
    mContext = nullptr;
}

void TSdlWindow::RequestGlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Colour only: a depth buffer takes the software rasteriser off its fast 2-D path; 3-D
    // drawing brings its own (the GL back end's Begin3d).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

bool TSdlWindow::Create(unsigned width, unsigned height, char const* title) {
    if (mWindow) return true;
    // Must come before SDL_CreateWindow: the pixel format is settled when the window is made, and
    // later attribute changes would not reach it.
    RequestGlAttributes();
    mWindow = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               static_cast<int>(width), static_cast<int>(height),
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    return mWindow != nullptr;
}

// SDL numbers windows from 1, so 0 stands for no window.
uint32_t TSdlWindow::GetId() const { return mWindow ? SDL_GetWindowID(mWindow) : 0; }

void TSdlWindow::SetTitle(char const* utf8Title) {
    if (mWindow) SDL_SetWindowTitle(mWindow, utf8Title ? utf8Title : "");
}

void TSdlWindow::SetIcon(unsigned char* bgra, int width, int height, int pitch) {
    if (!mWindow) return;
    // The surface borrows the caller's pixels, with pitch as bytes per row (at least 128 for a
    // 32-pixel-wide icon). SDL keeps its own copy of the icon, so bgra need only last for this
    // call, and freeing the surface leaves it alone.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(bgra, width, height, 32, pitch, SDL_PIXELFORMAT_BGRA32);
    if (!icon) return;
    SDL_SetWindowIcon(mWindow, icon);
    SDL_FreeSurface(icon);
}

void TSdlWindow::SetWindowed(unsigned width, unsigned height, bool placeInUsableArea) {
    if (!mWindow) return;
    int const w = static_cast<int>(width), h = static_cast<int>(height);
    // Full screen is left first, so that the size and position below apply to an ordinary window.
    SDL_SetWindowFullscreen(mWindow, 0);
    SDL_SetWindowSize(mWindow, w, h);
    SDL_Rect area;
    // Centres within the area left after the frame: with an area of 1855x1053 at (65, 27), a
    // 1024x768 window goes to x = 65 + 831 / 2 = 480 and y = 27 + 285 / 2 = 169. A window larger
    // than the area gets a negative offset and overhangs both sides equally.
    if (placeInUsableArea && UsableDrawingArea(&area))
        SDL_SetWindowPosition(mWindow, area.x + (area.w - w) / 2, area.y + (area.h - h) / 2);
    else
        SDL_SetWindowPosition(mWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    mDisplaySwitched = false;
}

bool TSdlWindow::GetUsableArea(int* width, int* height) const {
    SDL_Rect area;
    // On failure width and height are left untouched.
    if (!UsableDrawingArea(&area)) return false;
    *width = area.w;
    *height = area.h;
    return true;
}

// The usable bounds in desktop coordinates with the frame taken off, so that the window's frame
// lies inside them when its drawing area lies inside the result.
bool TSdlWindow::UsableDrawingArea(SDL_Rect* area) const {
    if (!mWindow) return false;
    int const display = SDL_GetWindowDisplayIndex(mWindow);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, area) != 0) return false;
    // SDL learns a changed frame (as when the window leaves full screen) from the window
    // system's events: they are read into SDL's queue, where they stay for the game.
    SDL_PumpEvents();
    int top = 0, left = 0, bottom = 0, right = 0;
    // Unknown borders count as zero, so the result is then the full usable bounds. With bounds of
    // 1920x1053 at (0, 27), a top border of 37 and 1 on the other sides, the area becomes
    // 1918x1015 at (1, 64).
    if (SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    area->x += left;
    area->y += top;
    area->w -= left + right;
    area->h -= top + bottom;
    return area->w > 0 && area->h > 0;
}

bool TSdlWindow::SetFullscreenMode() {
    if (!mWindow) return false;
    // A refused switch leaves the flag false, so IsDisplaySwitched reports the outcome and not the
    // request.
    mDisplaySwitched = SDL_SetWindowFullscreen(mWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    return mDisplaySwitched;
}

void TSdlWindow::RestoreDesktopMode() {
    if (mWindow) SDL_SetWindowFullscreen(mWindow, 0);
    mDisplaySwitched = false;
}

void TSdlWindow::Show() {
    if (mWindow) SDL_ShowWindow(mWindow);
}

void TSdlWindow::Hide() {
    if (mWindow) SDL_HideWindow(mWindow);
}

void TSdlWindow::Raise() {
    if (mWindow) SDL_RaiseWindow(mWindow);
}

void TSdlWindow::Minimize() {
    if (mWindow) SDL_MinimizeWindow(mWindow);
}

void TSdlWindow::BringBack() {
    if (!mWindow) return;
    uint32_t flags = SDL_GetWindowFlags(mWindow);
    // A window that is merely covered by others has neither flag and is left where it is, without
    // being raised.
    if (!(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) return;
    if (flags & SDL_WINDOW_HIDDEN) SDL_ShowWindow(mWindow);
    if (flags & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(mWindow);
    SDL_RaiseWindow(mWindow);
}

void TSdlWindow::WarpMouseToCentre() {
    if (!mWindow) return;
    int width = 0, height = 0;
    GetSize(&width, &height);
    // The warp takes window coordinates, hence GetSize and not GetDrawableSize, which may differ
    // on a scaled desktop. A 1024x768 window gives (512, 384).
    SDL_WarpMouseInWindow(mWindow, width / 2, height / 2);
}

void TSdlWindow::GetSize(int* width, int* height) const {
    *width = *height = 0;
    if (mWindow) SDL_GetWindowSize(mWindow, width, height);
}

void TSdlWindow::GetDrawableSize(int* width, int* height) const {
    *width = *height = 0;
    if (mWindow) SDL_GL_GetDrawableSize(mWindow, width, height);
}

bool TSdlWindow::CreateContext() {
    if (mContext) return true;
    if (!mWindow) return false;
    // SDL also makes a new context current; the early return for an existing one does not, so use
    // MakeCurrent to bind it again.
    mContext = SDL_GL_CreateContext(mWindow);
    return mContext != nullptr;
}

bool TSdlWindow::MakeCurrent() { return mContext && SDL_GL_MakeCurrent(mWindow, mContext) == 0; }

// The interval applies to the current context, so one must be current before this call.
bool TSdlWindow::SetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

void TSdlWindow::Swap() {
    if (mContext) SDL_GL_SwapWindow(mWindow);
}

bool TSdlWindow::IsSystemCursorVisible() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

void TSdlWindow::SetSystemCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void TSdlWindow::SetArrowCursor() {
    // Made on first use and kept until Destroy, since SDL goes on using the cursor after it is
    // set. If it cannot be made, the present cursor stays and the next call tries again.
    if (!mArrow) mArrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (mArrow) SDL_SetCursor(mArrow);
}

// SDL_GetMouseFocus gives null when the mouse is over none of the program's windows; without the
// first test that would match a null mWindow.
bool TSdlWindow::HasMouse() const { return mWindow && SDL_GetMouseFocus() == mWindow; }

bool TSdlWindow::HasInputFocus() const { return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_INPUT_FOCUS); }

void TSdlWindow::TakeInputFocus() {
    if (mWindow) SDL_SetWindowInputFocus(mWindow);
}

bool TSdlWindow::HasWindowManager() const {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the caller's SDL version filled in beforehand and fails otherwise.
    SDL_VERSION(&info.version);
    if (!mWindow || !SDL_GetWindowWMInfo(mWindow, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    // True means look up without creating: if no client has ever used the name, no window manager
    // has announced itself. An existing atom proves nothing, as it outlives the manager that made
    // it, so the property is read too.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &items, &after, &data);
    // A missing property still returns Success, but with type None and no items, so all three are
    // tested.
    bool const named = status == Success && type == XA_WINDOW && items == 1;
    if (data) XFree(data);
    return named;
}

void qmContextError(char const* text, char const* file, int line) {
    fprintf(stderr, "aglGetError %s in file %s at line %d\n", text ? text : "", file, line);
    // _Exit skips stdio flushing, exit handlers and static destructors, so buffered output such as
    // a log must be written out here. A parent process sees the status -2 as 254.
    fflush(nullptr);
    _Exit(-2);
}
