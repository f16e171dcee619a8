// The game clock, the paused flag and the pause entry and exit.
#include "audio/gameclock.h"

#include "audio/sfxmanager.h"
#include "gfx/cursormanager.h"
#include "settings/metrics.h"

// Keeps game time and the paused flag in step: StartGameClock and ExitPause run the clock and
// clear the flag, while EnterPause stops the clock and sets it, with the metrics and sounds told
// along the way.
bool g_bPaused = false;

TClock* GameClock() {
    static TClock clock;
    return &clock;
}

void StartGameClock() {
    GameClock()->Start();
    g_bPaused = false;
}

bool IsPaused() { return g_bPaused; }

void EnterPause(bool pauseSounds) {
    MET_Pause();
    g_bPaused = true;
    GameClock()->Pause();
    if (pauseSounds) g_SFXManager.PauseAllSounds();
    gCursorManager.ActivateCursor("cursor");
}

void ExitPause() {
    MET_Resume();
    g_bPaused = false;
    GameClock()->Start();
    g_SFXManager.UnpauseAllSounds();
}
