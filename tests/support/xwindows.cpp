// The window manager's view of the display, read and sent with Xlib.
#include "xwindows.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using TFound = std::function<bool(Display*, Window)>;

// Calls found for every viewable window under the window with the title, until it returns false.
bool VisitTitled(Display* display, Window window, char const* title, Window except, TFound const& found) {
    // Children come in stacking order, lowest first. A match goes to found and is not searched
    // further; any other viewable window is searched in turn, so a client inside a frame is
    // reached. The except window is skipped with all below it.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool more = true;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return true;
    for (unsigned i = 0; i < count && more; ++i) {
        XWindowAttributes attributes;
        if (children[i] == except || !XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name && std::strcmp(name, title) == 0)
            more = found(display, children[i]);
        else
            more = VisitTitled(display, children[i], title, except, found);
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return more;
}

// Calls found for every viewable window with the SDL window's title but the SDL window itself,
// at any depth (a window manager puts each in a frame of its own); false when the display or the
// window is not X's.
bool ForOtherWindowsTitledAs(SDL_Window* window, TFound const& found) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version and fails on one it does not accept, so it must be
    // set before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // Window ids belong to the server, not to a connection, so the SDL window's id still compares
    // on this second one.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    VisitTitled(display, DefaultRootWindow(display), SDL_GetWindowTitle(window), info.info.x11.window, found);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

// A property of 32-bit items (windows, atoms, cardinals); empty when the window has none.
std::vector<unsigned long> Property(Display* display, Window window, char const* name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // Reads at most 1024 items. For a property of another type the call succeeds but gives no
    // items, so the result is empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actual, &format,
                           &count, &after, &data) == Success && data && format == 32) {
        // Xlib hands out 32-bit items as longs, which take 8 bytes each on 64-bit Linux, so a
        // uint32_t pointer would read them wrongly.
        auto const* longs = reinterpret_cast<unsigned long const*>(data);
        items.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return items;
}

// The attributes' own x and y count from the parent, perhaps a frame, so the origin is translated
// to the root: a borderless client at (4, 24) in a borderless frame at (100, 100) gives (104,
// 124). The area is written only when both calls succeed.
bool AreaOf(Display* display, Window window, TXArea* area) {
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return false;
    *area = TXArea{x, y, attributes.width, attributes.height};
    return true;
}

}  // namespace

// The callback always returns true, so the walk goes on to further matches, and one successful
// send makes the result true. This is only a request: the window's client decides what to do with
// it.
bool qmCloseOtherWindowsTitledAs(SDL_Window* window) {
    bool sent = false;
    ForOtherWindowsTitledAs(window, [&](Display* display, Window other) {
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

// Stops at the first match whose area can be read. When there is none, the caller's area stays as
// it was.
bool qmFindOtherWindowTitledAs(SDL_Window* window, TXArea* area) {
    bool seen = false;
    ForOtherWindowsTitledAs(window, [&](Display* display, Window other) {
        seen = AreaOf(display, other, area);
        return !seen;
    });
    return seen;
}

// Uses SDL's own connection, which must not be closed here.
bool qmWindowArea(SDL_Window* window, TXArea* area) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    return AreaOf(info.info.x11.display, info.info.x11.window, area);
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
    std::vector<uint32_t> pixel = qmScreenPixels(TXArea{x, y, 1, 1});
    if (!pixel.empty()) *rgb = pixel[0];
    return !pixel.empty();
}

// Pixel (x, y) of the area lands at index y * width + x: in an area 3 wide, (2, 1) is item 5. The
// area must lie inside the root window, as XGetImage demands.
std::vector<uint32_t> qmScreenPixels(TXArea const& area) {
    std::vector<uint32_t> pixels;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    if (image) {
        pixels.reserve(size_t(area.width) * size_t(area.height));
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xffffffu);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixels;
}

namespace {

// Xlib's default handler ends the process on an error such as a bad window id; with this one the
// failing call just returns its status.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The window a window's _NET_SUPPORTING_WM_CHECK names; 0 when it names none or is gone.
Window CheckWindow(Display* display, Window window) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) ==
            Success &&
        type == XA_WINDOW && items == 1)
        named = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return named;
}

}  // namespace

// The root names a window that names itself: a window manager that has gone leaves the root's
// property behind, naming a window that is no more.
bool qmHasWindowManager() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // The handler serves the whole process, so it is swapped in only around the reads, which may
    // meet a window that is gone.
    auto previous = XSetErrorHandler(IgnoreError);
    Window named = CheckWindow(display, DefaultRootWindow(display));
    // If the root names window 0x400001, that window must name 0x400001 too.
    bool const running = named != 0 && CheckWindow(display, named) == named;
    // Waits for the server to handle every request, so a late error still meets IgnoreError and
    // not the restored handler.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return running;
}

void qmWarpPointer(int x, int y) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    // Without a source window the move does not depend on where the pointer is; the root as
    // destination makes x and y screen coordinates.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XFlush(display);
    XCloseDisplay(display);
}

void qmClickAt(int x, int y) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    // The motion comes first because a button event has no position of its own. The last argument
    // is a delay in milliseconds: CurrentTime is 0, so the press follows at once and the release
    // 50 ms later.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, 50);
    XFlush(display);
    XCloseDisplay(display);
}

bool qmFindWindowTitled(char const* title, TXArea* area) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    bool seen = false;
    // No window has the id 0, so none is left out.
    VisitTitled(display, DefaultRootWindow(display), title, 0, [&](Display* at, Window window) {
        seen = AreaOf(at, window, area);
        return !seen;
    });
    XCloseDisplay(display);
    return seen;
}

bool qmPointerImageIsVisible() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    bool visible = false;
    // Alpha is in bits 24 to 31: 0x01000000 counts as visible, 0x00ffffff does not. Without an
    // image the result is false.
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
        for (size_t i = 0; i < size_t(image->width) * image->height && !visible; ++i)
            visible = (image->pixels[i] >> 24) != 0;  // a pixel that is not wholly transparent
        XFree(image);
    }
    XCloseDisplay(display);
    return visible;
}

// Searches the window manager's list, not the window tree, so minimised windows are found too.
// Only the first match is written to client; without a list the result is false.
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
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
        Atom wmState = XInternAtom(display, "WM_STATE", False);
        // This property's type is the WM_STATE atom itself, and its first item is the state.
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
