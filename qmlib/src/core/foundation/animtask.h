// TAnimTask: a task that calls Animate() when it is due, once or on a fixed period, on a TClock
// or on the platform timer. Subclasses supply Animate().
#pragma once

#include <cstdint>

#include "foundation/task.h"

class TClock;

class TAnimTask : public TTask {
public:
    static constexpr uint32_t kPaused = 0xFFFFFFFFu;

    explicit TAnimTask(TClock* clock = nullptr);
    ~TAnimTask() override = default;

    bool Ready(ETaskContext context) override;
    bool DoTask() override;
    // One step of the animation; false ends the task.
    virtual bool Animate() = 0;

    // Now on the task's time base.
    uint32_t GetTime() const;
    // Due ms from the previous due time (or from now when fromNow, or when paused); repeating
    // every ms when repeat. Returns the period.
    int SetDelay(unsigned int ms, bool repeat = false, bool fromNow = false, bool catchUp = false);
    void Pause();
    bool IsPaused() const { return mNext == kPaused; }
    // -1 when paused, else how late the task is (negative while it is not yet due).
    int GetTimeUntilReady() const;
    // Changes the time base and keeps the time left until the task is due.
    void SetClock(TClock* clock);

    uint32_t GetNext() const { return mNext; }
    uint32_t GetPeriod() const { return mPeriod; }

protected:
    bool mDrawReady = false;
    uint32_t mNext = 0;
    uint32_t mPeriod = 0;
    bool mFromNow = false;
    bool mCatchUp = false;
    TClock* mClock = nullptr;  // not owned; null is the platform timer
};
