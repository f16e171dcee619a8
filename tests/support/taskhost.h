// TTaskHost: a window-manager host for tests that is always in the foreground with its display
// ready, and keeps and runs the platform tasks the windows adopt.
#pragma once

#include "foundation/tasklist.h"
#include "windows/windowmanagerhost.h"

class TTaskHost : public TWindowManagerHost {
public:
    bool IsForeground() override { return true; }
    bool GetDisplayReady() override { return true; }
    void RunPlatformTasks(TTask::ETaskContext context) override { tasks.DoAll(context); }
    void AdoptPlatformTask(TTask* task) override { tasks.AdoptTask(task); }
    void Exit(int) override {}
    TTaskList tasks;
};
