// TClock on TPlatformBase::Timer.
#include "foundation/clock.h"

#include "foundation/platformbase.h"

uint32_t TClock::GetTime() const {
    if (mPaused) return mFrozen;
    return TPlatformBase::Timer() - mStart - mPausedTotal;
}

void TClock::Reset() {
    mStart = TPlatformBase::Timer();
    mFrozen = 0;
    mPausedTotal = 0;
    mPaused = true;
}

void TClock::Start() {
    if (!mPaused) return;
    uint32_t now = TPlatformBase::Timer();
    if (!mStarted) {
        mStarted = true;
        mStart = now;
        mFrozen = 0;
        mPausedTotal = 0;
    } else {
        // Everything since the start that the clock did not show was spent paused.
        mPausedTotal = now - mStart - mFrozen;
    }
    mPaused = false;
}

bool TClock::Pause() {
    if (mPaused) return true;
    mFrozen = GetTime();
    mPaused = true;
    return false;
}
