// TEventPoll: the engine's event poll behind TPlatform::GetEvent. It hands out, in order of
// precedence, one quit event, a close request, the most recently queued record, or the next
// system event; when nothing happens it runs the idle work and lets a background application
// sleep. Its system event source and all side effects go through a TEventHost.
#pragma once

#include "events/event.h"
#include "events/eventhost.h"
#include "events/eventtranslator.h"

class TEventPoll {
public:
    static constexpr unsigned kWaitMs = 1;
    static constexpr unsigned kSleepStepMs = 10;
    static constexpr unsigned kMaxSleepMs = 1000;

    explicit TEventPoll(TEventHost& host) : mHost(host) {}

    // Fills one record; never blocks longer than the system wait and the background sleep.
    void GetEvent(TEvent* event);
    // Translates one system event and queues its records.
    void QueueEvent(TSystemEvent const& event) { mTranslator.Translate(event, mHost, mState); }

    void RequestQuit() { mState.quitRequested = true; }
    void RequestClose() { mState.closeRequested = true; }

    TEventState& State() { return mState; }
    TEventTranslator& Translator() { return mTranslator; }

private:
    TEvent Record(int32_t type, int32_t code = 0) const;
    void PollSystem(TEvent* event);
    void Idle(TEvent* event);

    TEventHost& mHost;
    TEventState mState;
    TEventTranslator mTranslator;
};
