// TDesktopNotice: a passive notice through the desktop's notification service (the session
// bus's "org.freedesktop.Notifications"), for what the program has to tell without a window of
// its own: a notice shows beside what runs and never takes the keyboard focus from it. GIO is
// loaded for the one call and only then, so no run that never needs it carries the library.
#pragma once

class TDesktopNotice {
public:
    // Shows the notice; false, said in the log, where the desktop offers no notification
    // service (no session bus, no GIO, no service on the bus, or no answer within two seconds).
    static bool Show(char const* application, char const* summary, char const* body);
};
