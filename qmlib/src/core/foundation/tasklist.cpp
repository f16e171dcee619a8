// TTaskList: tasks taken out or destroyed while the list runs are only marked (orphans and
// doomed lists) and dealt with when the walk ends, so no task is deleted while it runs.
#include "foundation/tasklist.h"

#include <algorithm>

bool TTaskList::In(TList const& list, TTask* task) {
    return std::find(list.begin(), list.end(), task) != list.end();
}

void TTaskList::Remove(TList& list, TTask* task) { list.remove(task); }

bool TTaskList::Contains(TTask* task) const { return In(mTasks, task) && !In(mOrphans, task); }

int TTaskList::Count() const {
    return static_cast<int>(std::count_if(mTasks.begin(), mTasks.end(),
                                          [this](TTask* t) { return !In(mOrphans, t); }));
}

TTaskList::~TTaskList() {
    if (mRunning && mWalk) {
        // Deleted by one of its own tasks: the running task is left to the walk in progress,
        // which deletes it once it returns and then touches nothing of this list.
        mWalk->listDeleted = true;
        mWalk->deleteCurrent =
            mCurrent && ((In(mTasks, mCurrent) && !In(mOrphans, mCurrent)) || In(mDoomed, mCurrent));
        DeleteOwnedExcept(mCurrent);
        return;
    }
    DestroyAll();
}

void TTaskList::DeleteOwnedExcept(TTask* keep) {
    TList owned;
    for (TTask* task : mTasks)
        if (!In(mOrphans, task)) owned.push_back(task);
    for (TTask* task : mDoomed)
        if (!In(owned, task)) owned.push_back(task);
    mTasks.clear();
    mOrphans.clear();
    mDoomed.clear();
    for (TTask* task : owned)
        if (task != keep) delete task;
}

void TTaskList::AdoptTask(TTask* task) {
    if (!task) return;
    if (In(mOrphans, task) && !In(mDoomed, task)) {
        // Orphaned earlier in this walk and adopted again: it simply stays.
        Remove(mOrphans, task);
        return;
    }
    mTasks.push_back(task);
}

bool TTaskList::OrphanTask(TTask* task) {
    if (!In(mTasks, task)) return false;
    if (!mRunning) {
        Remove(mTasks, task);
        return true;
    }
    if (!In(mOrphans, task)) mOrphans.push_back(task);
    // The caller owns it again, so a pending DestroyAll must not delete it.
    Remove(mDoomed, task);
    return true;
}

void TTaskList::DoAll(TTask::ETaskContext context) {
    if (mRunning) return;  // a task running the list again: the walk in progress does the work
    TWalk walk;
    mWalk = &walk;
    mRunning = true;
    // Nodes leave mTasks during a walk only here, so the current node stays valid while its
    // task runs, and the next one is taken after it so that tasks adopted meanwhile are reached.
    for (auto it = mTasks.begin(); it != mTasks.end();) {
        auto current = it;
        TTask* task = *current;
        if (In(mOrphans, task) || !task->Ready(context)) {
            ++it;
            continue;
        }
        mCurrent = task;
        bool keep = task->DoTask();
        if (walk.listDeleted) {
            if (walk.deleteCurrent) delete task;
            return;
        }
        mCurrent = nullptr;
        ++it;
        // A task that orphaned itself belongs to its caller even when it ends.
        if (!keep && !In(mOrphans, task)) {
            mTasks.erase(current);
            Remove(mDoomed, task);
            delete task;
        }
    }
    FinishWalk();
}

void TTaskList::FinishWalk() {
    mRunning = false;
    mWalk = nullptr;
    for (TTask* task : mOrphans) Remove(mTasks, task);
    mOrphans.clear();
    TList doomed;
    doomed.swap(mDoomed);
    for (TTask* task : doomed) delete task;
}

void TTaskList::DestroyAll() {
    if (mRunning) {
        for (TTask* task : mTasks) {
            if (In(mOrphans, task)) continue;
            mOrphans.push_back(task);
            mDoomed.push_back(task);
        }
        return;
    }
    DeleteOwnedExcept(nullptr);
}
