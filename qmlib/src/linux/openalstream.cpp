// TSoundStreamData on OpenAL: one source at the listener, without distance attenuation, and
// two buffers refilled from the spooler and queued in turn.
#include <AL/al.h>

#include <cstdio>

#include "sound/sounddatasource.h"
#include "sound/soundstreamdata.h"
#include "sound/streamspooler.h"

namespace {

// The one transfer block of all streams; used only with the sound lock held.
unsigned char sOpenALBuffer[TSoundStreamData::kBufferBytes];

}  // namespace

str TSoundStreamData::FormatError(int code) {
    return str::getFormatted("An OpenAL error was raised : 0x%08x\n", static_cast<unsigned>(code));
}

bool TSoundStreamData::CheckError() {
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) return false;
    fputs(FormatError(error).c_str(), stderr);
    return true;
}

TSoundStreamData::~TSoundStreamData() { Destroy(); }

bool TSoundStreamData::Init(TStreamSpooler* spooler, bool loop) {
    mLoop = loop;
    mSpooler = spooler;
    ALuint buffers[2] = {kNone, kNone};
    alGenBuffers(2, buffers);
    if (CheckError()) {
        mBuffers[0] = mBuffers[1] = kNone;
        return false;
    }
    mBuffers[0] = buffers[0];
    mBuffers[1] = buffers[1];
    mSource = GetAudioSource();
    return mSource != kNone;
}

// A source that could not be made is reported as none, so that the stream is not registered
// and serviced for ever without ever playing.
unsigned TSoundStreamData::GetAudioSource() {
    ALuint source = kNone;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return kNone;
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSource3f(source, AL_VELOCITY, 0, 0, 0);
    alSource3f(source, AL_DIRECTION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    return source;
}

void TSoundStreamData::Play() {
    mComplete = false;
    mSpoolerDone = false;
    if (mSpooler) mSpooler->Reset();
    StreamHelper();
    alSourcePlay(mSource);
    mPlaying = true;
    mPaused = false;
}

bool TSoundStreamData::Stream() {
    if (!mPlaying || mPaused) return true;
    StreamHelper();
    return !mComplete;
}

// The state is read before the unqueue: a source found stopped then has played every buffer it
// held, so only what this pass queues can start it again. A source that stops later in the pass
// has just played out its last buffer, still queued, and starting it would play that again.
void TSoundStreamData::StreamHelper() {
    bool stopped = SourceState() == AL_STOPPED;
    UnqueueProcessed();
    for (int i = 0; i < 2; ++i)
        if (mBufferFree[i] && !FillBuffer(i)) break;
    mComplete = mBufferFree[0] && mBufferFree[1];
    if (stopped) RestartIfRanDry();
}

int TSoundStreamData::SourceState() const {
    ALint state = AL_INITIAL;
    if (mSource != kNone) alGetSourcei(mSource, AL_SOURCE_STATE, &state);
    return state;
}

void TSoundStreamData::UnqueueProcessed() {
    if (mSource == kNone) return;
    ALint processed = 0;
    alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = kNone;
        alSourceUnqueueBuffers(mSource, 1, &buffer);
        mBufferFree[buffer == mBuffers[0] ? 0 : 1] = 1;
    }
}

// False when the spooler had no more data, or when this buffer must wait. Format and rate
// are read anew for every buffer, because a chained spooler may bring others; a source only
// takes buffers of one format in its queue, so a buffer of a new format waits until the
// buffer of the old one has played (it would otherwise be refused and never come free).
bool TSoundStreamData::FillBuffer(int index) {
    TSoundDataSource* source = mSpooler ? mSpooler->GetSource().get() : nullptr;
    int other = 1 - index;
    if (source && !mBufferFree[other] &&
        (mBufferChannels[other] != source->GetChannels() ||
         mBufferRate[other] != source->GetBitRate()))
        return false;
    unsigned written = 0;
    if (source) mSpooler->StreamToBuffer(kBufferBytes, sOpenALBuffer, &written, mLoop);
    if (written == 0) {
        mSpoolerDone = true;
        return false;
    }
    mLastChannels = source->GetChannels();
    mLastRate = source->GetBitRate();
    ALenum format = mLastChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    ALuint buffer = mBuffers[index];
    alBufferData(buffer, format, sOpenALBuffer, static_cast<ALsizei>(written), mLastRate);
    alSourceQueueBuffers(mSource, 1, &buffer);
    CheckError();
    mBufferFree[index] = 0;
    mBufferChannels[index] = mLastChannels;
    mBufferRate[index] = mLastRate;
    return true;
}

// A source that played out every queued buffer before the refill came stops for good; one
// that has buffers again is started again, or it would never finish.
void TSoundStreamData::RestartIfRanDry() {
    if (!mPlaying || mPaused || mSource == kNone || mComplete) return;
    alSourcePlay(mSource);
}

void TSoundStreamData::Pause() {
    if (mPaused) return;
    alSourcePause(mSource);
    CheckError();
    mPaused = true;
}

// The library ramps a paused source from the gain it last played at to its gain now over its
// first mix after the resume, so a source muted while paused would be heard for that moment.
// A silent one starts again instead, at its gain from the first sample: what its two queued
// buffers held is skipped, which nobody hears.
void TSoundStreamData::Resume() {
    if (!mPaused) return;
    mPaused = false;
    if (GetGain() == 0.0f) {
        alSourceStop(mSource);
        CheckError();
        StreamHelper();  // refills the queue and plays the stopped source again
        return;
    }
    alSourcePlay(mSource);
    CheckError();
}

void TSoundStreamData::SetVolume(float gain) {
    alSourcef(mSource, AL_GAIN, gain);
    CheckError();
}

void TSoundStreamData::SetStreamSpooler(TStreamSpooler* spooler) {
    mComplete = false;
    mSpoolerDone = false;
    mSpooler = spooler;
    if (mSpooler) mSpooler->Reset();
}

void TSoundStreamData::Destroy() {
    if (mSource != kNone) {
        mBufferFree[0] = mBufferFree[1] = 1;
        alSourceStop(mSource);
        CheckError();
        ALuint source = mSource;
        alDeleteSources(1, &source);
        CheckError();
        mSource = kNone;
    }
    if (mBuffers[0] != kNone) {
        ALuint buffers[2] = {mBuffers[0], mBuffers[1]};
        alDeleteBuffers(2, buffers);
        CheckError();
        mBuffers[0] = mBuffers[1] = kNone;
    }
    mPlaying = false;
    mPaused = false;
}

float TSoundStreamData::GetGain() const {
    ALfloat gain = -1.0f;
    if (mSource != kNone) alGetSourcef(mSource, AL_GAIN, &gain);
    return gain;
}

int TSoundStreamData::GetQueuedBuffers() const {
    ALint queued = 0;
    if (mSource != kNone) alGetSourcei(mSource, AL_BUFFERS_QUEUED, &queued);
    return queued;
}
