// The sound manager's thread, volumes, activation state and completion actions.
#include "soundmanager.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "clock.h"

std::recursive_mutex SoundManagerMutex;

namespace {

// The sound thread: services every playing stream, then sleeps 200 microseconds, until stopped.
class SoundThread {
public:
    SoundThread() : mThread([this] { Run(); }) {}
    ~SoundThread() {
        mStop = true;
        mThread.join();
    }

private:
    void Run() {
        while (!mStop) {
            // Streams refill, loop, chain and finish here once the sound subsystem attaches them.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    std::atomic<bool> mStop{false};
    std::thread mThread;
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
    std::lock_guard<std::recursive_mutex> lock(SoundManagerMutex);
    mData->shuttingDown = true;
}

bool TSoundManager::Init() {
    std::lock_guard<std::recursive_mutex> lock(SoundManagerMutex);
    if (mData->initialised) return true;
    mData->thread = std::make_unique<SoundThread>();
    mData->clock.Reset();
    mData->clock.Start();
    mData->initialised = true;
    return true;
}

bool TSoundManager::IsInitialised() const { return mData->initialised; }
bool TSoundManager::IsShuttingDown() const { return mData->shuttingDown; }

float TSoundManager::GetVolume(int group) {
    std::lock_guard<std::recursive_mutex> lock(SoundManagerMutex);
    auto it = mData->groupVolumes.find(group);
    return it == mData->groupVolumes.end() ? mData->masterVolume : mData->masterVolume * it->second;
}

void TSoundManager::SetVolume(float volume) {
    std::lock_guard<std::recursive_mutex> lock(SoundManagerMutex);
    mData->masterVolume = volume;
    // Playing streams take the new volume here once the sound subsystem attaches them.
}

void TSoundManager::SetGroupVolume(int group, float volume) {
    std::lock_guard<std::recursive_mutex> lock(SoundManagerMutex);
    mData->groupVolumes[group] = volume;
}

void TSoundManager::QueueCompletion(std::weak_ptr<TSoundCallBack> callback) {
    std::lock_guard<std::recursive_mutex> lock(SoundManagerMutex);
    mData->completions.push_back(std::move(callback));
}

void TSoundManager::HandleNotifications() {
    std::lock_guard<std::recursive_mutex> lock(SoundManagerMutex);
    // A completion action may finish another sound; those wait for the next pass.
    std::vector<std::weak_ptr<TSoundCallBack>> due;
    due.swap(mData->completions);
    for (std::weak_ptr<TSoundCallBack> const& weak : due)
        if (std::shared_ptr<TSoundCallBack> callback = weak.lock()) callback->OnComplete();
}

void TSoundManager::AppActivate(bool active) {
    std::lock_guard<std::recursive_mutex> lock(SoundManagerMutex);
    if (mData->active == active) return;
    mData->active = active;
    // Streams pause and resume here once the sound subsystem attaches them.
}

bool TSoundManager::IsAppActive() const { return mData->active; }

TClock* TSoundManager::GetClock() { return &mData->clock; }
