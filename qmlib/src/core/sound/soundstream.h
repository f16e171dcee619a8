// TSoundStream: one playback in progress. It owns a spooler reading the playing sound's data
// and the output side (TSoundStreamData), carries the playback's group, loop flag and its two
// pause flags (the user's and the system's: it sounds only while both are clear), reports to
// a notify target when it is done with a sound, and may hold a queued next spooler to which it
// switches without a gap. Every operation takes the sound lock.
#pragma once

#include <memory>

class TSoundInstance;
class TSoundManager;
class TSoundStream;
class TSoundStreamData;
class TStreamSpooler;

// Told when a stream has finished with the data it was playing. TSoundData implements it.
class TStreamNotify {
public:
    virtual ~TStreamNotify() = default;
    virtual void StreamFinished(TSoundStream* stream) = 0;
};

class TSoundStream : public std::enable_shared_from_this<TSoundStream> {
public:
    // The stream owns the spooler; the notify target is held weakly.
    TSoundStream(TSoundManager* manager, TStreamSpooler* spooler, bool loop, int group,
                 std::shared_ptr<TStreamNotify> const& notify);
    virtual ~TSoundStream();
    TSoundStream(TSoundStream const&) = delete;
    TSoundStream& operator=(TSoundStream const&) = delete;

    // Prepares the output and registers the stream with the manager; false when the manager
    // is not initialised or the output could not be prepared.
    bool Init(int rate, int channels);
    // Sets the group's gain and starts from the start of the data.
    void Play();
    void Pause(bool pause);
    void SystemPause(bool pause);
    // Clamped to 0..1; not a number gives 0.
    void SetVolume(float volume);
    // One service step of the sound thread; false once nothing is queued any more.
    bool Stream();
    // Both buffers played and no data left.
    bool StreamComplete();
    // Queues the data that follows without a gap, replacing what was queued before.
    bool SetNextStreamInfo(std::shared_ptr<TStreamNotify> const& notify, TStreamSpooler* spooler);
    void AdvanceStream();
    // Silences the stream and takes it from the manager: at once, or (delayed) at the next
    // main-thread pass.
    void Kill(bool delayed);

    int GetGroup() const { return mGroup; }
    bool IsLooping() const { return mLoop; }
    bool IsPaused() const { return mPaused; }
    bool IsSystemPaused() const { return mSystemPaused; }
    TSoundStreamData* GetData() const { return mData; }
    TStreamSpooler* GetSpooler() const { return mSpooler; }
    TStreamSpooler* GetNextSpooler() const { return mNextSpooler; }

    std::weak_ptr<TStreamNotify> mNotify;
    std::weak_ptr<TStreamNotify> mNextNotify;
    // The data left behind by a switch to the queued data; reported by the main-thread pass.
    std::weak_ptr<TStreamNotify> mFinishedNotify;
    std::weak_ptr<TSoundInstance> mInstance;

private:
    void ReportFinished(std::weak_ptr<TStreamNotify>& notify);

    TSoundManager* mManager;
    TStreamSpooler* mSpooler;
    TStreamSpooler* mNextSpooler = nullptr;
    TSoundStreamData* mData = nullptr;
    int mGroup;
    bool mLoop;
    bool mPaused = false;
    bool mSystemPaused = false;
};
