// g_MouseDown: whether the left mouse button is held, as the main loop saw it: set by the
// previous turn's left-button-down event and cleared by its left-button-up event. The main loop
// keeps it; the movie scheduler and the actors' coroutines read it.
#pragma once

extern bool g_MouseDown;

// Whether the left mouse button is held, as the main loop last saw it.
bool IsMouseDown();
