// The sound manager's platform side: start and stop of the sound thread, volumes, and
// completion actions run on the thread that asks for them.
#include <gtest/gtest.h>

#include <thread>

#include "soundmanager.h"

namespace {

class RecordingCallBack : public TSoundCallBack {
public:
    void OnComplete() override {
        ++calls;
        thread = std::this_thread::get_id();
    }
    int calls = 0;
    std::thread::id thread;
};

TEST(SoundManager, InitStartsOnceAndDeletionStops) {
    auto* manager = new TSoundManager;
    EXPECT_FALSE(manager->IsInitialised());
    EXPECT_TRUE(manager->Init());
    EXPECT_TRUE(manager->Init());
    EXPECT_TRUE(manager->IsInitialised());
    delete manager;  // joins the sound thread; a leak or hang here fails the test run
}

TEST(SoundManager, GroupVolumeIsScaledByTheMaster) {
    TSoundManager manager;
    manager.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(manager.GetVolume(-1), 0.5f);
    manager.SetGroupVolume(1001, 0.5f);
    EXPECT_FLOAT_EQ(manager.GetVolume(1001), 0.25f);
    EXPECT_FLOAT_EQ(manager.GetVolume(1000), 0.5f);
}

TEST(SoundManager, CompletionsRunOnTheCallingThreadWhileTheirObjectLives) {
    TSoundManager manager;
    manager.Init();
    auto kept = std::make_shared<RecordingCallBack>();
    auto gone = std::make_shared<RecordingCallBack>();
    std::thread producer([&] {
        manager.QueueCompletion(kept);
        manager.QueueCompletion(gone);
    });
    producer.join();
    gone.reset();  // its sound finished after its owner went: nothing to call
    manager.HandleNotifications();
    EXPECT_EQ(kept->calls, 1);
    EXPECT_EQ(kept->thread, std::this_thread::get_id());
    manager.HandleNotifications();
    EXPECT_EQ(kept->calls, 1);  // each completion runs once
}

TEST(SoundManager, ActivationChangesOnlyOnADifference) {
    TSoundManager manager;
    EXPECT_TRUE(manager.IsAppActive());
    manager.AppActivate(false);
    EXPECT_FALSE(manager.IsAppActive());
    manager.AppActivate(false);
    EXPECT_FALSE(manager.IsAppActive());
    manager.AppActivate(true);
    EXPECT_TRUE(manager.IsAppActive());
}

}  // namespace
