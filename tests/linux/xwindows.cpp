// The window manager's view of the display, read and sent with Xlib.
#include "xwindows.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Calls found for every mapped top-level window with the SDL window's title but the SDL
// window itself, until it returns false; false when the display or the window is not X's.
bool ForOtherWindowsTitledAs(SDL_Window* window, std::function<bool(Display*, Window, XWindowAttributes const&)> found) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Window except = info.info.x11.window;
    char const* title = SDL_GetWindowTitle(window);
    // The connection belongs to this call and is closed at its end, so found may use the Display
    // it is given but must not keep it.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    bool more = true;
    // XQueryTree lists the root's direct children from the bottom of the stack to the top, so
    // found meets the lowest match first. A client that a window manager has put inside a frame is
    // not among them.
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && more; ++i) {
            XWindowAttributes attributes;
            char* name = nullptr;
            if (children[i] == except || !XGetWindowAttributes(display, children[i], &attributes) ||
                attributes.map_state != IsViewable || !XFetchName(display, children[i], &name))
                continue;
            // The titles must match byte for byte. When found returns false the loop ends only
            // after this name is freed, and the cleanup below still runs.
            if (name && std::strcmp(name, title) == 0) more = found(display, children[i], attributes);
            if (name) XFree(name);
        }
        if (children) XFree(children);
    }
    XFlush(display);
    XCloseDisplay(display);
    // True says that the search could be started, not that a window matched; the callers keep a
    // flag of their own for that.
    return true;
}

// A property of 32-bit items (windows, atoms, cardinals); empty when the window has none.
std::vector<unsigned long> Property(Display* display, Window window, char const* name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // Reads 1024 items at most. A property of another type than the one asked for comes back with
    // no items, so it looks like a missing one.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actual, &format,
                           &count, &after, &data) == Success && data && format == 32) {
        // Xlib hands out 32-bit items as C longs, which take 8 bytes each on 64-bit Linux; read as
        // uint32_t, each item would be split in two.
        auto const* longs = reinterpret_cast<unsigned long const*>(data);
        items.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return items;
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
        // Going on after a match lets the request reach the other windows with the same title.
        return true;
    });
    return sent;
}

bool qmFindOtherWindowTitledAs(SDL_Window* window, TXArea* area) {
    bool seen = false;
    // The parent is the root here, so x and y are already screen coordinates. Returning false
    // stops at the first match; with no match, area is left as it was.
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
    // The point must lie on the screen: XGetImage raises a BadMatch error for a rectangle that
    // reaches outside the root.
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image) {
        *rgb = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xffffffu;
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    // The image is already destroyed here; its pointer is only compared with null.
    return image != nullptr;
}

bool qmFindClientTitled(char const* displayName, char const* title, TXClient* client) {
    Display* display = XOpenDisplay(displayName);
    if (!display) return false;
    Window root = DefaultRootWindow(display);
    std::vector<unsigned long> const active = Property(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    bool found = false;
    for (unsigned long window : Property(display, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        char* name = nullptr;
        if (!XFetchName(display, window, &name) || !name) continue;
        bool const same = std::strcmp(name, title) == 0;
        XFree(name);
        XWindowAttributes attributes;
        if (!same || !XGetWindowAttributes(display, window, &attributes)) continue;
        Window child = 0;
        int x = 0, y = 0;
        // The attributes give a position relative to the parent, which may be the window manager's
        // frame. Translating the window's own origin to the root gives the screen position: at (4,
        // 24) in a borderless frame at (100, 50) it is (104, 74).
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
        Atom wmState = XInternAtom(display, "WM_STATE", False);
        // WM_STATE names both the property and its type, so the same atom is passed as the type.
        // The first item holds the state.
        std::vector<unsigned long> const state = Property(display, window, "WM_STATE", wmState);
        client->viewable = attributes.map_state == IsViewable;
        client->iconic = !state.empty() && state[0] == IconicState;
        client->active = !active.empty() && active[0] == window;
        client->area = TXArea{x, y, attributes.width, attributes.height};
        found = true;
        break;
    }
    XCloseDisplay(display);
    return found;
}
