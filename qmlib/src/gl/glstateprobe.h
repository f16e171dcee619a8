// TGLStateProbe: reads back pieces of the current OpenGL state for diagnostics and tests, so
// that nothing outside the back end needs a GL header.
#pragma once

#include "foundation/str.h"
#include "foundation/vecmath.h"

class TGLStateProbe {
public:
    // The GL viewport and scissor box as x, y, width, height in window coordinates (y upwards).
    static TRect Viewport();
    static TRect Scissor();
    // "off" when blending is disabled, else the two factors, e.g. "GL_SRC_ALPHA,GL_ONE".
    static str BlendState();
    // The name of the pending GL error, "GL_NO_ERROR" when there is none; clears it.
    static str Error();
};
