// tFlashMinder: the game's movie scheduler. Scripts ask for a movie ("GlobalFlash"); the request
// waits until a turn of the main loop in which the left mouse button is up, then the movie starts,
// the in-game window switches to its movie dialog, and when the movie reaches its end the movie
// is dropped and the in-game window switches back.
#pragma once

#include "foundation/str.h"

class TFlashHost;

// The in-game window's side of a movie: pause and show the movie dialog, then close it and
// leave the pause.
class tFlashWindowSwitch {
public:
    virtual ~tFlashWindowSwitch() = default;
    virtual void ToFlashWindow() = 0;
    virtual void FromFlashWindow() = 0;
};

class tFlashMinder {
public:
    tFlashMinder() = default;
    ~tFlashMinder();
    tFlashMinder(tFlashMinder const&) = delete;
    tFlashMinder& operator=(tFlashMinder const&) = delete;

    // Remembers the movie to start at the next turn with the button up; a later request
    // replaces an earlier one.
    void StartFlash(char const* path);
    // Once per main-loop turn, before the event is taken.
    void Update();
    bool IsActive() const { return m_Host != nullptr; }
    // Ends the running movie, if any, and switches the in-game window back.
    void DumpFlash();

    // The in-game window registers itself here (null when it goes); without one the movie
    // plays with no dialog.
    void SetFlashWindowSwitch(tFlashWindowSwitch* window) { m_Window = window; }
    str const& GetPending() const { return m_Pending; }

private:
    TFlashHost* m_Host = nullptr;
    str m_Pending;
    tFlashWindowSwitch* m_Window = nullptr;
};

extern tFlashMinder g_FlashMinder;
