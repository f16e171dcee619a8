// The frame-rate measure over a ring of 15 frame times.
#include "graphics/frameratelog.h"

bool TFrameRateLog::Frame(uint32_t now, double* fps) {
    mTimes[mNext] = now;
    mNext = (mNext + 1) % kFrames;
    if (mNext != 0) return false;
    if (now - mLastReport <= kReportIntervalMs) return false;
    uint32_t elapsed = now - mTimes[0];
    // Fifteen frames inside one millisecond give no measurable rate.
    if (elapsed == 0) return false;
    *fps = 15000.0 / elapsed;
    mLastReport = now;
    return true;
}
