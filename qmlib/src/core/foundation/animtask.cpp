// TAnimTask scheduling. Due times are compared as signed differences so they work across the
// wrap of the 32-bit millisecond counter.
#include "foundation/animtask.h"

#include "foundation/clock.h"
#include "foundation/platformbase.h"

namespace {
// A task later than this restarts from the present instead of catching up.
constexpr int32_t kBacklogLimit = 1001;

int32_t Since(uint32_t now, uint32_t then) { return static_cast<int32_t>(now - then); }
}  // namespace

TAnimTask::TAnimTask(TClock* clock) : mClock(clock) { mNext = GetTime(); }

uint32_t TAnimTask::GetTime() const { return mClock ? mClock->GetTime() : TPlatformBase::Timer(); }

bool TAnimTask::Ready(ETaskContext context) {
    if (context == kDrawContext) return mDrawReady;
    if (IsPaused()) return false;
    return Since(GetTime(), mNext) >= 0;
}

int TAnimTask::SetDelay(unsigned int ms, bool repeat, bool fromNow, bool catchUp) {
    mFromNow = fromNow;
    mCatchUp = catchUp;
    mPeriod = repeat ? ms : 0;
    if (!fromNow && !IsPaused())
        mNext += ms;
    else
        mNext = GetTime() + ms;
    return static_cast<int>(mPeriod);
}

void TAnimTask::Pause() {
    mNext = kPaused;
    mDrawReady = false;
}

int TAnimTask::GetTimeUntilReady() const {
    if (IsPaused()) return -1;
    return Since(GetTime(), mNext);
}

void TAnimTask::SetClock(TClock* clock) {
    if (IsPaused()) {
        mClock = clock;
        return;
    }
    uint32_t remaining = mNext - GetTime();
    mClock = clock;
    mNext = GetTime() + remaining;
}

bool TAnimTask::DoTask() {
    uint32_t now = GetTime();
    if (Since(now, mNext) >= kBacklogLimit) mNext = now;
    if (mFromNow) {
        mNext = now + mPeriod;
        return Animate();
    }
    for (;;) {
        mNext += mPeriod;
        if (!Animate()) return false;
        // Catch-up steps only while the schedule moves on: a period of 0 would never reach the
        // present, and a task that paused itself must stay paused.
        bool behind = !IsPaused() && Since(now, mNext) > 0;
        if (!mCatchUp || mPeriod == 0 || !behind) return true;
    }
}
