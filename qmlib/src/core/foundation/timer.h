// The platform timer behind TPlatform::Timer(): milliseconds on the monotonic clock since a zero
// point, so setting the time of day never moves it. Tests put a time source of their own in
// place of the clock.
#pragma once

#include <cstdint>

// Makes the present the timer's zero point; the platform data calls it when it is made.
void qmResetTimer();

// Replaces the clock: while set, Timer() returns what the source returns. Null restores it.
using TTimerSource = uint32_t (*)();
void qmSetTimerSource(TTimerSource source);
