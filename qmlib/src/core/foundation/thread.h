// TThread: the base of a worker thread that runs one virtual operation, Task, until it is told
// to stop. The sound thread is one.
#pragma once

#include <atomic>

class TThread {
public:
    TThread();
    // Sets the stop flag and waits for Task to return; a thread never started is not waited for.
    virtual ~TThread();
    TThread(TThread const&) = delete;
    TThread& operator=(TThread const&) = delete;

    // Starts the system thread on Task; 0 on success, else the system's error number (a thread
    // that is already running gives EBUSY).
    int StartTask();

    // Sets the stop flag and joins the thread. A subclass whose Task uses the subclass's own
    // members calls it from its destructor, so Task has returned before those members go.
    void StopTask();

protected:
    // Works until *stop becomes true, polling it between units of work, then returns.
    virtual void Task(std::atomic<bool>* stop) = 0;

private:
    struct TThreadData;
    TThreadData* mData;
};
