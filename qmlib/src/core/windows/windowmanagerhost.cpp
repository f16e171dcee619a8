// TWindowManagerHost: the instance in use. The default asks the platform object; before there
// is one (or after it is gone) the game counts as in front with its display ready, there is no
// platform task list, and an exit request is only logged.
#include "windows/windowmanagerhost.h"

#include "foundation/debug.h"
#include "foundation/platformbase.h"
#include "foundation/tasklist.h"

namespace {

class TPlatformHost : public TWindowManagerHost {
public:
    bool IsForeground() override {
        TPlatformBase* platform = TPlatformBase::GetInstance();
        return platform ? platform->IsForeground() : true;
    }
    bool GetDisplayReady() override {
        TPlatformBase* platform = TPlatformBase::GetInstance();
        return platform ? platform->GetDisplayReady() : true;
    }
    void RunPlatformTasks(TTask::ETaskContext context) override {
        TPlatformBase* platform = TPlatformBase::GetInstance();
        if (platform && platform->GetTaskList()) platform->GetTaskList()->DoAll(context);
    }
    void AdoptPlatformTask(TTask* task) override {
        if (TPlatformBase* platform = TPlatformBase::GetInstance()) {
            platform->AdoptTask(task);
        } else {
            WriteDbg("No platform task list to run a window script task");
        }
    }
    void Exit(int code) override {
        if (TPlatformBase* platform = TPlatformBase::GetInstance()) {
            platform->Exit(code);
        } else {
            WriteDbg("Exit(%d) requested without a platform", code);
        }
    }
};

TWindowManagerHost* sHost = nullptr;

}  // namespace

TWindowManagerHost* TWindowManagerHost::Get() {
    static TPlatformHost sDefault;
    return sHost ? sHost : &sDefault;
}

void TWindowManagerHost::Set(TWindowManagerHost* host) { sHost = host; }
