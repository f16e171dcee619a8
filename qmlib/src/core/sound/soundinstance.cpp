// Completion actions attached to playbacks.
#include "sound/soundinstance.h"

#include <vector>

#include "sound/sound.h"
#include "sound/soundmutex.h"

void TSoundInstance::SetCompleteAction(TSoundCallBack* callBack,
                                       std::shared_ptr<TSound> const& next) {
    SoundManagerMutex lock;
    std::shared_ptr<TSound> sound = mSound.lock();
    if (sound) sound->SetCompleteAction(shared_from_this(), callBack, next);
}

std::shared_ptr<TSound> TSoundInstance::GetSound() {
    SoundManagerMutex lock;
    return mSound.lock();
}

TSoundCallBack::TSoundCallBack() : mInstances(new TInstanceSet) {}

// An instance whose sound is gone cannot be detached through it, so the pointer is also
// cleared here: nothing may call a callback that no longer exists.
TSoundCallBack::~TSoundCallBack() {
    SoundManagerMutex lock;
    std::vector<std::weak_ptr<TSoundInstance>> attached(mInstances->begin(), mInstances->end());
    for (std::weak_ptr<TSoundInstance> const& weak : attached) {
        std::shared_ptr<TSoundInstance> instance = weak.lock();
        if (!instance) continue;
        instance->SetCompleteAction(nullptr, nullptr);
        if (instance->mCallBack == this) {
            instance->mCallBack = nullptr;
            instance->mNextSound.reset();
        }
    }
    delete mInstances;
}
