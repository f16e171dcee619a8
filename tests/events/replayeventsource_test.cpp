// The replay event source: its timed events reach the game as the event poll's records, waits
// hold the list until their condition holds, and a wait that never holds names its step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fakeeventhost.h"
#include "events/eventpoll.h"
#include "events/replayeventsource.h"

namespace {

using Replay = TReplayEventSource;

// An event host whose system events come from a replay on a clock the test moves.
class ReplayHost : public TFakeEventHost {
public:
    Replay* replay = nullptr;
    EWaitResult WaitSystemEvent(unsigned timeoutMs, TSystemEvent* event) override { return replay->Wait(timeoutMs, event); }
    int32_t Modifiers() override { return replay->Modifiers(); }
    void MousePosition(int32_t* x, int32_t* y) override { replay->MousePosition(x, y); }
};

class ReplayTest : public ::testing::Test {
protected:
    void Start(std::vector<Replay::Step> steps) {
        replay = std::make_unique<Replay>(std::move(steps), [this] { return now; },
                                          [this](std::string const& step, std::string const& why) {
                                              ++ends;
                                              failedStep = step;
                                              reason = why;
                                          });
        host.replay = replay.get();
    }
    // The next record that is not idle, letting `ms` pass before each poll.
    TEvent Next(uint32_t ms = 0, int polls = 50) {
        TEvent e;
        for (int i = 0; i < polls; ++i) {
            now += ms;
            poll.GetEvent(&e);
            if (e.type != TEvent::kIdle) return e;
        }
        return e;
    }

    uint32_t now = 1000;
    ReplayHost host;
    TEventPoll poll{host};
    std::unique_ptr<Replay> replay;
    int ends = 0;
    std::string failedStep = "?", reason;
};

TEST_F(ReplayTest, TimedEventsArriveAsPollRecordsInOrderAndEndTheListOnce) {
    bool ready = false, checked = false;
    Start({Replay::Move("point", 0, 120, 80), Replay::Press("press", 100, 130, 90),
           Replay::Until("dialog up", [&] { return ready; }), Replay::Do("check", [&] { checked = true; }),
           Replay::Release("release", 0, 130, 90), Replay::Key("escape", 0, TEvent::kEscape, 53, true)});
    TEvent e = Next();
    EXPECT_EQ(e.type, TEvent::kMouseMove);
    EXPECT_EQ(e.x, 120);
    EXPECT_EQ(e.y, 80);
    EXPECT_EQ(Next(0, 5).type, TEvent::kIdle);  // the press waits for its 100 ms
    e = Next(20);
    EXPECT_EQ(e.type, TEvent::kMouseDown);
    EXPECT_EQ(e.x, 130);
    EXPECT_EQ(replay->CurrentStep(), "dialog up");
    EXPECT_EQ(Next(1000, 5).type, TEvent::kIdle);  // held by the wait, not by time
    ready = true;
    EXPECT_EQ(Next(1).type, TEvent::kMouseUp);
    EXPECT_TRUE(checked);
    std::vector<int32_t> rest;  // the translator adds records of its own (a move, the character)
    for (int i = 0; i < 10 && !replay->Done(); ++i) rest.push_back(Next(0, 3).type);
    EXPECT_NE(std::find(rest.begin(), rest.end(), TEvent::kKeyDown), rest.end());
    int32_t x = 0, y = 0;
    host.MousePosition(&x, &y);
    EXPECT_EQ(x, 130);  // keys carry the last mouse position
    for (int i = 0; i < 5; ++i) Next(0, 1);
    EXPECT_TRUE(replay->Done());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(failedStep, "");
}

TEST_F(ReplayTest, AWaitThatNeverHoldsNamesItsStepAndStopsTheList) {
    bool released = false;
    Start({Replay::Until("scene loaded", [] { return false; }, 500), Replay::Do("after", [&] { released = true; })});
    for (int i = 0; i < 10; ++i) Next(100, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(failedStep, "scene loaded");
    EXPECT_NE(reason.find("500"), std::string::npos);
    EXPECT_FALSE(released);
    EXPECT_TRUE(replay->Done());
}

}  // namespace
