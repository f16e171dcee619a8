/*
 * Tests the recursive mutex and the stoppable thread with real threads. The mutex tests try the
 * lock from a second thread, since the holder itself can always take it again. The thread tests
 * use a task that spins until its stop flag is set and records its start and its return in
 * atomics, which the main thread reads to see whether stopping has waited for the task.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/mutex.h"
#include "foundation/thread.h"

TEST(Mutex, NameCarriesTheDataAddress) {
    TMutex mutex;
    str name = mutex.GetName();
    // The prefix has 16 characters, so 8 are left for the address.
    EXPECT_EQ(name.length(), 24u);
    EXPECT_EQ(name.find("TinderLoftMutex."), 0u);
}

TEST(Mutex, RecursiveLockHoldsOffOtherThreadsUntilEveryUnlock) {
    TMutex mutex;
    ASSERT_TRUE(mutex.Lock(-1));
    ASSERT_TRUE(mutex.Lock(-1));  // a second lock on the same thread does not dead-lock

    auto triedFromOtherThread = [&mutex] {
        bool taken = false;
        std::thread other([&] {
            taken = mutex.TryLock();
            if (taken)
                mutex.Unlock();
        });
        other.join();
        return taken;
    };
    EXPECT_FALSE(triedFromOtherThread());
    mutex.Unlock();
    EXPECT_FALSE(triedFromOtherThread());  // one level is still held

    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        mutex.Lock(-1);
        acquired = true;
        mutex.Unlock();
    });
    // Certain whatever the scheduling: this thread still holds one level, so the waiter cannot get
    // past Lock.
    EXPECT_FALSE(acquired);
    mutex.Unlock();
    waiter.join();
    EXPECT_TRUE(acquired);
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

namespace {

struct TaskRecord {
    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
};

class CountingThread : public TThread {
public:
    explicit CountingThread(TaskRecord* record) : mRecord(record) {}
    // Task reads mRecord, a member of this class: it must have returned before the member goes.
    ~CountingThread() override { StopTask(); }

protected:
    void Task(std::atomic<bool>* stop) override {
        mRecord->started = true;
        // Returns only once the flag is set, so StopTask has to set it before joining or the join
        // would never end.
        while (!*stop)
            std::this_thread::yield();
        mRecord->returned = true;
    }

private:
    // Not owned; the tests declare the record before the thread so that it outlives it.
    TaskRecord* mRecord;
};

}  // namespace

TEST(Thread, DestructionStopsAndJoinsTheTask) {
    TaskRecord record;
    {
        CountingThread thread(&record);
        ASSERT_EQ(thread.StartTask(), 0);
        EXPECT_NE(thread.StartTask(), 0);  // already running
        while (!record.started)
            std::this_thread::yield();
        EXPECT_FALSE(record.returned);
    }
    // The scope's end ran the destructor, which must have waited for Task to finish.
    EXPECT_TRUE(record.returned);
}

TEST(Thread, NeverStartedThreadIsDestroyedAtOnce) {
    TaskRecord record;
    { CountingThread thread(&record); }
    EXPECT_FALSE(record.started);
}

TEST(Thread, StopTaskLetsTheThreadBeStartedAgain) {
    TaskRecord record;
    CountingThread thread(&record);
    ASSERT_EQ(thread.StartTask(), 0);
    thread.StopTask();
    EXPECT_TRUE(record.returned);
    // Cleared so that the last check can only be met by the second run.
    record.returned = false;
    ASSERT_EQ(thread.StartTask(), 0);  // the flag was put back to false
    while (!record.started)
        std::this_thread::yield();
    thread.StopTask();
    EXPECT_TRUE(record.returned);
}
