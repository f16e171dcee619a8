// TTaskList: an owning list of tasks, run again and again by DoAll. Tasks may adopt, orphan and
// destroy tasks, themselves or the whole list while the list is being run.
#pragma once

#include <list>

#include "foundation/task.h"

class TTaskList {
public:
    TTaskList() = default;
    TTaskList(TTaskList const&) = delete;
    TTaskList& operator=(TTaskList const&) = delete;
    ~TTaskList();

    // Takes ownership; a task adopted during a walk is reached by that walk.
    void AdoptTask(TTask* task);
    // Gives the task back to the caller. False when the task is not in the list.
    bool OrphanTask(TTask* task);
    // Steps every ready task once, deleting those that end.
    void DoAll(TTask::ETaskContext context);
    // Deletes every task; during a walk, when the walk ends.
    void DestroyAll();

    bool IsRunning() const { return mRunning; }
    bool Contains(TTask* task) const;
    int Count() const;

private:
    // Shared with the DoAll frame in progress, so the list may be deleted by one of its tasks.
    struct TWalk {
        bool listDeleted = false;
        bool deleteCurrent = false;
    };

    using TList = std::list<TTask*>;
    static bool In(TList const& list, TTask* task);
    static void Remove(TList& list, TTask* task);
    void FinishWalk();
    void DeleteOwnedExcept(TTask* keep);

    bool mRunning = false;
    TList mTasks;
    TList mOrphans;
    TList mDoomed;
    TWalk* mWalk = nullptr;
    TTask* mCurrent = nullptr;
};
