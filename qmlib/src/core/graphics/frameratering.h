// TFrameRateRing: the time stamps of the last 15 frames, and the frame rate they give. A rate is
// measured each time the ring has been filled again: 15 stamps span 14 intervals.
#pragma once

#include <cstdint>

class TFrameRateRing {
public:
    static constexpr unsigned kFrames = 15;

    // Records one frame ending at `now` (milliseconds); true when a new rate was measured. A ring
    // whose stamps all fall in the same millisecond measures nothing.
    bool Add(uint32_t now) {
        mTimes[mIndex] = now;
        mIndex = (mIndex + 1) % kFrames;
        if (mIndex != 0) return false;
        uint32_t elapsed = now - mTimes[0];
        if (elapsed == 0) return false;
        mRate = (kFrames - 1) * 1000.0f / float(elapsed);
        return true;
    }
    float Rate() const { return mRate; }

private:
    uint32_t mTimes[kFrames] = {};
    unsigned mIndex = 0;
    float mRate = 0;
};
