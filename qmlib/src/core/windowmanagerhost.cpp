// TWindowManagerHost: the instance in use. Until the platform object provides the default, the
// game counts as in front with its display ready, there is no platform task list, and an exit
// request is only logged.
#include "windowmanagerhost.h"

#include "debug.h"

namespace {

class TStandaloneHost : public TWindowManagerHost {
public:
    bool IsForeground() override { return true; }
    bool GetDisplayReady() override { return true; }
    void RunPlatformTasks(TTask::ETaskContext) override {}
    void AdoptPlatformTask(TTask*) override {}
    void Exit(int code) override { WriteDbg("Exit(%d) requested without a platform", code); }
};

TWindowManagerHost* sHost = nullptr;

}  // namespace

TWindowManagerHost* TWindowManagerHost::Get() {
    static TStandaloneHost sDefault;
    return sHost ? sHost : &sDefault;
}

void TWindowManagerHost::Set(TWindowManagerHost* host) { sHost = host; }
