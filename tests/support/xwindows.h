// The X server seen as a window manager sees it: for the tests of windows the engine makes
// without handing them out (the movie window), found by the title they share with the game's,
// of the game's own window in a process of its own, and of what a player sees of the screen and
// the pointer.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

struct TXArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// Sends the close request to every mapped top-level window of the display in DISPLAY that has
// the SDL window's title, except the SDL window itself; false when none got it.
bool qmCloseOtherWindowsTitledAs(SDL_Window* window);

// The drawing area on the screen of the first such window (framed by a window manager or not);
// false when none is mapped.
bool qmFindOtherWindowTitledAs(SDL_Window* window, TXArea* area);
// The SDL window's own drawing area on the screen, as the X server has it.
bool qmWindowArea(SDL_Window* window, TXArea* area);

// The screen's size and the colour (0xRRGGBB) of one of its pixels.
bool qmScreenSize(TXArea* area);
bool qmScreenPixel(int x, int y, uint32_t* rgb);
// The colours (0xRRGGBB) of an area of the screen, row by row; empty when it cannot be read.
std::vector<uint32_t> qmScreenPixels(TXArea const& area);

// Whether a window manager runs on the display (it names itself on the root window).
bool qmHasWindowManager();
// Moves the pointer to a point of the screen.
void qmWarpPointer(int x, int y);
// Clicks the left button there, as a player does.
void qmClickAt(int x, int y);
// The drawing area of the first viewable window with the title, at any depth; false when none.
bool qmFindWindowTitled(char const* title, TXArea* area);
// The pointer's image as the X server shows it now has pixels one can see.
bool qmPointerImageIsVisible();

// A top-level window as the window manager lists it (_NET_CLIENT_LIST).
struct TXClient {
    bool viewable = false;  // mapped and shown
    bool iconic = false;    // minimised (its WM_STATE)
    bool active = false;    // the window manager's active window (_NET_ACTIVE_WINDOW)
    TXArea area;
};

// The listed window of the display (":N") with the title; false when none is listed.
bool qmFindClientTitled(char const* display, char const* title, TXClient* client);
