// The X server seen as a window manager sees it: for the tests of windows the engine makes
// without handing them out (the movie window), found by the title they share with the game's,
// and of the game's own window in a process of its own.
#pragma once

#include <cstdint>

struct SDL_Window;

struct TXArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// Sends the close request to every mapped top-level window of the display in DISPLAY that has
// the SDL window's title, except the SDL window itself; false when none got it.
bool qmCloseOtherWindowsTitledAs(SDL_Window* window);

// The place on the screen of the first such window; false when none is mapped.
bool qmFindOtherWindowTitledAs(SDL_Window* window, TXArea* area);

// The screen's size and the colour (0xRRGGBB) of one of its pixels.
bool qmScreenSize(TXArea* area);
bool qmScreenPixel(int x, int y, uint32_t* rgb);

// A top-level window as the window manager lists it (_NET_CLIENT_LIST).
struct TXClient {
    bool viewable = false;  // mapped and shown
    bool iconic = false;    // minimised (its WM_STATE)
    bool active = false;    // the window manager's active window (_NET_ACTIVE_WINDOW)
    TXArea area;
};

// The listed window of the display (":N") with the title; false when none is listed.
bool qmFindClientTitled(char const* display, char const* title, TXClient* client);
