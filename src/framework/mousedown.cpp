// The main loop's record of the left mouse button.
#include "framework/mousedown.h"

bool g_MouseDown = false;
