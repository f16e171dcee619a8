// Without an audio device sound stays off and everything else goes on. The audio library reads
// its driver list once per process, so the case runs in a fresh process of its own.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "sound/sound.h"
#include "stream_fixture.h"

namespace {

class DoneCallBack : public TSoundCallBack {
public:
    void OnComplete(std::shared_ptr<TSoundInstance>, std::shared_ptr<TSound>) override { ++mCalls; }
    int mCalls = 0;
};

// What the audio library is asked while the sound is off goes to a file of its own: it must
// raise no errors.
std::string const kAfterSoundOff = "/tmp/qmnodevice-" + std::to_string(getpid()) + ".txt";

void PlayWithoutDevice() {
    setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
    TSoundManager manager;
    manager.Init();
    if (manager.HasOutput() || manager.GetOutputTime() != -1) exit(2);
    int const savedError = dup(STDERR_FILENO);
    if (!freopen(kAfterSoundOff.c_str(), "w", stderr)) exit(6);
    auto sound = TSound::InternalNew("tone;1;1000");
    sound->mData->mSource = std::make_shared<PatternSource>(40000, 22050, 1);
    auto instance = sound->Play(false);
    if (!instance || instance->mStream) exit(3);  // returned, without a stream
    DoneCallBack callBack;
    instance->SetCompleteAction(&callBack, nullptr);
    manager.HandleNotifications();
    if (callBack.mCalls != 1) exit(4);  // the caller waiting for the end is not left waiting
    manager.SetVolume(0.5f);
    manager.PauseAllSounds(true, -1);
    manager.AppActivate(false);
    manager.AppActivate(true);
    manager.KillAllSounds(-1);
    if (!manager.GetStreams().empty()) exit(5);
    for (int i = 0; i < 3; ++i) sound->Play(true);
    fflush(stderr);
    dup2(savedError, STDERR_FILENO);
    std::ifstream in(kAfterSoundOff);
    std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(kAfterSoundOff.c_str());
    if (logged.find("OpenAL error") != std::string::npos) exit(7);
    exit(0);
}

TEST(NoSoundDevice, SoundStaysOffAndTheGameGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PlayWithoutDevice(), testing::ExitedWithCode(0),
                "No sound output device could be opened: sound is off");
}

}  // namespace
