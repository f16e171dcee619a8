// BuildMipmapsWithGlu: libGLU opened with dlopen, gluBuild2DMipmaps looked up by name.
#include "gl/glumipmaps.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>

#include "foundation/debug.h"

namespace {

using TBuildMipmaps = decltype(&gluBuild2DMipmaps);

// The library stays loaded to the end of the run, as a linked one would.
TBuildMipmaps LoadBuildMipmaps() {
    void* library = dlopen("libGLU.so.1", RTLD_NOW | RTLD_LOCAL);
    void* entry = library ? dlsym(library, "gluBuild2DMipmaps") : nullptr;
    if (!entry) WriteDbg("No mipmaps: GLU could not be loaded: %s", dlerror());
    return reinterpret_cast<TBuildMipmaps>(entry);
}

}  // namespace

bool BuildMipmapsWithGlu(int width, int height, void const* pixels) {
    static TBuildMipmaps const sBuild = LoadBuildMipmaps();
    if (!sBuild) return false;
    sBuild(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    return true;
}
