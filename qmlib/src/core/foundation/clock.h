// TClock: a pausable millisecond clock on the platform timer. It stands still at construction,
// runs from 0 at its first Start, and continues without a jump after Pause and Start.
#pragma once

#include <cstdint>

class TClock {
public:
    TClock() = default;
    virtual ~TClock() = default;

    uint32_t GetTime() const;
    // Back to 0, paused.
    void Reset();
    void Start();
    // True when it was already paused.
    bool Pause();
    bool IsPaused() const { return mPaused; }

private:
    bool mPaused = true;
    bool mStarted = false;
    uint32_t mStart = 0;        // platform time of the first start (or of the last reset)
    uint32_t mFrozen = 0;       // the clock's time at the last pause
    uint32_t mPausedTotal = 0;  // milliseconds spent paused since then
};
