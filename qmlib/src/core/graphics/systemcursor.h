// The built-in cursor image: an arrow pointer as a PNG file, registered as the memory file
// "__systemcursor__.png" so the game has a cursor before it sets its own. Its tip is at (1, 1).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TTexture;

// The PNG file's bytes, made once and kept for the program's life.
std::vector<unsigned char> const& qmSystemCursorPng();

// The same image's size and pixels as 32-bit words, alpha in the high byte, then red, green
// and blue; rows top first.
int qmSystemCursorWidth();
int qmSystemCursorHeight();
std::vector<uint32_t> qmSystemCursorPixels();

// A texture holding the image, made through the renderer's back end; empty when it cannot be
// made (no display yet).
std::shared_ptr<TTexture> qmSystemCursorTexture();
