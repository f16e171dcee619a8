// The event poll: precedence of quit, close and the queue, the system wait, idle work and the
// background sleep.
#include "events/eventpoll.h"

#include <algorithm>

// Hands out one record per call, from a pending request, the queue or the system. GetEvent returns
// early for requests and queued records, so sound notifications are handled only after a system
// poll, and PollSystem starts with an empty queue. A system event may queue several records: the
// last is returned at once, the others by later calls, newest first.
TEvent TEventPoll::Record(int32_t type, int32_t code) const {
    return TEvent{type, code, 0, 0, mHost.Modifiers()};
}

void TEventPoll::GetEvent(TEvent* event) {
    if (mState.quitRequested && !mState.quitSent) {
        mState.quitSent = true;
        *event = Record(TEvent::kQuit);
        return;
    }
    if (mState.closeRequested) {
        mState.closeRequested = false;
        mHost.NotifyCloseRequested();
        *event = Record(TEvent::kCloseRequest);
        return;
    }
    if (!mState.queue.empty()) {
        *event = mState.queue.back();
        mState.queue.pop_back();
        return;
    }
    PollSystem(event);
    mHost.HandleSoundNotifications();
}

void TEventPoll::PollSystem(TEvent* event) {
    TSystemEvent systemEvent;
    switch (mHost.WaitSystemEvent(kWaitMs, &systemEvent)) {
        case TEventHost::kGotEvent:
            // The translation appends at least one record, so back() is valid here.
            QueueEvent(systemEvent);
            *event = mState.queue.back();
            mState.queue.pop_back();
            break;
        case TEventHost::kTimedOut: Idle(event); break;
        case TEventHost::kWaitFailed: *event = Record(TEvent::kIdle); break;
    }
}

void TEventPoll::Idle(TEvent* event) {
    if (mState.foreground) {
        mState.sleepTime = 0;
    } else {
        // Grows by 10 ms with each background idle poll (10, 20, 30, up to 1000) and starts over
        // only after an idle poll in the foreground.
        mState.sleepTime = std::min(mState.sleepTime + kSleepStepMs, kMaxSleepMs);
        mHost.Sleep(mState.sleepTime);
    }
    if (mHost.IsDisplayFullscreen() && mState.foreground) mHost.BringWindowToFront();
    mHost.RunIdleTasks();
    *event = Record(TEvent::kIdle);
}
