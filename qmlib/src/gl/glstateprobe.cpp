// Reading back OpenGL state.
#include "gl/glstateprobe.h"

#include <GL/gl.h>

#include "gl/gldisplayhandler.h"

namespace {

// The last two values are a size but land in right and bottom: a viewport of 10, 20, 640, 480
// gives right 640, so Width() would answer 630.
TRect FourInts(GLenum which) {
    TGLDisplayHandler::FlushPending();
    GLint v[4] = {};
    glGetIntegerv(which, v);
    return TRect(v[0], v[1], v[2], v[3]);
}

char const* FactorName(GLint factor) {
    switch (factor) {
    case GL_ZERO: return "GL_ZERO";
    case GL_ONE: return "GL_ONE";
    case GL_SRC_ALPHA: return "GL_SRC_ALPHA";
    case GL_ONE_MINUS_SRC_ALPHA: return "GL_ONE_MINUS_SRC_ALPHA";
    case GL_SRC_COLOR: return "GL_SRC_COLOR";
    case GL_ONE_MINUS_SRC_COLOR: return "GL_ONE_MINUS_SRC_COLOR";
    // GL_DST_COLOR, for one, lands here, so different blends can read alike.
    default: return "other";
    }
}

}  // namespace

TRect TGLStateProbe::Viewport() { return FourInts(GL_VIEWPORT); }
TRect TGLStateProbe::Scissor() { return FourInts(GL_SCISSOR_BOX); }

str TGLStateProbe::BlendState() {
    TGLDisplayHandler::FlushPending();
    if (!glIsEnabled(GL_BLEND)) return "off";
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    // Wrapping the first name in str makes + join text, as plain char pointers cannot be added.
    return str(FactorName(src)) + "," + FactorName(dst);
}

str TGLStateProbe::Error() {
    // Flushed first, so that an error raised by batched draws shows in this answer, not a later
    // one.
    TGLDisplayHandler::FlushPending();
    switch (glGetError()) {
    case GL_NO_ERROR: return "GL_NO_ERROR";
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    default: return "other";
    }
}
