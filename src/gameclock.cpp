// The game clock, the paused flag and the pause entry and exit.
#include "gameclock.h"

#include "luabind.h"
#include "metrics.h"

bool g_bPaused = false;

namespace {

// The game's audio manager and cursor manager take these over when they join the game; until
// then there are no game sounds to pause and no game cursors to show.
void PauseGameSounds() {}
void ResumeGameSounds() {}
void ShowPauseCursor() {}

}  // namespace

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
    if (pauseSounds) PauseGameSounds();
    ShowPauseCursor();
}

void ExitPause() {
    MET_Resume();
    g_bPaused = false;
    GameClock()->Start();
    ResumeGameSounds();
}

void RegisterPauseGlobals(lua_State* L) {
    if (!L) return;
    LPCD::RegisterFunction(L, "IsPaused", &IsPaused);
    LPCD::RegisterFunction(L, "EnterPause", &EnterPause);
    LPCD::RegisterFunction(L, "ExitPause", &ExitPause);
}
