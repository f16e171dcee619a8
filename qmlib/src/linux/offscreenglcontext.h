// TOffscreenGLContext: a hidden SDL window with an OpenGL compatibility context (RGBA 8888,
// double buffered, no depth buffer: 3-D drawing brings its own) for drawing without a display, as tests and benchmarks do
// (SDL_VIDEODRIVER=offscreen gives EGL on Mesa). It acts as the renderer's display host while
// registered, with a mouse position that the owner sets.
#pragma once

#include "graphics/displayhost.h"

struct SDL_Window;

class TOffscreenGLContext : public TDisplayHost {
public:
    TOffscreenGLContext() = default;
    ~TOffscreenGLContext() override;
    TOffscreenGLContext(TOffscreenGLContext const&) = delete;
    TOffscreenGLContext& operator=(TOffscreenGLContext const&) = delete;

    // Makes the window and its context and makes the context current; false with a log line
    // when SDL or the GL driver cannot.
    bool Create(unsigned width, unsigned height);
    bool IsValid() const { return mContext != nullptr; }
    void MakeCurrent();

    bool BeginDraw(bool copyFront) override;
    void SwapBuffers() override;
    TPoint GetMouse() override { return mMouse; }
    bool IsForeground() override { return mForeground; }
    bool IsCursorShown() override { return mCursorShown; }

    // The shown size: by default the display's; a test sets another to see the scaled present.
    void GetOutputSize(int32_t* width, int32_t* height) override;
    void SetOutputSize(int32_t width, int32_t height) {
        mOutputWidth = width;
        mOutputHeight = height;
    }

    void SetMouse(TPoint p) { mMouse = p; }
    void SetForeground(bool foreground) { mForeground = foreground; }
    void SetCursorShown(bool shown) { mCursorShown = shown; }

private:
    void Destroy();

    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    bool mOwnsVideo = false;
    TPoint mMouse;
    bool mForeground = true;
    bool mCursorShown = true;
    int32_t mOutputWidth = 0, mOutputHeight = 0;  // 0: the display's size
};
