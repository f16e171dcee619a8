// The replay event source (see replayeventsource.h).
#include "events/replayeventsource.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace {

// Plays a list of steps as if they were system input. The static factories build steps that
// deliver an event, wait for a condition or run an action, and Wait works through them in order,
// each timed from the completion of the one before. A step without an event advances the list but
// reports a timeout, so the poll does its idle work. Finish ends the replay, after the last step
// or at a failure, and tells the end handler.
TReplayEventSource::Step EventStep(std::string name, unsigned delayMs, TSystemEvent event) {
    TReplayEventSource::Step step;
    step.name = std::move(name);
    step.delayMs = delayMs;
    step.hasEvent = true;
    step.event = event;
    return step;
}

TSystemEvent Mouse(int32_t kind, int32_t x, int32_t y) {
    TSystemEvent e;
    e.kind = kind;
    e.button = TSystemEvent::kButtonLeft;
    e.x = x;
    e.y = y;
    return e;
}

}  // namespace

TReplayEventSource::TReplayEventSource(std::vector<Step> steps, TClock clock, TEndHandler onEnd)
    : mSteps(std::move(steps)), mClock(std::move(clock)), mOnEnd(std::move(onEnd)) {}

std::string const& TReplayEventSource::CurrentStep() const {
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static std::string const none;
    return Done() ? none : mSteps[mNext].name;
}

void TReplayEventSource::MousePosition(int32_t* x, int32_t* y) {
    *x = mMouseX;
    *y = mMouseY;
}

bool TReplayEventSource::StepDue(uint32_t now) const { return now - mStepStart >= mSteps[mNext].delayMs; }

void TReplayEventSource::Finish(std::string const& failedStep, std::string const& reason) {
    // Wait comes here on every call after the last step, so this guard keeps the handler from
    // being called more than once.
    if (mEnded) return;
    mEnded = true;
    // Drops the remaining steps, so a failed replay also counts as done from here on.
    mNext = mSteps.size();
    if (mOnEnd) mOnEnd(failedStep, reason);
}

// One step at most per call: the poll handles every event before it asks again, so a wait or
// an action always sees the effects of the events before it.
TEventHost::EWaitResult TReplayEventSource::Wait(unsigned timeoutMs, TSystemEvent* event) {
    uint32_t now = mClock();
    if (!mStarted) {
        mStarted = true;
        mStepStart = now;
    }
    if (Done()) {
        // Two empty strings report an end without a failed step.
        Finish(std::string(), std::string());
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 5u)));
        return TEventHost::kTimedOut;
    }
    Step& step = mSteps[mNext];
    if (!StepDue(now)) {
        uint32_t left = step.delayMs - (now - mStepStart);
        // Sleeps no longer than the caller's timeout, the time left in the delay or 5 ms,
        // whichever is least: with 3 ms left and a timeout of 10 it sleeps 3.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min({timeoutMs, left, 5u})));
        return TEventHost::kTimedOut;
    }
    // A step whose condition is not yet true is entered again on later calls, and the flag keeps
    // its action from running each time.
    if (step.action && !mActionDone) {
        mActionDone = true;
        step.action();
        // The action may itself have ended the replay. Going on would move mNext past the end of
        // the list.
        if (mEnded) return TEventHost::kTimedOut;
    }
    if (step.until && !step.until()) {
        // The limit counts from the end of the delay: with delayMs 100 and timeoutMs 2000 the step
        // fails at the first check 2100 ms or more after its start. A condition that holds by then
        // still passes, as it is tested first.
        if (now - mStepStart >= step.delayMs + step.timeoutMs)
            Finish(step.name, "timed out after " + std::to_string(step.timeoutMs) + " ms");
        return TEventHost::kTimedOut;
    }
    bool deliver = step.hasEvent;
    // The event is completed only when it is due, so it can depend on what earlier steps did. A
    // false result ends the replay.
    if (deliver && step.makeEvent && !step.makeEvent(step.event)) {
        Finish(step.name, "its event could not be made");
        return TEventHost::kTimedOut;
    }
    if (deliver) {
        *event = step.event;
        // Relies on the mouse kinds from kMouseDown to kMouseExited being consecutive. These move
        // the simulated pointer; other events are given its last position, which the translation
        // copies into records such as key presses.
        if (event->kind >= TSystemEvent::kMouseDown && event->kind <= TSystemEvent::kMouseExited) {
            mMouseX = event->x;
            mMouseY = event->y;
        } else {
            event->x = mMouseX;
            event->y = mMouseY;
        }
    }
    ++mNext;
    mActionDone = false;
    // The clock is read again because the action may have taken time, which must not count towards
    // the next step's delay.
    mStepStart = mClock();
    return deliver ? TEventHost::kGotEvent : TEventHost::kTimedOut;
}

TReplayEventSource::Step TReplayEventSource::Move(std::string name, unsigned delayMs, int32_t x, int32_t y) {
    return EventStep(std::move(name), delayMs, Mouse(TSystemEvent::kMouseMoved, x, y));
}

TReplayEventSource::Step TReplayEventSource::Press(std::string name, unsigned delayMs, int32_t x, int32_t y) {
    return EventStep(std::move(name), delayMs, Mouse(TSystemEvent::kMouseDown, x, y));
}

TReplayEventSource::Step TReplayEventSource::Release(std::string name, unsigned delayMs, int32_t x, int32_t y) {
    return EventStep(std::move(name), delayMs, Mouse(TSystemEvent::kMouseUp, x, y));
}

TReplayEventSource::Step TReplayEventSource::Key(std::string name, unsigned delayMs, uint8_t character,
                                                 int32_t keyNumber, bool down) {
    TSystemEvent e;
    e.kind = down ? TSystemEvent::kKeyDown : TSystemEvent::kKeyUp;
    e.character = character;
    e.keyNumber = keyNumber;
    return EventStep(std::move(name), delayMs, e);
}

TReplayEventSource::Step TReplayEventSource::Text(std::string name, unsigned delayMs, uint16_t unit) {
    TSystemEvent e;
    e.kind = TSystemEvent::kTextInput;
    e.textUnit = unit;
    return EventStep(std::move(name), delayMs, e);
}

TReplayEventSource::Step TReplayEventSource::Close(std::string name, unsigned delayMs) {
    TSystemEvent e;
    e.kind = TSystemEvent::kWindowClose;
    return EventStep(std::move(name), delayMs, e);
}

TReplayEventSource::Step TReplayEventSource::Until(std::string name, std::function<bool()> condition,
                                                   unsigned timeoutMs) {
    // Has no event, so once the condition holds the list moves on and the poll sees only a
    // timeout.
    Step step;
    step.name = std::move(name);
    step.until = std::move(condition);
    step.timeoutMs = timeoutMs;
    return step;
}

TReplayEventSource::Step TReplayEventSource::Do(std::string name, std::function<void()> action, unsigned delayMs) {
    Step step;
    step.name = std::move(name);
    step.delayMs = delayMs;
    step.action = std::move(action);
    return step;
}
