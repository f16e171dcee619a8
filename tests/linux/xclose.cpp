// The window manager's close request, sent with Xlib.
#include "xclose.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstring>

// Looks only at the root's direct children, over an X connection of its own that ends with the
// call. A window that SDL does not run on X11 gives false before that connection is opened.
bool qmCloseOtherWindowsTitledAs(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the version filled in first and refuses the struct without it.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Window except = info.info.x11.window;
    char const* title = SDL_GetWindowTitle(window);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    bool sent = false;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            char* name = nullptr;
            // XFetchName goes last because it allocates the name: a child dropped by an earlier
            // test leaves nothing to free.
            if (children[i] == except || !XGetWindowAttributes(display, children[i], &attributes) ||
                attributes.map_state != IsViewable || !XFetchName(display, children[i], &name))
                continue;
            if (name && std::strcmp(name, title) == 0) {
                XEvent close = {};
                close.xclient.type = ClientMessage;
                close.xclient.window = children[i];
                close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
                close.xclient.format = 32;
                close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
                close.xclient.data.l[1] = CurrentTime;
                // With no event mask the server delivers to the client that created the window. A
                // nonzero result means the request went out, not that the window closed.
                sent |= XSendEvent(display, children[i], False, NoEventMask, &close) != 0;
            }
            if (name) XFree(name);
        }
        if (children) XFree(children);
    }
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}
