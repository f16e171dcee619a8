// The current draw surface's size from GLX or EGL, whichever binding made the context current.
#include "gl/gldrawable.h"

#include <EGL/egl.h>
#include <GL/glx.h>

namespace {

bool EglDrawableSize(int32_t* width, int32_t* height) {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    // A context can be current with no surface bound, so a valid display alone is not enough.
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
    EGLint w = 0, h = 0;
    if (!eglQuerySurface(display, surface, EGL_WIDTH, &w) || !eglQuerySurface(display, surface, EGL_HEIGHT, &h))
        return false;
    if (w <= 0 || h <= 0) return false;
    *width = w;
    *height = h;
    return true;
}

bool GlxDrawableSize(int32_t* width, int32_t* height) {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable) return false;
    // glXQueryDrawable returns no status, so both sizes start at zero and a value it leaves
    // unwritten fails the zero test below.
    unsigned w = 0, h = 0;
    glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
    glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
    if (w == 0 || h == 0) return false;
    *width = int32_t(w);
    *height = int32_t(h);
    return true;
}

}  // namespace

bool qmCurrentDrawableSize(int32_t* width, int32_t* height) {
    // EGL is asked only when GLX yields no size. Each helper writes its outputs after its last
    // check, so a false result leaves the caller's width and height unchanged.
    return GlxDrawableSize(width, height) || EglDrawableSize(width, height);
}
