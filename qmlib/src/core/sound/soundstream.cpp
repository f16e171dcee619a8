// The stream's playback, pause states, chaining and end.
#include "sound/soundstream.h"

#include <cmath>

#include "sound/soundinstance.h"
#include "sound/soundmanager.h"
#include "sound/soundmutex.h"
#include "sound/soundstreamdata.h"
#include "sound/streamspooler.h"

namespace {

// Carries one playback from its first gain to its release, switching spoolers on the way. Init
// prepares the output and registers the stream, Play starts it, and the sound thread's calls to
// Stream keep it filled, going over to mNextSpooler when the current data is used up. The stream
// owns both spoolers and destroys each one when it is replaced, dropped or left over at the end.
// Notify targets are held weakly, so one that is already gone is skipped.
float ClampGain(float volume) {
    // Not-a-number needs its own test: it fails both comparisons and would otherwise be returned
    // as the gain.
    if (std::isnan(volume) || volume < 0.0f) return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

}  // namespace

TSoundStream::TSoundStream(TSoundManager* manager, TStreamSpooler* spooler, bool loop, int group,
                           std::shared_ptr<TStreamNotify> const& notify)
    : mNotify(notify), mManager(manager), mSpooler(spooler), mGroup(group), mLoop(loop) {
    SoundManagerMutex lock;
    mData = new TSoundStreamData;
}

TSoundStream::~TSoundStream() {
    SoundManagerMutex lock;
    if (mSpooler) mSpooler->Destroy();
    mSpooler = nullptr;
    if (mNextSpooler) mNextSpooler->Destroy();
    mNextSpooler = nullptr;
    // Reported in playing order: the data a switch left behind, then the current data, then
    // whatever is still queued.
    ReportFinished(mFinishedNotify);
    ReportFinished(mNotify);
    ReportFinished(mNextNotify);
    std::shared_ptr<TSoundInstance> instance = mInstance.lock();
    // Cleared only when it still points here, so an instance that has passed to another stream
    // keeps its link.
    if (instance && instance->mStream == this) instance->mStream = nullptr;
    delete mData;
}

void TSoundStream::ReportFinished(std::weak_ptr<TStreamNotify>& notify) {
    if (std::shared_ptr<TStreamNotify> target = notify.lock()) target->StreamFinished(this);
    notify.reset();
}

// Without an output device nothing is asked of the audio library, which would only answer each
// request with an error.
bool TSoundStream::Init(int rate, int channels) {
    SoundManagerMutex lock;
    if (!mManager || !mManager->IsInitialised() || !mManager->HasOutput()) return false;
    if (!mData->Init(mSpooler, mLoop)) return false;
    // Registered last, so the sound thread does not service a stream whose output could not be
    // prepared.
    mManager->RegisterStream(this);
    return true;
}

void TSoundStream::Play() {
    SoundManagerMutex lock;
    if (!mData->HasSource() || !mManager) return;
    mData->SetVolume(ClampGain(mManager->GetVolume(mGroup)));
    mData->Play();
    // A sound started while the application is inactive is held by the system flag, so that
    // AppActivate(true) resumes it through SystemPause(false).
    if (!mManager->IsAppActive() && !mSystemPaused) {
        mSystemPaused = true;
        mData->Pause();
    }
}

void TSoundStream::Pause(bool pause) {
    SoundManagerMutex lock;
    if (mPaused == pause) return;
    mPaused = pause;
    // Lifting one pause resumes the output only if the other flag is clear; a stream paused by
    // both stays silent until both are lifted.
    if (pause) mData->Pause();
    else if (!mSystemPaused) mData->Resume();
}

void TSoundStream::SystemPause(bool pause) {
    SoundManagerMutex lock;
    if (mSystemPaused == pause) return;
    mSystemPaused = pause;
    if (pause) mData->Pause();
    else if (!mPaused) mData->Resume();
}

void TSoundStream::SetVolume(float volume) {
    SoundManagerMutex lock;
    mData->SetVolume(ClampGain(volume));
}

bool TSoundStream::Stream() {
    SoundManagerMutex lock;
    bool queued = mData->Stream();
    if (mData->IsSpoolerDone() && mNextSpooler) {
        AdvanceStream();
        // Refilled again in the same step, so the new spooler's data is queued behind the buffers
        // still playing.
        queued = mData->Stream();
    }
    return queued;
}

bool TSoundStream::StreamComplete() {
    SoundManagerMutex lock;
    return mData->IsComplete();
}

bool TSoundStream::SetNextStreamInfo(std::shared_ptr<TStreamNotify> const& notify,
                                     TStreamSpooler* spooler) {
    SoundManagerMutex lock;
    mNextNotify = notify;
    if (mNextSpooler) mNextSpooler->Destroy();
    mNextSpooler = spooler;
    return true;
}

void TSoundStream::AdvanceStream() {
    SoundManagerMutex lock;
    if (mSpooler) mSpooler->Destroy();
    mSpooler = mNextSpooler;
    mData->SetStreamSpooler(mSpooler);
    mNextSpooler = nullptr;
    // Saved before mNotify is overwritten below. The report itself waits for HandleNotifications,
    // which runs on the main thread.
    mFinishedNotify = mNotify;
    if (std::shared_ptr<TSoundInstance> instance = mInstance.lock()) {
        instance->mSound = instance->mNextSound;
        instance->mNextSound.reset();
        instance->mStream = this;
    }
    mNotify = mNextNotify;
    mNextNotify.reset();
}

void TSoundStream::Kill(bool delayed) {
    SoundManagerMutex lock;
    mData->Pause();
    // The queued data goes together with its target, so the destructor does not report a sound
    // that was never reached.
    if (mNextSpooler) mNextSpooler->Destroy();
    mNextSpooler = nullptr;
    mNextNotify.reset();
    if (!mManager) return;
    // Held until the end of the call: taking the stream from the manager may release it.
    std::shared_ptr<TSoundStream> self = weak_from_this().lock();
    if (!self) return;
    if (delayed) mManager->StopStreamDelayed(self);
    else mManager->StopStream(self);
}
