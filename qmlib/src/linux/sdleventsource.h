// TSdlEventSource: the system event source on SDL2. It reads SDL events and hands them out one
// neutral TSystemEvent at a time; an SDL event that stands for several (typed text of several
// characters, a wheel turned on both axes) is split and the rest kept for the next wait.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>

#include "events/eventhost.h"
#include "events/systemevent.h"
#include "events/systemeventsource.h"

class TSdlEventSource : public TSystemEventSource {
public:
    // Events about the window with this SDL id are the game window's.
    void SetGameWindowId(uint32_t id) { mGameWindowId = id; }

    TEventHost::EWaitResult Wait(unsigned timeoutMs, TSystemEvent* event) override;

    // While a movie window is open: the work its toolkit needs done, run every few milliseconds
    // of a wait (null when no movie window is open).
    static void SetMoviePump(void (*pump)());
    // The application is active while the game window or the movie window has the focus; the
    // activation events say when that changes, not when the focus moves between the two.
    static void SetMovieFocus(bool focused);
    // The movie window has closed and the game window is shown in its place with the focus.
    static void HandFocusToGame();

    // The neutral records for one SDL event, appended in the order they happened. Always at
    // least one: an event that means nothing here gives kOther.
    static void Convert(SDL_Event const& sdl, uint32_t gameWindowId, std::deque<TSystemEvent>& out);

    // The live keyboard state as TEvent modifier bits (left-hand Shift, Control and Alt).
    static int32_t ModifierBits(SDL_Keymod mod);
    // The 8-bit character and key number a key gives, as the keyboard events carry them.
    static uint8_t KeyCharacter(SDL_Keysym const& key);
    static int32_t KeyNumber(SDL_Keysym const& key);

private:
    // The activation event when whether the application is active has changed since the last.
    bool TakeFocusChange(TSystemEvent* event);
    static bool IsOwnHideOrShow(TSystemEvent const& event);
    TEventHost::EWaitResult WaitPumping(unsigned timeoutMs, SDL_Event* sdl);

    std::deque<TSystemEvent> mPending;
    bool mActive = true;  // as the last activation event said
    uint32_t mGameWindowId = 0;
};
