// The main loop's record of the left mouse button.
#include "mousedown.h"

bool g_MouseDown = false;
