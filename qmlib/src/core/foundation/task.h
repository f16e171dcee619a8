// TTask: one piece of work that runs over time, kept and stepped by a TTaskList.
#pragma once

class TTask {
public:
    // Where a task list is being run from: the idle poll, or just before a frame is drawn.
    enum ETaskContext { kIdleContext = 0, kDrawContext = 1 };

    virtual ~TTask() = default;
    // Whether the task wants to step now; the default is always.
    virtual bool Ready(ETaskContext context) { return true; }
    // One step. True keeps the task in its list, false ends it (the list deletes it).
    virtual bool DoTask() = 0;
};
