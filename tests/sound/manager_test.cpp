// The sound manager: volumes, pauses, kills and the two notification passes.
#include <cmath>

#include "sound/sound.h"
#include "stream_fixture.h"

namespace {

using ManagerTest = SoundPlayTest;

// Checks the manager's volume, pause, kill and notification calls by starting streams in numbered
// groups and reading gain, pause state and registration back afterwards. The fixture tests get a
// manager already initialised, whose sound thread works on the same streams, so Gain and Sounding
// take SoundManagerMutex before they look at a stream's data. The life tests build their own
// manager. Completion is counted through a notify object that several streams may share.
float Gain(std::shared_ptr<TSoundStream> const& stream) {
    SoundManagerMutex lock;
    return stream->GetData()->GetGain();
}

// Looks at the pause state of the stream's data, which is the outcome of the user and the system
// pause together.
bool Sounding(std::shared_ptr<TSoundStream> const& stream) {
    SoundManagerMutex lock;
    return !stream->GetData()->IsPaused();
}

// The auto variable is a copy of the list, so both iterators belong to one container.
bool Registered(TSoundManager* manager, std::shared_ptr<TSoundStream> const& stream) {
    auto streams = manager->GetStreams();
    return std::find(streams.begin(), streams.end(), stream) != streams.end();
}

TEST(SoundManagerLife, InitStartsOnceAndDeletionStopsTheThread) {
    auto* manager = new TSoundManager;
    EXPECT_EQ(TSoundManager::GetInstance(), manager);
    EXPECT_FALSE(manager->IsInitialised());
    EXPECT_TRUE(manager->Init());
    EXPECT_TRUE(manager->Init());
    EXPECT_TRUE(manager->IsInitialised());
    delete manager;  // joins the sound thread; a hang here fails the run
    EXPECT_EQ(TSoundManager::GetInstance(), nullptr);
}

TEST(SoundManagerLife, AnUninitialisedManagerPreparesNoStream) {
    TSoundManager manager;
    auto stream = StartStream(&manager, 4000, 1000, false);
    // The stream object exists, but without Init it gets no audio source and is not entered in the
    // manager's list.
    EXPECT_FALSE(stream->GetData()->HasSource());
    EXPECT_TRUE(manager.GetStreams().empty());
}

TEST_F(ManagerTest, GroupVolumesScaleTheMasterAndGainsAreClamped) {
    auto music = StartStream(mManager, 400000, 1001, true);
    auto effect = StartStream(mManager, 400000, 1000, true);
    EXPECT_FLOAT_EQ(mManager->GetVolume(1001), 1.0f);
    mManager->SetVolume(0.5f);
    mManager->SetTypeVolume(1001, 0.8f);
    // Master times group: 0.5 * 0.8 = 0.4. Group 1000 still has volume 1, so it stays at 0.5.
    EXPECT_FLOAT_EQ(mManager->GetVolume(1001), 0.4f);
    EXPECT_FLOAT_EQ(mManager->GetVolume(1000), 0.5f);
    EXPECT_FLOAT_EQ(Gain(music), 0.4f);
    EXPECT_FLOAT_EQ(Gain(effect), 0.5f);

    struct Case { float master; float effectGain; };
    // The effect's group volume is 1, so the master alone decides: 2.0 is cut to 1.0 and -1.0
    // raised to 0.0. NaN fails every ordered comparison, so it needs a defined result too, which
    // is silence.
    for (Case c : {Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{NAN, 0.0f}}) {
        mManager->SetVolume(c.master);
        EXPECT_FLOAT_EQ(Gain(effect), c.effectGain) << c.master;
    }
    mManager->SetVolume(2.0f);
    EXPECT_FLOAT_EQ(mManager->GetVolume(-1), 2.0f);  // stored unchanged
    // A stream started now takes its group's gain at once.
    auto later = StartStream(mManager, 400000, 1001, true);
    // Group 1001 still has 0.8, and 2.0 * 0.8 = 1.6 is clamped to 1.0.
    EXPECT_FLOAT_EQ(Gain(later), 1.0f);
}

TEST_F(ManagerTest, UserPausesAddressGroups) {
    auto music = StartStream(mManager, 400000, 1001, true);
    auto effect = StartStream(mManager, 400000, 1000, true);
    mManager->SetTypeVolume(1000, 0.3f);
    mManager->PauseAllSounds(true, 1001);
    EXPECT_FALSE(Sounding(music));
    EXPECT_TRUE(Sounding(effect));
    {
        SoundManagerMutex lock;
        effect->GetData()->SetVolume(0.9f);  // put out of step, to see the refresh
    }
    mManager->PauseAllSounds(false, 1001);
    EXPECT_TRUE(Sounding(music));
    // Resuming group 1001 set the gain of group 1000 again as well: 0.9 went back to 1.0 * 0.3.
    EXPECT_FLOAT_EQ(Gain(effect), 0.3f);
    mManager->PauseAllSounds(true, -1);
    EXPECT_FALSE(Sounding(music));
    EXPECT_FALSE(Sounding(effect));
}

TEST_F(ManagerTest, TheSystemPauseAndTheUserPauseEachKeepAStreamSilent) {
    auto music = StartStream(mManager, 400000, 1001, true);
    auto effect = StartStream(mManager, 400000, 1000, true);
    mManager->PauseAllSounds(true, 1001);
    mManager->AppActivate(false);
    EXPECT_FALSE(Sounding(effect));
    mManager->PauseAllSounds(false, -1);  // inactive: nothing may sound yet
    EXPECT_FALSE(Sounding(effect));
    EXPECT_FALSE(Sounding(music));
    auto started = StartStream(mManager, 400000, 1000, true);
    // A stream started while the application is inactive begins with the system pause already set.
    EXPECT_TRUE(started->IsSystemPaused());
    EXPECT_FALSE(Sounding(started));

    mManager->PauseAllSounds(true, 1001);
    // Activation lifts the system pause alone; the user pause set on group 1001 while inactive has
    // to survive it.
    mManager->AppActivate(true);
    EXPECT_TRUE(Sounding(effect));
    EXPECT_TRUE(Sounding(started));
    EXPECT_FALSE(Sounding(music));  // still paused by the user
    mManager->AppActivate(true);    // no change: nothing happens
    EXPECT_FALSE(Sounding(music));
    mManager->PauseAllSounds(false, 1001);
    EXPECT_TRUE(Sounding(music));
}

TEST_F(ManagerTest, KillsAddressGroupsAndLeaveDelayStoppedStreams) {
    auto notify = std::make_shared<CountingNotify>();
    auto voice = StartStream(mManager, 400000, 1002, true, notify);
    auto music = StartStream(mManager, 400000, 1001, true, notify);
    auto effect = StartStream(mManager, 400000, 1000, true, notify);
    auto delayed = StartStream(mManager, 400000, 1000, true, notify);
    delayed->Kill(true);
    EXPECT_EQ(mManager->GetDelayedStops().size(), 1u);
    std::weak_ptr<TSoundStream> voiceGone = voice;
    // With the local reference gone, the weak pointer expires as soon as the manager's side lets
    // go of the stream.
    voice.reset();

    mManager->KillAllSounds(1002);
    EXPECT_TRUE(voiceGone.expired());
    // All four streams share one counter, so 1 means that the voice reported once and the delayed
    // stream has not reported yet.
    EXPECT_EQ(notify->mReports, 1);
    EXPECT_TRUE(Registered(mManager, music));
    EXPECT_TRUE(Registered(mManager, effect));

    mManager->KillAllSounds(-1);
    EXPECT_TRUE(mManager->GetStreams().empty());
    // Even a kill of all groups leaves the delayed stop in its queue; the notification pass below
    // clears it.
    EXPECT_EQ(mManager->GetDelayedStops().size(), 1u);
    mManager->HandleNotifications();
    EXPECT_TRUE(mManager->GetDelayedStops().empty());
}

TEST_F(ManagerTest, OnlyNonLoopingStreamsArePlayedOutAndReleased) {
    auto notify = std::make_shared<CountingNotify>();
    auto looping = StartStream(mManager, 4410, 1000, true, notify);  // 0.1 s
    // Keeping just a weak pointer leaves the stream's life to the manager, so expiry shows that it
    // was released after playing out.
    std::weak_ptr<TSoundStream> once = StartStream(mManager, 4410, 1000, false, notify);
    ASSERT_FALSE(once.expired());
    ASSERT_TRUE(PollUntil([&] { return once.expired(); }));
    EXPECT_EQ(notify->mReports, 1);
    EXPECT_TRUE(Registered(mManager, looping));
    // The looping one, as long, has played out its data meanwhile and is still there.
    EXPECT_EQ(mManager->GetStreams().size(), 1u);
}

}  // namespace
