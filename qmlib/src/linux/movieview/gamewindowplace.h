// Where the game window really is on the X screen, for the movie window laid over it. SDL's own
// idea of the window's position can be its frame's rather than its drawing area's, and without a
// window manager it reports a full-screen size the window never got; the X server knows.
#pragma once

#include <SDL.h>

// The game window's drawing area in screen coordinates; false when it is not an X window.
bool qmGameWindowArea(SDL_Window* game, SDL_Rect* area);
// The game window covers the whole of its display.
bool qmGameWindowCoversDisplay(SDL_Window* game);
