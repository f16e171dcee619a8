// The size of the surface the current OpenGL context draws into, asked of the GL window-system
// binding (GLX or EGL) rather than of the window toolkit: when a full-screen request is not
// granted (no window manager) or the driver cannot resize its surface, the toolkit reports the
// size it asked for while the real surface keeps its old one.
#pragma once

#include <cstdint>

// False, leaving the sizes as they are, when no context is current or its binding cannot say.
bool qmCurrentDrawableSize(int32_t* width, int32_t* height);
