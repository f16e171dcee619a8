// TWindowManagerHost: what the window manager asks of the platform: whether the game is in
// front, whether the display can be drawn on, the platform task list, and ending the program.
// The default one asks the platform (TPlatformBase); tests put their own in its place.
#pragma once

#include "foundation/task.h"

class TWindowManagerHost {
public:
    virtual ~TWindowManagerHost() = default;

    virtual bool IsForeground() = 0;
    virtual bool GetDisplayReady() = 0;
    virtual void RunPlatformTasks(TTask::ETaskContext context) = 0;
    // The platform task list takes the task over.
    virtual void AdoptPlatformTask(TTask* task) = 0;
    virtual void Exit(int code) = 0;

    // The one in use: the one set, else the default.
    static TWindowManagerHost* Get();
    // Null restores the default. The caller keeps ownership.
    static void Set(TWindowManagerHost* host);
};
