// The game's own time, apart from the platform timer: it stops while the game is paused, so
// actor animation and facing, voice-over delays and recorded play time freeze with it.
// Pausing does not nest: one ExitPause ends any number of EnterPause calls.
#pragma once

#include "foundation/clock.h"

extern bool g_bPaused;

// Made on first use and kept for the whole run.
TClock* GameClock();
// Runs the game clock and clears the paused flag; the in-game window calls it when it starts.
void StartGameClock();

bool IsPaused();
// Stops game time; with pauseSounds also pauses every game sound. Shows the plain cursor.
void EnterPause(bool pauseSounds);
// Restarts game time and always resumes the game sounds.
void ExitPause();
