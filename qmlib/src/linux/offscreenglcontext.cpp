// A hidden SDL window with an OpenGL compatibility context, for drawing without a display.
#include "linux/offscreenglcontext.h"

#include <SDL2/SDL.h>

#include "foundation/debug.h"
#include "gl/gldisplayhandler.h"
#include "linux/sdlwindow.h"

TOffscreenGLContext::~TOffscreenGLContext() { Destroy(); }

bool TOffscreenGLContext::Create(unsigned width, unsigned height) {
    // A repeated call starts afresh: the former window, context and any video subsystem started
    // here go first.
    Destroy();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            WriteDbg("TOffscreenGLContext: SDL video init failed: %s", SDL_GetError());
            return false;
        }
        // Destroy shuts video down only when it was started here; otherwise it was already running
        // for other code.
        mOwnsVideo = true;
    }
    // SDL keeps these attributes globally and reads them when the window is created, so both calls
    // must come before it.
    SDL_GL_ResetAttributes();
    TSdlWindow::RequestGlAttributes();
    mWindow = SDL_CreateWindow("offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               int(width), int(height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!mWindow) {
        WriteDbg("TOffscreenGLContext: no window: %s", SDL_GetError());
        Destroy();
        return false;
    }
    mContext = SDL_GL_CreateContext(mWindow);
    if (!mContext) {
        WriteDbg("TOffscreenGLContext: no GL context: %s", SDL_GetError());
        Destroy();
        return false;
    }
    MakeCurrent();
    return true;
}

void TOffscreenGLContext::MakeCurrent() {
    if (mContext) SDL_GL_MakeCurrent(mWindow, mContext);
}

bool TOffscreenGLContext::BeginDraw(bool copyFront) {
    MakeCurrent();
    return TGLDisplayHandler::GetInstance()->BeginDraw(copyFront);
}

void TOffscreenGLContext::SwapBuffers() {
    if (mWindow) SDL_GL_SwapWindow(mWindow);
}

void TOffscreenGLContext::GetOutputSize(int32_t* width, int32_t* height) {
    // Both sides must be positive for the override to count: 640 by 0 still gives the base class's
    // size.
    if (mOutputWidth <= 0 || mOutputHeight <= 0) {
        TDisplayHost::GetOutputSize(width, height);
        return;
    }
    *width = mOutputWidth;
    *height = mOutputHeight;
}

void TOffscreenGLContext::Destroy() {
    // The registration is cleared first, so no pointer to a destroyed host stays behind; another
    // registered host is left alone.
    if (TDisplayHost::Get() == this) TDisplayHost::Set(nullptr);
    if (mContext) SDL_GL_DeleteContext(mContext);
    if (mWindow) SDL_DestroyWindow(mWindow);
    // Cleared members make a second call harmless, as when the destructor follows a failed Create.
    mContext = nullptr;
    mWindow = nullptr;
    if (mOwnsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    mOwnsVideo = false;
}
