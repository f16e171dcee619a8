// TEventHost: what the event translation and the event poll need from the rest of the platform.
// The platform data implements it on the real window system; tests implement only what they
// watch. Every operation has a harmless default.
// Implemented for the window system by TPlatformData in qmlib/src/linux/platformdata.cpp.
#pragma once

#include <cstdint>

#include "events/systemevent.h"

class TEventHost {
public:
    enum EWaitResult { kGotEvent, kTimedOut, kWaitFailed };

    virtual ~TEventHost() = default;

    // Live keyboard state as TEvent modifier bits.
    virtual int32_t Modifiers() { return 0; }
    // Current mouse position in window coordinates.
    virtual void MousePosition(int32_t* x, int32_t* y) { *x = *y = 0; }

    // The system event source: waits up to timeoutMs for the next system event.
    virtual EWaitResult WaitSystemEvent(unsigned timeoutMs, TSystemEvent* event) { return kTimedOut; }
    virtual void Sleep(unsigned ms) {}

    // Display and cursor.
    virtual bool IsFullscreen() { return false; }          // the platform's full-screen state
    virtual bool IsDisplayFullscreen() { return false; }   // the display back end's mode
    virtual bool SetFullscreen(bool fullscreen) { return true; }
    virtual void SwapDisplayMode() {}
    virtual void BringWindowToFront() {}
    virtual void HideApplication() {}
    virtual void BuildMouseTracker() {}
    // Hides the system cursor when it is visible and the mouse is over the drawing area.
    virtual void HideSystemCursorOverContent() {}
    // Shows the system cursor when it is hidden and the mouse is outside the drawing area.
    virtual void ShowSystemCursorOutsideContent() {}
    virtual void SetArrowCursor() {}

    // The engine's other subsystems.
    virtual void ToggleHUD() {}
    virtual void InvalidateScreen() {}
    virtual void AppActivate(bool active) {}
    virtual void NotifyCloseRequested() {}
    virtual void RunIdleTasks() {}
    virtual void HandleSoundNotifications() {}
};
