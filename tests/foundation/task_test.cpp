/*
 * Checks how a task list owns and walks its tasks, when an animation task falls due, and how a
 * clock counts. The list tests use probe tasks that write their id to one vector when stepped and
 * to another when destroyed, so run order and deletion order can be compared as plain lists. The
 * animation and clock tests replace the platform timer with a counter moved by hand, so due times
 * are exact numbers. That counter is a global, set to 0 before each of those tests, and an object
 * must be built after the counter has the value it should start from.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/platform.h"
#include "foundation/animtask.h"
#include "foundation/clock.h"
#include "foundation/tasklist.h"
#include "foundation/timer.h"

namespace {

uint32_t gNow = 0;
uint32_t FakeNow() { return gNow; }

// Puts the platform timer on a fake clock for the lifetime of a test.
class FakeTimer : public ::testing::Test {
protected:
    void SetUp() override {
        gNow = 0;
        qmSetTimerSource(FakeNow);
    }
    // The timer source outlives the fixture object, so FakeNow is taken out again before other
    // tests run.
    void TearDown() override { qmSetTimerSource(nullptr); }
};

// A task whose step runs a test's function and which reports its own deletion.
struct ProbeTask : TTask {
    ProbeTask(int id, std::vector<int>* log, std::vector<int>* deleted)
        : id(id), log(log), deleted(deleted) {}
    // Writes to the vector during destruction, so the vector must outlive the task.
    ~ProbeTask() override { deleted->push_back(id); }
    bool DoTask() override {
        log->push_back(id);
        // Without a step function the task returns true and stays in its list; false ends it.
        return step ? step() : true;
    }
    int id;
    std::vector<int>* log;
    std::vector<int>* deleted;
    std::function<bool()> step;
};

class TaskListTest : public ::testing::Test {
protected:
    // The caller owns the new task until a list adopts it; a task never adopted, or orphaned
    // later, must be deleted by the test.
    ProbeTask* Make(int id) { return new ProbeTask(id, &ran, &deleted); }
    ProbeTask* Adopt(int id) {
        ProbeTask* task = Make(id);
        list.AdoptTask(task);
        return task;
    }
    std::vector<int> ran;
    std::vector<int> deleted;
    // Declared after the two vectors so that it is destroyed before them: its destructor deletes
    // the remaining tasks, and these still write to `deleted`.
    TTaskList list;
};

using Ids = std::vector<int>;

TEST_F(TaskListTest, WalkRunsInOrderAndDeletesTasksThatEnd) {
    Adopt(1);
    // Returning false gets task 2 deleted, yet the same walk still reaches task 3; the second walk
    // then runs only 1 and 3.
    Adopt(2)->step = [] { return false; };
    Adopt(3);
    list.DoAll(TTask::kIdleContext);
    EXPECT_EQ(ran, (Ids{1, 2, 3}));
    EXPECT_EQ(deleted, (Ids{2}));
    EXPECT_EQ(list.Count(), 2);
    ran.clear();
    list.DoAll(TTask::kIdleContext);
    EXPECT_EQ(ran, (Ids{1, 3}));
}

TEST_F(TaskListTest, TaskThatOrphansItselfIsGivenBackNotDeleted) {
    ProbeTask* self = Adopt(1);
    Adopt(2);
    self->step = [&] {
        EXPECT_TRUE(list.OrphanTask(self));
        EXPECT_FALSE(list.Contains(self));
        return false;  // ending after orphaning still leaves it to its new owner
    };
    list.DoAll(TTask::kIdleContext);
    EXPECT_EQ(ran, (Ids{1, 2}));
    EXPECT_TRUE(deleted.empty());
    EXPECT_FALSE(list.Contains(self));
    // The task has already left the list, so a second orphaning reports false, and the test has to
    // delete it.
    EXPECT_FALSE(list.OrphanTask(self));
    delete self;
}

TEST_F(TaskListTest, OrphanedTaskIsSkippedByTheWalkInProgress) {
    ProbeTask* second = nullptr;
    // Captures `second` by reference, because the pointer is filled in only on the next line.
    // OrphanTask returns true here, which also keeps task 1 in the list.
    Adopt(1)->step = [&] { return list.OrphanTask(second); };
    second = Adopt(2);
    list.DoAll(TTask::kIdleContext);
    EXPECT_EQ(ran, (Ids{1}));
    EXPECT_EQ(list.Count(), 1);
    delete second;
}

TEST_F(TaskListTest, OrphaningOutsideTheListFails) {
    ProbeTask* stranger = Make(9);
    EXPECT_FALSE(list.OrphanTask(stranger));
    Adopt(1);
    // Repeated with a task in the list, so that the refusal is tested by a search and not just by
    // an empty list.
    EXPECT_FALSE(list.OrphanTask(stranger));
    EXPECT_EQ(list.Count(), 1);
    delete stranger;
}

TEST_F(TaskListTest, TaskAdoptedDuringTheWalkRunsInThatWalk) {
    Adopt(1)->step = [&] {
        // Adds to the list while it is being walked. Task 1 then ends itself, so the final count
        // of 1 is task 2.
        list.AdoptTask(Make(2));
        return false;
    };
    list.DoAll(TTask::kIdleContext);
    EXPECT_EQ(ran, (Ids{1, 2}));
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(TaskListTest, DestroyAllFromATaskEndsTheWalkAndDeletesEveryTask) {
    Adopt(1);
    Adopt(2)->step = [&] {
        // Deletion is held back while a step is running, since it would destroy the function being
        // executed. Task 3 never runs but is deleted with the others, and returning true does not
        // keep task 2.
        list.DestroyAll();
        EXPECT_TRUE(deleted.empty());  // the caller is still running
        return true;
    };
    Adopt(3);
    list.DoAll(TTask::kIdleContext);
    EXPECT_EQ(ran, (Ids{1, 2}));
    EXPECT_EQ(deleted, (Ids{1, 2, 3}));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TaskListTest, TaskOrphanedAfterDestroyAllSurvives) {
    ProbeTask* keeper = nullptr;
    Adopt(1)->step = [&] {
        list.DestroyAll();
        // DestroyAll has only marked the tasks for deletion at this point, so one can still be
        // taken out: keeper neither runs nor appears in `deleted`.
        list.OrphanTask(keeper);
        return true;
    };
    keeper = Adopt(2);
    list.DoAll(TTask::kIdleContext);
    EXPECT_EQ(deleted, (Ids{1}));
    delete keeper;
}

TEST_F(TaskListTest, ListDeletedByItsOwnTaskDeletesEverythingSafely) {
    auto* owned = new TTaskList;
    ProbeTask* first = Make(1);
    ProbeTask* orphan = Make(3);
    owned->AdoptTask(first);
    owned->AdoptTask(Make(2));
    owned->AdoptTask(orphan);
    first->step = [&] {
        owned->OrphanTask(orphan);
        // Destroys the list inside its own DoAll. Task 2 is deleted before the running task 1,
        // hence the order 2, 1, and the orphan is left to the test. `owned` dangles from here on.
        delete owned;
        return true;
    };
    owned->DoAll(TTask::kIdleContext);
    EXPECT_EQ(ran, (Ids{1}));
    EXPECT_EQ(deleted, (Ids{2, 1}));
    delete orphan;
}

TEST_F(TaskListTest, DestructorAndDestroyAllDeleteTheTasks) {
    {
        TTaskList local;
        local.AdoptTask(Make(1));
        local.AdoptTask(Make(2));
    }
    // `deleted` is not cleared between the two halves, so the later check sees 1 and 2 from the
    // destructor and 3 from DestroyAll.
    EXPECT_EQ(deleted, (Ids{1, 2}));
    Adopt(3);
    list.DestroyAll();
    EXPECT_EQ(deleted, (Ids{1, 2, 3}));
    list.DoAll(TTask::kIdleContext);
    EXPECT_TRUE(ran.empty());
}

TEST_F(TaskListTest, NotReadyTasksAreSkipped) {
    struct Sleepy : ProbeTask {
        using ProbeTask::ProbeTask;
        // The context given to DoAll arrives here: the idle walk passes the task over without
        // ending it, and the draw walk runs it.
        bool Ready(ETaskContext context) override { return context == kDrawContext; }
    };
    list.AdoptTask(new Sleepy(1, &ran, &deleted));
    list.DoAll(TTask::kIdleContext);
    EXPECT_TRUE(ran.empty());
    list.DoAll(TTask::kDrawContext);
    EXPECT_EQ(ran, (Ids{1}));
}

// An animation task that records the due time of every step.
struct RecordingAnim : TAnimTask {
    using TAnimTask::TAnimTask;
    bool Animate() override {
        // DoTask moves the due time on before it calls Animate, so the value recorded is that of
        // the following step: a task due at 1016 with period 16 records 1032.
        steps.push_back(GetNext());
        return onAnimate ? onAnimate(*this) : true;
    }
    std::vector<uint32_t> steps;
    std::function<bool(RecordingAnim&)> onAnimate;
};

using Times = std::vector<uint32_t>;

using AnimTaskTest = FakeTimer;

TEST_F(AnimTaskTest, DueAtOnceAndNeverReadyForDrawing) {
    gNow = 1000;
    RecordingAnim task;
    EXPECT_EQ(task.GetNext(), 1000u);
    EXPECT_TRUE(task.Ready(TTask::kIdleContext));
    EXPECT_FALSE(task.Ready(TTask::kDrawContext));
    EXPECT_EQ(task.GetTimeUntilReady(), 0);
}

TEST_F(AnimTaskTest, SetDelayFromTheDueTimeOrFromNow) {
    gNow = 1000;
    RecordingAnim task;
    gNow = 1040;
    // Counts from the old due time, 1000 + 100 = 1100, although the time is already 1040. The time
    // until ready is now minus due, 1040 - 1100 = -60, so a negative value means waiting.
    EXPECT_EQ(task.SetDelay(100, true, false, false), 100);
    EXPECT_EQ(task.GetNext(), 1100u);
    EXPECT_EQ(task.GetPeriod(), 100u);
    EXPECT_FALSE(task.Ready(TTask::kIdleContext));
    EXPECT_EQ(task.GetTimeUntilReady(), -60);

    // With the third argument true the delay counts from now: 1040 + 50 = 1090. With the second
    // false the call returns 0 instead of the period.
    EXPECT_EQ(task.SetDelay(50, false, true, false), 0);
    EXPECT_EQ(task.GetNext(), 1090u);

    task.Pause();
    EXPECT_FALSE(task.Ready(TTask::kIdleContext));
    EXPECT_EQ(task.GetTimeUntilReady(), -1);
    gNow = 5000;
    EXPECT_FALSE(task.Ready(TTask::kIdleContext));
    task.SetDelay(100, true, false, false);  // a paused task restarts from now
    EXPECT_EQ(task.GetNext(), 5100u);
}

TEST_F(AnimTaskTest, ReadinessWorksAcrossTheCounterWrap) {
    gNow = 0xFFFFFFF0u;
    RecordingAnim task;
    // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits. A plain now >= due would call the task ready at
    // once, so the comparison has to go by the difference, here -32.
    task.SetDelay(0x20, false, true, false);
    EXPECT_EQ(task.GetNext(), 0x10u);
    EXPECT_FALSE(task.Ready(TTask::kIdleContext));
    gNow = 0x10;
    EXPECT_TRUE(task.Ready(TTask::kIdleContext));
}

TEST_F(AnimTaskTest, CatchUpStepsOncePerElapsedPeriod) {
    gNow = 1000;
    RecordingAnim task;
    task.SetDelay(0, true, false, true);
    task.SetDelay(16, true, false, true);
    ASSERT_EQ(task.GetNext(), 1016u);
    gNow = 1066;  // 50 ms late
    EXPECT_TRUE(task.DoTask());
    // The due times 1016, 1032, 1048 and 1064 have all passed at 1066, which makes four steps; the
    // loop stops when the next one, 1080, lies ahead.
    EXPECT_EQ(task.steps, (Times{1032, 1048, 1064, 1080}));
    EXPECT_FALSE(task.Ready(TTask::kIdleContext));
}

TEST_F(AnimTaskTest, MoreThanASecondLateRestartsFromNow) {
    gNow = 1000;
    RecordingAnim task;
    task.SetDelay(16, true, false, true);
    gNow = 1016 + 1500;
    EXPECT_TRUE(task.DoTask());
    // At 1500 ms late the missed periods are dropped: one step, and the next is due at 2516 + 16 =
    // 2532.
    EXPECT_EQ(task.steps, (Times{2532}));
}

TEST_F(AnimTaskTest, WithoutCatchUpOneStepPerWalk) {
    gNow = 1000;
    RecordingAnim task;
    task.SetDelay(16, true, false, false);
    gNow = 1066;
    task.DoTask();
    // One step moves the due time from 1016 to 1032, which is still behind 1066; the remaining lag
    // is left for later walks.
    EXPECT_EQ(task.steps, (Times{1032}));

    task.SetDelay(16, true, true, true);  // from now: catch-up does not apply
    EXPECT_EQ(task.GetNext(), 1082u);
    gNow = 1200;
    task.DoTask();
    EXPECT_EQ(task.steps, (Times{1032, 1216}));
}

TEST_F(AnimTaskTest, CatchUpWithPeriodZeroStopsAfterOneStep) {
    gNow = 1000;
    RecordingAnim task;
    task.SetDelay(0, false, false, true);
    gNow = 1500;
    // A period of 0 never moves the due time past now, so catching up could go on forever. The
    // limit of 100 makes such a loop fail the size check instead of hanging the test.
    task.onAnimate = [](RecordingAnim& t) { return t.steps.size() < 100; };
    EXPECT_TRUE(task.DoTask());
    EXPECT_EQ(task.steps.size(), 1u);
}

TEST_F(AnimTaskTest, CatchUpStopsWhenAnimatePausesTheTask) {
    gNow = 1000;
    RecordingAnim task;
    task.SetDelay(16, true, false, true);
    gNow = 1200;
    task.onAnimate = [](RecordingAnim& t) {
        // The task is 184 ms late, enough for twelve steps of 16 ms, but the pause ends the loop
        // after the first.
        t.Pause();
        return true;
    };
    EXPECT_TRUE(task.DoTask());
    EXPECT_EQ(task.steps.size(), 1u);
    EXPECT_TRUE(task.IsPaused());
}

TEST_F(AnimTaskTest, AnimateReturningFalseEndsTheTaskInItsList) {
    gNow = 1000;
    TTaskList list;
    auto* task = new RecordingAnim;
    task->onAnimate = [](RecordingAnim&) { return false; };
    list.AdoptTask(task);
    list.DoAll(TTask::kIdleContext);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(AnimTaskTest, SetClockKeepsTheTimeLeft) {
    TClock from, to;
    from.Start();
    gNow = 4800;
    to.Start();
    gNow = 5000;
    ASSERT_EQ(from.GetTime(), 5000u);
    ASSERT_EQ(to.GetTime(), 200u);
    // The task keeps a pointer to the clock, so both clocks are declared before it and outlive it.
    RecordingAnim task(&from);
    task.SetDelay(30, false, true, false);
    ASSERT_EQ(task.GetNext(), 5030u);
    task.SetClock(&to);
    // 30 ms were left on the old clock (5030 - 5000), so the new due time is 200 + 30 = 230.
    EXPECT_EQ(task.GetNext(), 230u);

    task.Pause();
    task.SetClock(nullptr);
    EXPECT_TRUE(task.IsPaused());
}

using ClockTest = FakeTimer;

TEST_F(ClockTest, PausedUntilStartedAndContinuesWithoutAJump) {
    gNow = 700;
    TClock clock;
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_EQ(clock.GetTime(), 0u);
    gNow = 1000;
    clock.Start();
    gNow = 1500;
    EXPECT_EQ(clock.GetTime(), 500u);
    // Pause returns whether the clock was already paused: false for the first call, true for the
    // second.
    EXPECT_FALSE(clock.Pause());
    EXPECT_TRUE(clock.Pause());
    gNow = 2500;
    EXPECT_EQ(clock.GetTime(), 500u);
    clock.Start();
    // The 1000 ms spent paused are left out, so the clock goes on from 500 and reads 600 at 2600.
    EXPECT_EQ(clock.GetTime(), 500u);
    gNow = 2600;
    EXPECT_EQ(clock.GetTime(), 600u);
    clock.Start();  // running: no change
    EXPECT_EQ(clock.GetTime(), 600u);
}

TEST_F(ClockTest, ResetStandsAtZeroAndRunsFromZeroAgain) {
    TClock clock;
    gNow = 100;
    clock.Start();
    gNow = 400;
    clock.Reset();
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_EQ(clock.GetTime(), 0u);
    gNow = 900;
    EXPECT_EQ(clock.GetTime(), 0u);
    // Counting restarts at 900, not at the time of the reset, so 950 reads as 50.
    clock.Start();
    EXPECT_EQ(clock.GetTime(), 0u);
    gNow = 950;
    EXPECT_EQ(clock.GetTime(), 50u);
}

}  // namespace
