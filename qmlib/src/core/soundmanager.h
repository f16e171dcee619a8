// TSoundManager: the engine's sound manager as the platform sees it. It owns the sound thread,
// the master and group volumes and the completion actions of finished sounds, which it runs on
// the main thread from the event poll. Playback streams are attached by the sound subsystem.
#pragma once

#include <memory>

#include "mutex.h"

class TClock;

// Guards the sound manager, its streams and every audio call. Recursive.
extern TMutex SoundManagerMutex;

// Holds SoundManagerMutex for its scope.
class TSoundManagerLock {
public:
    TSoundManagerLock() { SoundManagerMutex.Lock(); }
    ~TSoundManagerLock() { SoundManagerMutex.Unlock(); }
    TSoundManagerLock(TSoundManagerLock const&) = delete;
    TSoundManagerLock& operator=(TSoundManagerLock const&) = delete;
};

// The action a sound runs when it has finished; called on the main thread only.
class TSoundCallBack {
public:
    virtual ~TSoundCallBack() = default;
    virtual void OnComplete() = 0;
};

class TSoundManager {
public:
    TSoundManager();
    virtual ~TSoundManager();
    TSoundManager(TSoundManager const&) = delete;
    TSoundManager& operator=(TSoundManager const&) = delete;

    // Starts the sound thread the first time; always true.
    bool Init();
    bool IsInitialised() const;
    bool IsShuttingDown() const;

    // The master volume times the group's own volume (the master alone for a group without
    // one), 0 to 1.
    float GetVolume(int group);
    void SetVolume(float volume);
    void SetGroupVolume(int group, float volume);

    // Runs, on the calling thread, the completion action of every finished sound whose action
    // still exists.
    void HandleNotifications();
    // Called by a stream when its sound has finished; any thread.
    void QueueCompletion(std::weak_ptr<TSoundCallBack> callback);

    // Pauses every stream when the application goes to the background, resumes them when it
    // comes back. Nothing happens when the state does not change.
    void AppActivate(bool active);
    bool IsAppActive() const;
    // The manager's clock, started by Init.
    TClock* GetClock();

private:
    struct TSoundManagerData;
    std::unique_ptr<TSoundManagerData> mData;
};
