// TGameState: the process-wide table of named text values the engine offers the game and its
// Lua scripts for small pieces of run-time state (counters, flags, the sound mute switch). The
// platform makes it at start-up; its constructor adds GetState, _SetState, QueryMuteGame,
// QueryRestartMode and QueryJumpToMenu to the window manager's script. Nothing is saved.
#pragma once

#include "foundation/str.h"

class TGameStateData;

class TGameState {
public:
    // The key of the mute switch.
    static char const* const kMute;

    // Becomes the instance and registers its Lua globals in the window manager's script.
    TGameState();
    virtual ~TGameState();
    TGameState(TGameState const&) = delete;
    TGameState& operator=(TGameState const&) = delete;

    // While the platform exists, made on first use; without one, the current instance or null.
    static TGameState* GetInstance();

    // A missing key is entered with the empty value.
    str GetState(str key);
    // A key beginning with "++" counts that key up by one; "mute" also mutes or unmutes sound.
    void SetState(str key, str value);
    void SetState(str key, int value);
    bool QueryMuteGame();
    bool QueryRestartMode() { return false; }
    bool QueryJumpToMenu() { return false; }

private:
    void RegisterGlobals();
    void ApplyMute(bool wasMuted, bool muted);

    TGameStateData* mData;
};

// Sets a state of the instance while the platform exists; does nothing without one.
void SetState(str key, str value);
