// Sound assets: look-up by name, playback, kills and completion actions.
#include "sound/sound.h"

#include <cstdlib>
#include <vector>

#include "graphics/assetmanager.h"
#include "foundation/debug.h"
#include "sound/sounddatasource.h"
#include "sound/soundmanager.h"
#include "sound/soundmutex.h"
#include "sound/streamspooler.h"

// Keeps sounds as shared assets under a key of name, memory choice and group, and runs their
// playbacks. Play ties a spooler, a stream and an instance together; the stream reports its end to
// the sound's TSoundData, which calls the instance's callback. Instances point to their stream by
// raw pointer, while the stream refers back to its instance weakly, so the set in TSoundData is
// what keeps a playing instance alive. Playing, killing and completion hold SoundManagerMutex,
// which nested calls take again on the same thread.
QM_ASSET_CLASS_ID(TSound)

namespace {

char const kGroupQuery[] = "group=";

}  // namespace

str TSound::MakeKey(str const& name, bool inMemory, int group) {
    return str::getFormatted("%s;%d;%d", name.c_str(), inMemory ? 1 : 0, group);
}

std::shared_ptr<TSound> TSound::Get(str name, bool inMemory, int group) {
    if (name.empty()) return nullptr;
    unsigned query = name.find('?');
    if (query != str::npos) {
        unsigned found = name.find(str(kGroupQuery), 0, query);
        // sizeof counts the terminating NUL, so subtracting 1 lands just after the "=".
        // "boom?group=3" gives the name "boom" and group 3, and with inMemory set the key
        // "boom;1;3".
        if (found != str::npos) group = atoi(name.c_str() + found + sizeof kGroupQuery - 1);
        name = name.substr(0, static_cast<int>(query));
    }
    str key = MakeKey(name, inMemory, group);
    if (std::shared_ptr<TSound> sound = InternalGet(key)) return sound;
    std::shared_ptr<TSound> sound = InternalNew(key);
    sound->mData->mName = name;
    sound->mData->mGroup = group;
    sound->mData->mSource = TSoundDataSourceFactory::Create(name, !inMemory);
    if (!sound->mData->mSource)
        WriteDbg("TSound::Get: No valid sound file found: %s", name.c_str());
    return sound;
}

std::shared_ptr<TSound> TSound::InternalGet(str key) {
    TAssetManager* assets = TAssetManager::GetInstance();
    return assets ? AssetCast<TSound>(assets->GetAsset(key)) : nullptr;
}

std::shared_ptr<TSound> TSound::InternalNew(str key) {
    auto sound = std::make_shared<TSound>();
    sound->mData = std::make_shared<TSoundData>();
    sound->mData->mSound = sound.get();
    if (TAssetManager* assets = TAssetManager::GetInstance()) assets->AddAsset(key, sound);
    return sound;
}

TSound::~TSound() {
    SoundManagerMutex lock;
    if (mData) {
        std::vector<std::shared_ptr<TSoundInstance>> instances(mData->mInstances.begin(),
                                                               mData->mInstances.end());
        // The order matters: waiting ends are reported while callbacks are still attached, then
        // the callbacks are removed so that Kill runs none, and mSound is cleared so that no late
        // report reaches a dying sound.
        ReportEndsAwaitingThePass(instances);
        for (std::shared_ptr<TSoundInstance> const& instance : instances)
            instance->mCallBack = nullptr;
        mData->mSound = nullptr;
    }
    Kill();
    // Released only after Kill, which needs mData to find the instances and to recognise its own
    // streams.
    mData.reset();
}

// A playback that has ended (or was stopped with the delayed stop) waits for the next main-thread
// pass to report it. That report would find this sound gone, so it is made now: the callback of
// a finished playback always runs, whoever held the sound last.
void TSound::ReportEndsAwaitingThePass(std::vector<std::shared_ptr<TSoundInstance>> const& instances) {
    TSoundManager* manager = TSoundManager::GetInstance();
    if (!manager) return;
    // A copy, so callbacks run from the loop cannot disturb the iteration if the manager's list
    // changes.
    std::vector<std::shared_ptr<TSoundStream>> waiting = manager->GetDelayedStops();
    for (std::shared_ptr<TSoundInstance> const& instance : instances) {
        TSoundStream* stream = instance->mStream;
        for (std::shared_ptr<TSoundStream> const& ended : waiting) {
            // The address test must come first: the instance's raw stream pointer is followed only
            // once a held stream is known to have the same address. Streams that now report to
            // another sound's data are passed over.
            if (ended.get() != stream || stream->mNotify.lock() != mData) continue;
            mData->StreamFinished(stream);
            // Reported: the callback no longer needs to detach itself from it.
            if (TSoundCallBack* callBack = instance->mCallBack) callBack->mInstances->erase(instance);
        }
    }
}

std::shared_ptr<TSoundInstance> TSound::Play(bool loop) {
    if (!mData) {
        WriteDbg("Play of uninitialized sound");
        return nullptr;
    }
    if (!mData->mSource) return nullptr;
    TSoundManager* manager = TSoundManager::GetInstance();
    if (!manager) {
        WriteDbg("No Sound Manager");
        return nullptr;
    }
    // Held throughout, so that the sound thread cannot see the stream before its instance.
    SoundManagerMutex lock;
    auto* spooler = new TStreamSpooler(mData->mSource);
    auto stream = std::make_shared<TSoundStream>(manager, spooler, loop, mData->mGroup, mData);
    auto instance = std::make_shared<TSoundInstance>(stream.get());
    instance->mSound = GetRef();
    // Keeps the playback's instance alive even if the caller drops the returned handle, until it
    // is killed or its end is reported.
    mData->mInstances.insert(instance);
    if (stream->Init(mData->mSource->GetBitRate(), mData->mSource->GetChannels())) stream->Play();
    stream->mInstance = instance;
    return instance;
}

