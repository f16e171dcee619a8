// TSoundManager: the program's one sound manager, owned by the platform. It keeps the live
// streams, the master volume and one volume per sound group, the user pause and the system
// pause of the application's activation, kills by group, and runs the two notification
// passes: the sound thread's, which keeps every stream fed and detects ends, and the main
// thread's after every event poll, which releases finished and delay-stopped streams (their
// completion actions run there) and reports hand-overs of chained sounds.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "foundation/clock.h"
#include "sound/soundmutex.h"

class TSoundStream;
struct TSoundManagerData;

class TSoundManager {
public:
    TSoundManager();
    virtual ~TSoundManager();
    TSoundManager(TSoundManager const&) = delete;
    TSoundManager& operator=(TSoundManager const&) = delete;

    // The live manager (the platform's), or null before sound was started and after it ended.
    static TSoundManager* GetInstance() { return mInstance; }

    // Starts the sound thread the first time; always true.
    bool Init();
    bool IsInitialised() const { return mInitialized; }
    bool IsShuttingDown() const { return mShuttingDown; }
    bool IsAppActive() const { return mActive; }
    // Whether an audio device was opened; without one sound stays off.
    bool HasOutput() const;
    // Seconds of sound the output has mixed since it opened, -1 without output or where the
    // device cannot tell: a sound started now is heard from that point of the output on.
    double GetOutputTime() const;
    // The manager's clock, started by Init.
    TClock* GetClock() { return &mClock; }

    // The master volume times the group's own volume (the master alone for a group without
    // one); not clamped.
    float GetVolume(int group);
    // Stores the master volume unchanged and refreshes every stream's gain.
    void SetVolume(float volume);
    void SetTypeVolume(int group, float volume);
    void UpdateAllVolumes();
    void SetStreamVolume(std::shared_ptr<TSoundStream> const& stream);

    // User pause or resume of one group, or of every group with -1.
    void PauseAllSounds(bool pause, int group);
    // System pause of everything while the application is inactive.
    void AppActivate(bool active);
    // Stops every live stream of one group, or all with -1; delay-stopped ones are left alone.
    void KillAllSounds(int group);

    void RegisterStream(TSoundStream* stream);
    void StopStream(std::shared_ptr<TSoundStream> const& stream);
    // Keeps the stream alive until the next main-thread pass.
    void StopStreamDelayed(std::shared_ptr<TSoundStream> const& stream);
    // Adds a stream that was never registered to the delay-stopped streams.
    void AdoptDelayedStop(std::shared_ptr<TSoundStream> const& stream);

    // The main-thread pass, run after every event poll.
    void HandleNotifications();
    // The sound-thread pass.
    void InternalHandleNotifications();

    // Copies of the stream lists, for diagnostics and tests.
    std::vector<std::shared_ptr<TSoundStream>> GetStreams();
    std::vector<std::shared_ptr<TSoundStream>> GetDelayedStops();

private:
    static TSoundManager* mInstance;

    TSoundManagerData* mData;
    std::atomic<bool> mInitialized{false};
    bool mShuttingDown = false;
    bool mActive = true;
    TClock mClock;
};
