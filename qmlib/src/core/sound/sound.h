// TSound: a named sound asset: one sound file opened through a data source, shared by everyone
// who asks for the same name, in-memory choice and sound group. Playing it makes a
// TSoundInstance, the handle of that playback. TSoundData is the sound's state that its
// streams report to when they are done with it; it lives exactly as long as its TSound.
#pragma once

#include <memory>
#include <vector>
#include <set>

#include "graphics/asset.h"
#include "sound/soundinstance.h"
#include "sound/soundstream.h"
#include "foundation/str.h"

class TSoundData;
class TSoundDataSource;

class TSound : public TAsset {
public:
    TSound() = default;
    static int ClassId();
    char const* GetTypeName() const override { return "TSound"; }
    bool IsKindOf(int id) const override { return id == ClassId() || TAsset::IsKindOf(id); }
    // Stops every playback without calling its completion action.
    ~TSound() override;

    // The sound for a file. A "group=<n>" after a "?" in the name overrides the group; the "?"
    // part is cut from the name. Empty for an empty name. A sound whose file could not be
    // opened is still returned (and kept under its key), without data.
    static std::shared_ptr<TSound> Get(str name, bool inMemory, int group);
    static std::shared_ptr<TSound> InternalGet(str key);
    static std::shared_ptr<TSound> InternalNew(str key);
    // "%s;%d;%d": the name, 1 or 0 for the in-memory choice, the group.
    static str MakeKey(str const& name, bool inMemory, int group);

    // Starts a new playback; empty when it cannot start. When the output could not be
    // prepared the instance is returned without a stream.
    std::shared_ptr<TSoundInstance> Play(bool loop);
    // Stops every playback; true when there was one.
    bool Kill();
    bool KillInstance(std::shared_ptr<TSoundInstance> instance);
    // Seconds; 0 without data.
    float GetSoundLength();
    str GetName();
    int GetGroup();
    std::shared_ptr<TSound> GetRef();
    // Attaches a completion action and optionally a next sound that continues the playback
    // on the same stream without a gap. Without both, detaches.
    void SetCompleteAction(std::shared_ptr<TSoundInstance> instance, TSoundCallBack* callBack,
                           std::shared_ptr<TSound> next);

    std::shared_ptr<TSoundData> mData;

private:
    void AttachToEndedPlayback(TSoundCallBack* callBack);
    void ReportEndsAwaitingThePass(std::vector<std::shared_ptr<TSoundInstance>> const& instances);
};

class TSoundData : public TStreamNotify {
public:
    // Reports the end of a playback of this sound to its instance's callback.
    void StreamFinished(TSoundStream* stream) override;

    std::set<std::shared_ptr<TSoundInstance>> mInstances;
    int mGroup = 0;
    std::shared_ptr<TSoundDataSource> mSource;
    str mName;
    TSound* mSound = nullptr;
};
