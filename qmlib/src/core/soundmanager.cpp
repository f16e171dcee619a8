// The sound manager's thread, volumes, activation state and completion actions.
#include "soundmanager.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "clock.h"
#include "thread.h"

TMutex SoundManagerMutex;

namespace {

// The sound thread: services every playing stream, then sleeps 200 microseconds, until stopped.
class SoundThread : public TThread {
public:
    ~SoundThread() override { StopTask(); }

protected:
    void Task(std::atomic<bool>* stop) override {
        while (!*stop) {
            // Streams refill, loop, chain and finish here once the sound subsystem attaches them.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
};

}  // namespace

struct TSoundManager::TSoundManagerData {
    std::unique_ptr<SoundThread> thread;
    TClock clock;
    bool initialised = false;
    bool shuttingDown = false;
    bool active = true;
    float masterVolume = 1.0f;
    std::map<int, float> groupVolumes;
    std::vector<std::weak_ptr<TSoundCallBack>> completions;
};

TSoundManager::TSoundManager() : mData(std::make_unique<TSoundManagerData>()) {}

TSoundManager::~TSoundManager() {
    mData->thread.reset();
    TSoundManagerLock lock;
    mData->shuttingDown = true;
}

bool TSoundManager::Init() {
    TSoundManagerLock lock;
    if (mData->initialised) return true;
    mData->thread = std::make_unique<SoundThread>();
    mData->thread->StartTask();
    mData->clock.Reset();
    mData->clock.Start();
    mData->initialised = true;
    return true;
}

bool TSoundManager::IsInitialised() const { return mData->initialised; }
bool TSoundManager::IsShuttingDown() const { return mData->shuttingDown; }

float TSoundManager::GetVolume(int group) {
    TSoundManagerLock lock;
    auto it = mData->groupVolumes.find(group);
    return it == mData->groupVolumes.end() ? mData->masterVolume : mData->masterVolume * it->second;
}

void TSoundManager::SetVolume(float volume) {
    TSoundManagerLock lock;
    mData->masterVolume = volume;
    // Playing streams take the new volume here once the sound subsystem attaches them.
}

void TSoundManager::SetGroupVolume(int group, float volume) {
    TSoundManagerLock lock;
    mData->groupVolumes[group] = volume;
}

void TSoundManager::QueueCompletion(std::weak_ptr<TSoundCallBack> callback) {
    TSoundManagerLock lock;
    mData->completions.push_back(std::move(callback));
}

void TSoundManager::HandleNotifications() {
    TSoundManagerLock lock;
    // A completion action may finish another sound; those wait for the next pass.
    std::vector<std::weak_ptr<TSoundCallBack>> due;
    due.swap(mData->completions);
    for (std::weak_ptr<TSoundCallBack> const& weak : due)
        if (std::shared_ptr<TSoundCallBack> callback = weak.lock()) callback->OnComplete();
}

void TSoundManager::AppActivate(bool active) {
    TSoundManagerLock lock;
    if (mData->active == active) return;
    mData->active = active;
    // Streams pause and resume here once the sound subsystem attaches them.
}

bool TSoundManager::IsAppActive() const { return mData->active; }

TClock* TSoundManager::GetClock() { return &mData->clock; }
