// The event poll: precedence of quit, close and the queue, idle work and the background sleep.
#include <gtest/gtest.h>

#include "events/eventpoll.h"
#include "fakeeventhost.h"

namespace {

class EventPoll : public ::testing::Test {
protected:
    // poll is built from host, so host has to be declared first: members are constructed in
    // declaration order and destroyed in reverse.
    TFakeEventHost host;
    TEventPoll poll{host};

    int32_t NextType() {
        TEvent e;
        poll.GetEvent(&e);
        return e.type;
    }
    // Goes through QueueEvent instead of host.pending, so both records already lie in the queue
    // before the first GetEvent and no wait is involved.
    void QueueKeyDown() { poll.QueueEvent(Key(TSystemEvent::kKeyDown, 'x')); }  // 13, then 11 on top
};

TEST_F(EventPoll, QueueHandsOutTheNewestRecordFirstWithoutPolling) {
    QueueKeyDown();
    EXPECT_EQ(NextType(), TEvent::kKeyDown);
    EXPECT_EQ(NextType(), TEvent::kChar);
    EXPECT_TRUE(host.calls.empty());  // no idle work, no sound pass on the queue's path
}

TEST_F(EventPoll, QuitBeatsQueuedRecordsAndComesOnce) {
    QueueKeyDown();
    poll.RequestQuit();
    EXPECT_EQ(NextType(), TEvent::kQuit);
    EXPECT_EQ(NextType(), TEvent::kKeyDown);
    EXPECT_EQ(NextType(), TEvent::kChar);
    EXPECT_EQ(NextType(), TEvent::kIdle);
    // Once the quit record has been handed out, another request on the same poll has no effect:
    // the next poll is idle.
    poll.RequestQuit();
    EXPECT_EQ(NextType(), TEvent::kIdle);
}

TEST_F(EventPoll, CloseBeatsQueuedRecordsAndTellsTheWindowScript) {
    QueueKeyDown();
    poll.RequestClose();
    EXPECT_EQ(NextType(), TEvent::kCloseRequest);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"CloseRequested"}));
    EXPECT_EQ(NextType(), TEvent::kKeyDown);
    // Quit comes before a pending close.
    poll.RequestClose();
    // Unlike quit, a close can be asked for again after one was delivered; this second one stays
    // pending while quit goes out.
    poll.RequestQuit();
    EXPECT_EQ(NextType(), TEvent::kQuit);
    EXPECT_EQ(NextType(), TEvent::kCloseRequest);
}

TEST_F(EventPoll, TimeOutRunsIdleTasksThenTheSoundPass) {
    host.displayFullscreen = true;
    // The 99s would show up in a field that GetEvent left untouched; code and x must come back as
    // 0 and the modifiers as the host's live value.
    TEvent e{99, 99, 99, 99, 99};
    host.modifiers = TEvent::kShift;
    poll.GetEvent(&e);
    EXPECT_EQ(e.type, TEvent::kIdle);
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.modifiers, TEvent::kShift);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"BringWindowToFront", "IdleTasks", "Sound"}));
    EXPECT_TRUE(host.sleeps.empty());
}

TEST_F(EventPoll, SystemEventGetsTheSoundPassButNoIdleTasks) {
    host.pending.push_back(Mouse(TSystemEvent::kMouseDown, 1, 2, 3));
    EXPECT_EQ(NextType(), TEvent::kMouseDown);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"Sound"}));
}

TEST_F(EventPoll, BackgroundSleepGrowsByTenUpToASecond) {
    poll.State().foreground = false;
    host.displayFullscreen = true;
    // Idle poll i sleeps 10 * (i + 1) ms: index 98 gives 990, index 99 reaches the limit of 1000,
    // and the two polls after it show the limit holding.
    for (int i = 0; i < 102; ++i) NextType();
    ASSERT_EQ(host.sleeps.size(), 102u);
    EXPECT_EQ(host.sleeps[0], 10u);
    EXPECT_EQ(host.sleeps[1], 20u);
    EXPECT_EQ(host.sleeps[98], 990u);
    EXPECT_EQ(host.sleeps[99], 1000u);
    EXPECT_EQ(host.sleeps[101], 1000u);
    // In the background the window is not brought to the front.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "BringWindowToFront"), 0);
    // Events in between do not reset the sleep; the first idle poll in front does.
    host.pending.push_back(Mouse(TSystemEvent::kMouseMoved, 0, 1, 1));
    NextType();
    NextType();
    EXPECT_EQ(host.sleeps.back(), 1000u);
    poll.State().foreground = true;
    NextType();
    // 102 sleeps from the loop plus one from the background idle poll above; the poll in front
    // adds none but restarts the growth, so the next background sleep is 10 again.
    EXPECT_EQ(host.sleeps.size(), 103u);
    poll.State().foreground = false;
    NextType();
    EXPECT_EQ(host.sleeps.back(), 10u);
}

// The scripted host can only time out or deliver an event, so a failed wait needs its own
// override. It leaves the event unwritten.
class FailingHost : public TFakeEventHost {
public:
    EWaitResult WaitSystemEvent(unsigned, TSystemEvent*) override { return kWaitFailed; }
};

TEST(EventPollFailure, FailedWaitGivesAnIdleRecord) {
    FailingHost host;
    TEventPoll poll(host);
    TEvent e{99, 99, 99, 99, 0};
    poll.GetEvent(&e);
    EXPECT_EQ(e.type, TEvent::kIdle);
    EXPECT_EQ(e.code, 0);
    // A failed wait skips the idle tasks that a time-out would run, yet still makes the sound
    // pass.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"Sound"}));
}

}  // namespace
