// Presses a window's close button the way a window manager does: for the tests of windows the
// engine makes without handing them out.
#pragma once

struct SDL_Window;

// Sends the close request to every mapped top-level window of the display in DISPLAY that has
// the SDL window's title, except the SDL window itself; false when none got it.
bool qmCloseOtherWindowsTitledAs(SDL_Window* window);
