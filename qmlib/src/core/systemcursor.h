// The built-in cursor image: an arrow pointer as a PNG file, registered as the memory file
// "__systemcursor__.png" so the game has a cursor before it sets its own. Its tip is at (1, 1).
#pragma once

#include <vector>

// The PNG file's bytes, made once and kept for the program's life.
std::vector<unsigned char> const& qmSystemCursorPng();