bool TSound::Kill() {
    if (!mData) return false;
    SoundManagerMutex lock;
    // A snapshot: a completion action run by a kill may start or stop playbacks of this sound.
    std::vector<std::shared_ptr<TSoundInstance>> instances(mData->mInstances.begin(),
                                                           mData->mInstances.end());
    bool handled = false;
    for (std::shared_ptr<TSoundInstance> const& instance : instances)
        if (KillInstance(instance)) handled = true;
    return handled;
}

// Taken by value, so the instance outlives its removal from the set.
bool TSound::KillInstance(std::shared_ptr<TSoundInstance> instance) {
    if (!instance) return false;
    SoundManagerMutex lock;
    if (mData) mData->mInstances.erase(instance);
    TSoundStream* stream = instance->mStream;
    // A stream that now reports to other data, such as that of a next sound, is left running; the
    // result is true all the same.
    if (stream && mData && stream->mNotify.lock() == mData) stream->Kill(false);
    return true;
}

float TSound::GetSoundLength() {
    if (!mData || !mData->mSource) return 0.0f;
    return static_cast<float>(mData->mSource->GetSeconds());
}

str TSound::GetName() { return mData ? mData->mName : str(); }

int TSound::GetGroup() { return mData ? mData->mGroup : 0; }

std::shared_ptr<TSound> TSound::GetRef() {
    // Gives an empty pointer, not an exception, when no shared_ptr owns the sound or when it is
    // already being destroyed.
    return std::static_pointer_cast<TSound>(weak_from_this().lock());
}

void TSound::SetCompleteAction(std::shared_ptr<TSoundInstance> instance, TSoundCallBack* callBack,
                               std::shared_ptr<TSound> next) {
    SoundManagerMutex lock;
    if (!instance) return;
    TSoundStream* stream = instance->mStream;
    // The next sound may come with or without a callback. If the stream has gone or the next sound
    // has no state, nothing is changed.
    if (next) {
        if (!stream || !next->mData) return;
        stream->SetNextStreamInfo(next->mData, new TStreamSpooler(next->mData->mSource));
        instance->mNextSound = next;
        if (callBack) callBack->mInstances->insert(instance);
        instance->mCallBack = callBack;
        return;
    }
    if (!callBack) {
        instance->mCallBack = nullptr;
        instance->mNextSound.reset();
        return;
    }
    // No stream is left to report an end, so the callback is served through a substitute.
    if (!stream) {
        AttachToEndedPlayback(callBack);
        return;
    }
    callBack->mInstances->insert(instance);
    instance->mSound = GetRef();
    instance->mCallBack = callBack;
    instance->mNextSound.reset();
}

// The playback has already ended (or never started): a substitute playback over the same data,
// stopped at once, reports its end, and so calls the callback, at the next main-thread pass.
void TSound::AttachToEndedPlayback(TSoundCallBack* callBack) {
    TSoundManager* manager = TSoundManager::GetInstance();
    if (!manager || !mData) return;
    auto* spooler = new TStreamSpooler(mData->mSource);
    auto stream = std::make_shared<TSoundStream>(manager, spooler, false, mData->mGroup, mData);
    // The callback will receive this substitute as its instance, not the one the caller passed to
    // SetCompleteAction.
    auto substitute = std::make_shared<TSoundInstance>(stream.get());
    substitute->mSound = GetRef();
    substitute->mCallBack = callBack;
    callBack->mInstances->insert(substitute);
    mData->mInstances.insert(substitute);  // held until its end is reported
    stream->mInstance = substitute;
    manager->AdoptDelayedStop(stream);
}

void TSoundData::StreamFinished(TSoundStream* stream) {
    SoundManagerMutex lock;
    stream->mFinishedNotify.reset();
    // Holds the sound through the callback, which may drop the last outside reference. It is empty
    // when the report comes from the destructor.
    std::shared_ptr<TSound> keep = mSound ? mSound->GetRef() : nullptr;
    std::shared_ptr<TSoundInstance> instance = stream->mInstance.lock();
    if (!instance) return;
    std::shared_ptr<TSound> next = instance->mNextSound.lock();
    instance->mNextSound.reset();
    if (TSoundCallBack* callBack = instance->mCallBack) {
        // True when the instance's sound is not this one, which includes a sound in its
        // destructor, whose weak references have already expired. The callback's set is then left
        // alone here, and ReportEndsAwaitingThePass does the removal itself.
        bool goneOver = instance->mSound.lock().get() != mSound;
        if (!goneOver) callBack->mInstances->erase(instance);
        TSoundManager* manager = TSoundManager::GetInstance();
        // During shutdown the callback is skipped, but the bookkeeping around it still runs.
        if (manager && !manager->IsShuttingDown()) callBack->OnComplete(instance, next);
    }
    // With a next sound the playback goes on with the same instance, so it stays in the set.
    if (!next) mInstances.erase(instance);
}
