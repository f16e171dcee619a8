// The window manager's view of the display, read and sent with Xlib.
#include "xwindows.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <functional>

namespace {

// Calls found for every mapped top-level window with the SDL window's title but the SDL
// window itself, until it returns false; false when the display or the window is not X's.
bool ForOtherWindowsTitledAs(SDL_Window* window, std::function<bool(Display*, Window, XWindowAttributes const&)> found) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Window except = info.info.x11.window;
    char const* title = SDL_GetWindowTitle(window);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    bool more = true;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && more; ++i) {
            XWindowAttributes attributes;
            char* name = nullptr;
            if (children[i] == except || !XGetWindowAttributes(display, children[i], &attributes) ||
                attributes.map_state != IsViewable || !XFetchName(display, children[i], &name))
                continue;
            if (name && std::strcmp(name, title) == 0) more = found(display, children[i], attributes);
            if (name) XFree(name);
        }
        if (children) XFree(children);
    }
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

}  // namespace

bool qmCloseOtherWindowsTitledAs(SDL_Window* window) {
    bool sent = false;
    ForOtherWindowsTitledAs(window, [&](Display* display, Window other, XWindowAttributes const&) {
        XEvent close = {};
        close.xclient.type = ClientMessage;
        close.xclient.window = other;
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        sent |= XSendEvent(display, other, False, NoEventMask, &close) != 0;
        return true;
    });
    return sent;
}

bool qmFindOtherWindowTitledAs(SDL_Window* window, TXArea* area) {
    bool seen = false;
    ForOtherWindowsTitledAs(window, [&](Display*, Window, XWindowAttributes const& attributes) {
        *area = TXArea{attributes.x, attributes.y, attributes.width, attributes.height};
        seen = true;
        return false;
    });
    return seen;
}

bool qmScreenSize(TXArea* area) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int screen = DefaultScreen(display);
    *area = TXArea{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    XCloseDisplay(display);
    return true;
}

bool qmScreenPixel(int x, int y, uint32_t* rgb) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image) {
        *rgb = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xffffffu;
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return image != nullptr;
}
