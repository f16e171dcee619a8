// The sound manager's volumes, pauses, kills and notification passes.
#include "sound/soundmanager.h"

#include <algorithm>
#include <cmath>

#include "sound/soundmanagerdata.h"
#include "sound/soundstream.h"
#include "sound/soundstreamdata.h"
#include "sound/soundthread.h"

// Feeds, scales, pauses and kills the live streams, working on the lists and volumes in mData. A
// stream enters mStreams through RegisterStream; the sound thread's InternalHandleNotifications
// services it there and moves it to mDelayedStops once it has played out. HandleNotifications on
// the main thread empties that list, and the stream's destructor reports its end when the last
// reference goes. Volume changes reach the live streams through SetStreamVolume. The sound-thread
// pass does nothing until Init has finished.
TSoundManager* TSoundManager::mInstance = nullptr;

namespace {

using TStreamList = std::vector<std::shared_ptr<TSoundStream>>;

bool EraseFirst(TStreamList& list, std::shared_ptr<TSoundStream> const& stream) {
    auto found = std::find(list.begin(), list.end(), stream);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

// Releases the streams of a list; their ends may reach back into the manager meanwhile.
void Release(TStreamList& list) {
    // The list is swapped empty before any stream dies, so a destructor that reaches back and
    // changes the same list does not disturb the one being cleared.
    TStreamList released;
    released.swap(list);
    released.clear();
}

}  // namespace

TSoundManager::TSoundManager() : mData(new TSoundManagerData) { mInstance = this; }

TSoundManager::~TSoundManager() {
    // The thread goes first, since its pass walks mData->mStreams. mShuttingDown is then set
    // before the streams held by mData are released.
    delete mData->mThread;
    mData->mThread = nullptr;
    mShuttingDown = true;
    delete mData;
    mData = nullptr;
    if (mInstance == this) mInstance = nullptr;
}

bool TSoundManager::Init() {
    SoundManagerMutex lock;
    if (mInitialized) return true;
    mData->mThread = new SoundThread(this);
    mData->mThread->StartTask();
    mClock.Reset();
    mClock.Start();
    // Set last: the new thread may already be running, and its pass returns at once while this is
    // false, without touching the lock.
    mInitialized = true;
    return true;
}

bool TSoundManager::HasOutput() const { return mData->mHasOutput; }

double TSoundManager::GetOutputTime() const { return mData->OutputTime(); }

float TSoundManager::GetVolume(int group) {
    SoundManagerMutex lock;
    // Looked up with find because operator[] would insert a volume of 0 for an unknown group. A
    // master of 0.8 and a group volume of 0.5 give 0.4.
    auto found = mData->mTypeVolumes.find(group);
    if (found == mData->mTypeVolumes.end()) return mData->mMasterVolume;
    return mData->mMasterVolume * found->second;
}

void TSoundManager::SetVolume(float volume) {
    SoundManagerMutex lock;
    mData->mMasterVolume = volume;
    UpdateAllVolumes();
}

void TSoundManager::SetTypeVolume(int group, float volume) {
    SoundManagerMutex lock;
    mData->mTypeVolumes[group] = volume;
    UpdateAllVolumes();
}

void TSoundManager::UpdateAllVolumes() {
    SoundManagerMutex lock;
    for (size_t i = 0; i < mData->mStreams.size(); ++i) SetStreamVolume(mData->mStreams[i]);
}

// The stream is given two gain changes, the second one exact, so that the output always sees
// a change even when the exact gain equals the one it had.
void TSoundManager::SetStreamVolume(std::shared_ptr<TSoundStream> const& stream) {
    SoundManagerMutex lock;
    float volume = GetVolume(stream->GetGroup());
    // The first value steps towards the middle so that clamping cannot swallow the difference for
    // volumes from 0 to 1: 1.0 is sent as 0.95 and then 1.0, 0.2 as 0.25 and then 0.2.
    if (volume >= 0.5f || std::isnan(volume)) stream->SetVolume(volume - 0.05f);
    else stream->SetVolume(volume + 0.05f);
    float gain = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    stream->GetData()->SetVolume(gain);
}

void TSoundManager::PauseAllSounds(bool pause, int group) {
    SoundManagerMutex lock;
    for (size_t i = 0; i < mData->mStreams.size(); ++i) {
        std::shared_ptr<TSoundStream> stream = mData->mStreams[i];
        if (group == -1 || stream->GetGroup() == group) stream->Pause(pause);
    }
    if (!pause) UpdateAllVolumes();
}

void TSoundManager::AppActivate(bool active) {
    SoundManagerMutex lock;
    if (mActive == active) return;
    mActive = active;
    for (size_t i = 0; i < mData->mStreams.size(); ++i) {
        std::shared_ptr<TSoundStream> stream = mData->mStreams[i];
        stream->SystemPause(!active);
        if (active) UpdateAllVolumes();
    }
}

void TSoundManager::KillAllSounds(int group) {
    SoundManagerMutex lock;
    TStreamList& streams = mData->mStreams;
    // Walks from the end, so that removing the current stream leaves the lower indexes valid.
    size_t i = streams.size();
    while (i > 0) {
        --i;
        // A completion action run by a kill may have stopped further streams.
        if (i >= streams.size()) {
            // If five streams shrink to two while index 4 is handled, index 3 is out of range; i
            // becomes 2 and the next turn takes index 1.
            i = streams.size();
            continue;
        }
        std::shared_ptr<TSoundStream> stream = streams[i];
        if (group == -1 || stream->GetGroup() == group) stream->Kill(false);
    }
}

void TSoundManager::RegisterStream(TSoundStream* stream) {
    SoundManagerMutex lock;
    // The lock is empty for a stream that no shared_ptr owns, and such a stream is not registered.
    if (std::shared_ptr<TSoundStream> shared = stream->weak_from_this().lock())
        mData->mStreams.push_back(shared);
}

void TSoundManager::StopStream(std::shared_ptr<TSoundStream> const& stream) {
    SoundManagerMutex lock;
    EraseFirst(mData->mStreams, stream);
    EraseFirst(mData->mDelayedStops, stream);
}

void TSoundManager::StopStreamDelayed(std::shared_ptr<TSoundStream> const& stream) {
    SoundManagerMutex lock;
    // Only a stream still in mStreams is moved, so a second call does not list it twice.
    if (EraseFirst(mData->mStreams, stream)) mData->mDelayedStops.push_back(stream);
}

void TSoundManager::AdoptDelayedStop(std::shared_ptr<TSoundStream> const& stream) {
    SoundManagerMutex lock;
    mData->mDelayedStops.push_back(stream);
}

void TSoundManager::HandleNotifications() {
    SoundManagerMutex lock;
    Release(mData->mDelayedStops);
    for (size_t i = 0; i < mData->mStreams.size(); ++i) {
        // The local copy keeps the stream alive while StreamFinished runs, even if that call takes
        // it out of mStreams.
        std::shared_ptr<TSoundStream> stream = mData->mStreams[i];
        if (std::shared_ptr<TStreamNotify> finished = stream->mFinishedNotify.lock())
            finished->StreamFinished(stream.get());
        stream->mFinishedNotify.reset();
    }
}

// A stream that has played out is moved to the delay-stopped streams rather than reported
// here: the main-thread pass releases it, so its completion action runs on the main thread.
void TSoundManager::InternalHandleNotifications() {
    if (!mInitialized) return;
    SoundManagerMutex lock;
    size_t i = 0;
    while (i < mData->mStreams.size()) {
        std::shared_ptr<TSoundStream> stream = mData->mStreams[i];
        stream->Stream();
        if (!stream->StreamComplete() || stream->IsLooping()) {
            ++i;
            continue;
        }
        // The index stays put, because the next stream slides into the place this one leaves.
        StopStreamDelayed(stream);
    }
}

std::vector<std::shared_ptr<TSoundStream>> TSoundManager::GetStreams() {
    SoundManagerMutex lock;
    return mData->mStreams;
}

std::vector<std::shared_ptr<TSoundStream>> TSoundManager::GetDelayedStops() {
    SoundManagerMutex lock;
    return mData->mDelayedStops;
}
