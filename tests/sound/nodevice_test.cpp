// Without an audio device sound stays off and everything else goes on. The audio library reads
// its driver list once per process, so the case runs in a fresh process of its own.
#include <cstdlib>

#include "sound/sound.h"
#include "stream_fixture.h"

namespace {

class DoneCallBack : public TSoundCallBack {
public:
    void OnComplete(std::shared_ptr<TSoundInstance>, std::shared_ptr<TSound>) override { ++mCalls; }
    int mCalls = 0;
};

void PlayWithoutDevice() {
    setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
    TSoundManager manager;
    manager.Init();
    if (manager.HasOutput()) exit(2);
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
    exit(0);
}

TEST(NoSoundDevice, SoundStaysOffAndTheGameGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PlayWithoutDevice(), testing::ExitedWithCode(0),
                "No sound output device could be opened: sound is off");
}

}  // namespace
