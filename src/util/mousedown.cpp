// The main loop's record of the left mouse button.
#include "util/mousedown.h"

bool g_MouseDown = false;

bool IsMouseDown() { return g_MouseDown; }
