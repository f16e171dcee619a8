// TSoundManagerData's audio output: the default OpenAL device and one current context.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cstring>
#include <system_error>
#include <thread>

#include "foundation/debug.h"
#include "foundation/quillmark.h"
#include "linux/audiooutputclose.h"
#include "sound/soundmanagerdata.h"
#include "sound/soundmutex.h"
#include "sound/soundstream.h"

namespace {

// The one closing thread, joined at the latest when the program's statics go: a joinable
// std::thread must never be destroyed.
struct TClosingThread {
    std::thread thread;
    bool playsNowhere = false;  // the output being closed is the null one
    ~TClosingThread() { Finish(); }
    void Finish() {
        if (thread.joinable()) thread.join();
    }
};

TClosingThread& ClosingThread() {
    static TClosingThread closing;
    return closing;
}

}  // namespace

namespace {

// OpenAL Soft's null output: it plays nowhere, so its close finishes nothing that outlives the
// process, while its mixer sleeps through it uninterruptibly (the refresh rate a context asks
// for does not shorten that sleep). The default device's own name is asked for the driver's.
bool PlaysNowhere(void* device) {
    char const* name = device ? alcGetString(static_cast<ALCdevice*>(device), ALC_ALL_DEVICES_SPECIFIER) : nullptr;
    return name && std::strcmp(name, "No Output") == 0;
}

void CloseAudioOutput(void* context, void* device) {
    // The last context's destruction stops the device: that is the wait.
    alcDestroyContext(static_cast<ALCcontext*>(context));
    if (device) alcCloseDevice(static_cast<ALCdevice*>(device));
}

}  // namespace

void qmCloseAudioOutputInBackground(void* context, void* device) {
    qmFinishAudioOutputClose();
    bool playsNowhere = PlaysNowhere(device);
    // OpenAL Soft cannot cut its null mixer's sleep short (the sleep resumes when a signal
    // interrupts it, and the stop joins the mixer), and a close still under way when the
    // process ends holds the end up while it frees the voices. A process that ends next leaves
    // that output open, its mixer silent, for its end to stop.
    if (playsNowhere && QuillmarkProcessEndsOnReturn()) return;
    ClosingThread().playsNowhere = playsNowhere;
    try {
        ClosingThread().thread = std::thread(CloseAudioOutput, context, device);
    } catch (std::system_error const&) {
        CloseAudioOutput(context, device);  // no thread to spare: close it here
    }
}

void qmFinishAudioOutputClose() { ClosingThread().Finish(); }

void qmFinishAudioOutputCloseBeforeLeaving() {
    if (!ClosingThread().playsNowhere) ClosingThread().Finish();
}

TSoundManagerData::TSoundManagerData() {
    qmFinishAudioOutputClose();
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

double TSoundManagerData::OutputTime() const {
    if (!mHasOutput) return -1;
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) return -1;
    auto getInteger64 = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    if (!getInteger64) return -1;
    ALCint64SOFT nanoseconds = -1;
    getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return nanoseconds < 0 ? -1 : double(nanoseconds) / 1e9;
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
    qmCloseAudioOutputInBackground(context, device);
}
