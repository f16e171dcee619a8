// TSdlWindow: the game's one SDL2 window with its OpenGL context: creation, window and
// full-screen modes, the system cursor, the title and buffer swaps.
#pragma once

#include <SDL.h>

#include <cstdint>

class TSdlWindow {
public:
    TSdlWindow() = default;
    TSdlWindow(TSdlWindow const&) = delete;
    TSdlWindow& operator=(TSdlWindow const&) = delete;
    ~TSdlWindow();

    // Chooses the pixel format (RGBA 8-8-8-8, double-buffered, a depth buffer, compatibility
    // profile) and makes a hidden window with a drawing area of width x height. False with
    // SDL's error text in SDL_GetError when it cannot be made.
    bool Create(unsigned width, unsigned height, char const* title);
    // Asks SDL for the frame buffer every GL window here draws into: 8-bit RGBA, double
    // buffered, no depth buffer, compatibility profile. Takes effect for the next window made.
    static void RequestGlAttributes();
    // Destroys the context and the window.
    void Destroy();
    // Forgets the context, the window and the cursor without destroying them, for a process
    // that ends next: its end takes them down with its connection to the display.
    void Abandon();
    bool IsOpen() const { return mWindow != nullptr; }
    uint32_t GetId() const;
    SDL_Window* GetSdlWindow() const { return mWindow; }

    void SetTitle(char const* utf8Title);
    // The window's icon from 8-bit pixels in the byte order blue, green, red, alpha.
    void SetIcon(unsigned char* bgra, int width, int height, int pitch);
    // Window mode: the drawing area gets the size and the window is centred on its display, or
    // within the desktop's usable area with its frame when placeInUsableArea (a window sized to
    // fit a desktop smaller than the picture).
    void SetWindowed(unsigned width, unsigned height, bool placeInUsableArea = false);
    // The drawing area the largest window may have on the window's display: the desktop less its
    // panels, less the window's frame once the window system has said how thick it is (after
    // the window is first shown). False when SDL cannot say.
    bool GetUsableArea(int* width, int* height) const;
    // Full screen over the whole desktop at its own resolution (no display-mode switch); the
    // game's picture is drawn scaled into it. False when the window cannot go full screen.
    bool SetFullscreenMode();
    // Leaves full screen, as when a full-screen game is hidden.
    void RestoreDesktopMode();
    bool IsDisplaySwitched() const { return mDisplaySwitched; }

    void Show();
    void Hide();
    void Raise();
    void Minimize();
    // Shows a hidden window, restores a minimised one and raises it; nothing for a window that
    // is on screen already.
    void BringBack();
    void WarpMouseToCentre();
    void GetSize(int* width, int* height) const;
    // The size of the GL drawing area in pixels (the window's size unless the desktop scales).
    void GetDrawableSize(int* width, int* height) const;

    // The OpenGL context, made once and kept; false with SDL's error text when it fails.
    bool CreateContext();
    bool HasContext() const { return mContext != nullptr; }
    bool MakeCurrent();
    // Waits for the vertical retrace on swaps where the driver can; false when it cannot.
    bool SetSwapInterval(int interval);
    void Swap();

    // The system cursor and where the mouse is.
    static bool IsSystemCursorVisible();
    static void SetSystemCursorVisible(bool visible);
    void SetArrowCursor();
    // Whether the mouse is over the window.
    bool HasMouse() const;

    // Whether the window has the keyboard.
    bool HasInputFocus() const;
    // Gives the window the keyboard.
    void TakeInputFocus();
    // Whether a window manager runs on the window's display (the X root window names one);
    // true where that cannot be told (other video drivers).
    bool HasWindowManager() const;

private:
    void DestroyContext();
    bool UsableDrawingArea(SDL_Rect* area) const;

    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    SDL_Cursor* mArrow = nullptr;
    bool mDisplaySwitched = false;  // in full screen
};

// Reports an error of the OpenGL set-up or teardown ("aglGetError " with the error text, the
// source file and the line) on standard error and ends the process with exit status -2.
[[noreturn]] void qmContextError(char const* text, char const* file, int line);
