// TSoundInstance: the handle of one playback of a sound, through which a caller attaches a
// completion action. TSoundCallBack: a completion action, told when a playback it is attached
// to ends (on the main thread, from the sound manager's notification pass or a kill).
#pragma once

#include <memory>
#include <set>

class TSound;
class TSoundCallBack;
class TSoundStream;

class TSoundInstance : public std::enable_shared_from_this<TSoundInstance> {
public:
    explicit TSoundInstance(TSoundStream* stream) : mStream(stream) {}
    virtual ~TSoundInstance() = default;
    TSoundInstance(TSoundInstance const&) = delete;
    TSoundInstance& operator=(TSoundInstance const&) = delete;

    // Attaches a callback (null detaches) and a next sound (empty for none) through the sound
    // being played; nothing when that sound is gone.
    void SetCompleteAction(TSoundCallBack* callBack, std::shared_ptr<TSound> const& next);
    // The sound being played, read under the sound lock (a chained playback changes it on the
    // sound thread).
    std::shared_ptr<TSound> GetSound();

    // The stream playing this instance; null once it is gone.
    TSoundStream* mStream;
    std::weak_ptr<TSound> mSound;
    std::weak_ptr<TSound> mNextSound;
    TSoundCallBack* mCallBack = nullptr;
};

class TSoundCallBack {
public:
    TSoundCallBack();
    // Detaches the callback from every instance it is still attached to.
    virtual ~TSoundCallBack();
    TSoundCallBack(TSoundCallBack const&) = delete;
    TSoundCallBack& operator=(TSoundCallBack const&) = delete;

    // A playback ended; next is the sound queued to follow it, or empty.
    virtual void OnComplete(std::shared_ptr<TSoundInstance> instance,
                            std::shared_ptr<TSound> next) = 0;

    using TInstanceSet =
        std::set<std::weak_ptr<TSoundInstance>, std::owner_less<std::weak_ptr<TSoundInstance>>>;
    TInstanceSet* mInstances;
};
