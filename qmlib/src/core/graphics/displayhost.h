// TDisplayHost: what the renderer and its OpenGL back end need of the platform's window: making
// its GL context current, presenting a frame, the mouse position and the cursor and focus state.
// The application window implements it and registers itself; without one the back end assumes a
// current context, a window in the foreground and a visible cursor at (0, 0).
// Implemented by TPlatformData in qmlib/src/linux/platformdata.cpp and, for windowless runs, by
// TOffscreenGLContext in qmlib/src/linux/offscreenglcontext.cpp.
#pragma once

#include <cstdint>

#include "foundation/vecmath.h"

class TDisplayHost {
public:
    virtual ~TDisplayHost() = default;

    // Makes the window's context current, then begins the back end's frame.
    virtual bool BeginDraw(bool copyFront);
    // Ends the back end's frame (cursor, flush); presenting is SwapBuffers, called later.
    virtual void EndDraw(bool present);
    virtual void SwapBuffers() {}
    // The size in pixels of what SwapBuffers shows; when it differs from the back end's display,
    // the frame is shown scaled to fit (TLetterbox). By default the display's own size.
    virtual void GetOutputSize(int32_t* width, int32_t* height);

    // Mouse position in the window's pixels, y downwards.
    virtual TPoint GetMouse() { return TPoint(0, 0); }
    virtual bool IsForeground() { return true; }
    virtual bool IsCursorShown() { return true; }
    virtual bool IsFullscreen() { return false; }
    // Whether the mouse lies in the back end's display rectangle (right and bottom excluded).
    virtual bool IsMouseInContent();

    // The registered host, or a default one when none is registered; never null.
    static TDisplayHost* Get();
    // Registers a host (null goes back to the default); the host outlives its registration.
    static void Set(TDisplayHost* host);
};
