// TSoundManagerData's audio output: the default OpenAL device and one current context.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include "foundation/debug.h"
#include "sound/soundmanagerdata.h"
#include "sound/soundmutex.h"
#include "sound/soundstream.h"

TSoundManagerData::TSoundManagerData() {
    // The engine uses no effects: a context without auxiliary sends keeps its voices smaller.
    ALCint const attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    if (ALCdevice* device = alcOpenDevice(nullptr)) {
        if (ALCcontext* context = alcCreateContext(device, attributes)) {
            alcMakeContextCurrent(context);
            mHasOutput = true;
        } else {
            alcCloseDevice(device);
        }
    }
    alGetError();
    // Sound stays off, the game goes on.
    if (!mHasOutput) WriteDbg("No sound output device could be opened: sound is off");
}

TSoundManagerData::~TSoundManagerData() {
    SoundManagerMutex lock;
    // Moved out first: a stream's end may reach back into the manager while it is released.
    std::vector<std::shared_ptr<TSoundStream>> released;
    released.swap(mDelayedStops);
    released.clear();
    released.swap(mStreams);
    released.clear();
    ALCcontext* context = alcGetCurrentContext();
    if (!context) return;
    ALCdevice* device = alcGetContextsDevice(context);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    if (device) alcCloseDevice(device);
}
