// TReplayEventSource: a system event source that plays a list of timed input events (mouse
// moves and clicks, keys, typed text, a close request) into the platform's event poll, so
// that the game runs as if a player used it. Between events a list may wait until a
// condition holds (a scene has loaded, a dialog is up) or run an action (a check, a frame
// capture); each step has a name, so a condition that never comes true names the step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "events/systemeventsource.h"

class TReplayEventSource : public TSystemEventSource {
public:
    struct Step {
        std::string name;
        unsigned delayMs = 0;          // time after the previous step before this one runs
        bool hasEvent = false;
        TSystemEvent event;            // delivered when hasEvent
        // When set, makes the event when the step is reached (a click on something that
        // moves: its place is known only then); returning false fails the step.
        std::function<bool(TSystemEvent&)> makeEvent;
        std::function<bool()> until;   // when set, the step waits until it returns true
        unsigned timeoutMs = 10000;    // how long `until` may take
        std::function<void()> action;  // run once when the step is reached (before its event)
    };
    // Called once: with an empty name at the first wait after the last step, or with the
    // failed step's name and the reason.
    using TEndHandler = std::function<void(std::string const& failedStep, std::string const& reason)>;
    using TClock = std::function<uint32_t()>;

    TReplayEventSource(std::vector<Step> steps, TClock clock, TEndHandler onEnd);

    TEventHost::EWaitResult Wait(unsigned timeoutMs, TSystemEvent* event) override;
    int32_t Modifiers() override { return mModifiers; }
    void MousePosition(int32_t* x, int32_t* y) override;

    bool Done() const { return mNext >= mSteps.size(); }
    // Ends the list now, naming the current step: for checks that find the game wrong.
    void Fail(std::string const& reason) { Finish(CurrentStep(), reason); }
    std::string const& CurrentStep() const;

    // Builders for the usual steps.
    static Step Move(std::string name, unsigned delayMs, int32_t x, int32_t y);
    static Step Press(std::string name, unsigned delayMs, int32_t x, int32_t y);
    static Step Release(std::string name, unsigned delayMs, int32_t x, int32_t y);
    static Step Key(std::string name, unsigned delayMs, uint8_t character, int32_t keyNumber, bool down);
    static Step Text(std::string name, unsigned delayMs, uint16_t unit);
    static Step Close(std::string name, unsigned delayMs);
    static Step Until(std::string name, std::function<bool()> condition, unsigned timeoutMs = 10000);
    static Step Do(std::string name, std::function<void()> action, unsigned delayMs = 0);

private:
    void Finish(std::string const& failedStep, std::string const& reason);
    bool StepDue(uint32_t now) const;

    std::vector<Step> mSteps;
    TClock mClock;
    TEndHandler mOnEnd;
    size_t mNext = 0;
    uint32_t mStepStart = 0;  // when the previous step ended
    bool mStarted = false;
    bool mActionDone = false;
    bool mEnded = false;
    int32_t mModifiers = 0;
    int32_t mMouseX = 0, mMouseY = 0;
};
