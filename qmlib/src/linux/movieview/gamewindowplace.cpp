// The game window's place, asked of the X server through SDL's own connection.
#include "linux/movieview/gamewindowplace.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

bool X11Window(SDL_Window* game, Display** display, Window* window) {
    SDL_SysWMinfo info;
    // SDL compares this version with its own before filling the struct, so it must be set before
    // the query.
    SDL_VERSION(&info.version);
    if (!game || !SDL_GetWindowWMInfo(game, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *window = info.info.x11.window;
    return true;
}

}  // namespace

// The window's own origin (0, 0) is translated to root window coordinates, so a frame around it is
// left out; area is written only on success.
bool qmGameWindowArea(SDL_Window* game, SDL_Rect* area) {
    Display* display = nullptr;
    Window window = 0, child = 0;
    XWindowAttributes attributes;
    int x = 0, y = 0;
    if (!X11Window(game, &display, &window) || !XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return false;
    *area = SDL_Rect{x, y, attributes.width, attributes.height};
    return true;
}

bool qmGameWindowCoversDisplay(SDL_Window* game) {
    SDL_Rect area, bounds;
    int display = SDL_GetWindowDisplayIndex(game);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0 || !qmGameWindowArea(game, &area)) return false;
    // A larger window passes too. On a display at x 1920, 1920 wide, an area from 1920 to 3840
    // covers it across, one starting at 1921 does not.
    return area.x <= bounds.x && area.y <= bounds.y && area.x + area.w >= bounds.x + bounds.w &&
           area.y + area.h >= bounds.y + bounds.h;
}
