// TSystemEventSource: where the platform's event poll takes its system events from. The
// platform layer's own source reads the window system; while another source is installed
// (a replay of recorded input, for tests and demonstrations), the poll takes every system
// event, the keyboard modifiers and the mouse position from that source instead, and the
// window system's input is not read.
#pragma once

#include <cstdint>

#include "events/eventhost.h"
#include "events/systemevent.h"

class TSystemEventSource {
public:
    virtual ~TSystemEventSource() = default;

    // Waits up to timeoutMs for the next system event.
    virtual TEventHost::EWaitResult Wait(unsigned timeoutMs, TSystemEvent* event) = 0;
    // The keyboard modifiers as TEvent bits and the mouse position in window coordinates, as
    // the source last reported them.
    virtual int32_t Modifiers() { return 0; }
    virtual void MousePosition(int32_t* x, int32_t* y) { *x = *y = 0; }

    // The installed source, or null for the platform's own. Not owned.
    static void Install(TSystemEventSource* source) { sInstalled = source; }
    static TSystemEventSource* Installed() { return sInstalled; }

private:
    static inline TSystemEventSource* sInstalled = nullptr;
};
