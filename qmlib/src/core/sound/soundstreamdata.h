// TSoundStreamData: the output side of one playback: one audio source and two buffers filled
// alternately from the stream's spooler, 65,536 bytes at a time, and queued on the source.
// Every call that reaches the audio library runs with the sound lock held.
// Implemented in qmlib/src/linux/openalstream.cpp.
#pragma once

#include "foundation/str.h"

class TStreamSpooler;

class TSoundStreamData {
public:
    static constexpr unsigned kNone = 0xFFFFFFFFu;
    static constexpr int kBufferBytes = 65536;

    TSoundStreamData() = default;
    ~TSoundStreamData();
    TSoundStreamData(TSoundStreamData const&) = delete;
    TSoundStreamData& operator=(TSoundStreamData const&) = delete;

    // Makes the buffers and the source; false when either could not be made.
    bool Init(TStreamSpooler* spooler, bool loop);
    // Starts from the beginning of the spooler's data.
    void Play();
    // One refill step; false once nothing is queued any more.
    bool Stream();
    void Pause();
    void Resume();
    // The source's gain, already clamped to 0..1 by the caller.
    void SetVolume(float gain);
    // Goes on with another spooler; the buffers still queued keep playing.
    void SetStreamSpooler(TStreamSpooler* spooler);
    void Destroy();

    bool IsComplete() const { return mComplete; }
    bool IsSpoolerDone() const { return mSpoolerDone; }
    bool IsPaused() const { return mPaused; }
    bool IsPlaying() const { return mPlaying; }
    bool HasSource() const { return mSource != kNone; }
    // What the audio library holds for the source, for diagnostics and tests.
    float GetGain() const;
    int GetQueuedBuffers() const;
    // The format of the last buffer queued: channels and rate.
    int GetLastChannels() const { return mLastChannels; }
    int GetLastRate() const { return mLastRate; }

    // "An OpenAL error was raised : 0x%08x\n" for an error code.
    static str FormatError(int code);
    // Prints the message when the audio library has an error pending; true when it had one.
    static bool CheckError();

private:
    unsigned GetAudioSource();
    void StreamHelper();
    int SourceState() const;
    void UnqueueProcessed();
    bool FillBuffer(int index);
    void RestartIfRanDry();

    bool mLoop = false;
    bool mPlaying = false;
    bool mComplete = false;
    bool mSpoolerDone = false;
    bool mPaused = false;
    TStreamSpooler* mSpooler = nullptr;
    int mBufferFree[2] = {1, 1};
    unsigned mBuffers[2] = {kNone, kNone};
    unsigned mSource = kNone;
    int mBufferChannels[2] = {0, 0};  // the format each queued buffer was filled with
    int mBufferRate[2] = {0, 0};
    int mLastChannels = 0;
    int mLastRate = 0;
};
