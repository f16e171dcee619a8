// Small helpers the game's windows share: enabling windows, converting between the game's
// vector and the engine's vector and point types, and marking the screen for redraw.
#pragma once

#include "foundation/vecmath.h"
#include "util/vector2.h"

class TWindow;

// The enabled flag bit of a window (the bit SetFlags keeps under the caller's control).
inline constexpr unsigned int kWindowEnabledFlag = 0x100;

// A null window is ignored.
void EnableWindow(TWindow* window);
void DisableWindow(TWindow* window);
void SetWindowEnable(TWindow* window, bool enable);

TVec2 TVecFromVector(tVector2<float> v);
// Components truncated towards zero.
TPoint TPointFromVector2(tVector2<float> const& v);
tVector2<float> Vector2FromTPoint(TPoint const& p);

// Asks the window manager to draw the screen again at the next frame.
void RedrawScreen();
