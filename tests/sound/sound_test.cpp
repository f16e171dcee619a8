// Sound assets, their playbacks and completion actions.
#include <chrono>
#include <thread>

#include "sound/sound.h"
#include "sound_fixture.h"

namespace {

// Follows a sound from TSound::Get through Play to the end of the playback and its completion
// callback. Get hands out an object shared by name, memory choice and group; Play makes an
// instance whose stream runs in the sound manager. The sound thread notices the end of a stream,
// but callbacks run on the main thread, in HandleNotifications or inside a kill, so the tests run
// passes with PollUntil, or hold SoundManagerMutex where the sound thread must not get ahead. The
// fixture supplies two short files: click lasts 0.15 s and ding 0.1 s.
class SoundTest : public SoundPlayTest {
protected:
    void SetUp() override {
        SoundPlayTest::SetUp();
        WriteAsset("audio/sfx/click.ogg", EncodeOggTone(0.15, 22050, 1));
        WriteAsset("audio/sfx/ding.ogg", EncodeOggTone(0.1, 44100, 2));
    }
    // An instance has a stream just as long as it plays. The lock is needed because the sound
    // thread works on playbacks at the same time.
    bool Playing(std::shared_ptr<TSoundInstance> const& instance) {
        SoundManagerMutex lock;
        return instance->mStream != nullptr;
    }
};

// Records each completion and the thread it ran on.
class RecordingCallBack : public TSoundCallBack {
public:
    // The hook runs last, so it already sees this completion recorded and may itself start or kill
    // sounds. The stored pointers are strong: they keep the instance and the next sound alive
    // until the next call or the end of this object.
    void OnComplete(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound> next) override {
        ++mCalls;
        mLastNext = next;
        mLastInstance = instance;
        mThread = std::this_thread::get_id();
        if (mOnComplete) mOnComplete();
    }
    int mCalls = 0;
    std::shared_ptr<TSound> mLastNext;
    std::shared_ptr<TSoundInstance> mLastInstance;
    std::thread::id mThread;
    std::function<void()> mOnComplete;
};

// The query part is cut from the name, and a group in it overrides the argument: 0 becomes 1000 in
// the first case. Other parameters are dropped, so "v=2" leaves group 7, while "group=abc" gives 0
// and does not fall back to 7. The key is the name, 1 or 0 for in memory, and the group, joined by
// semicolons.
TEST_F(SoundTest, NamesGroupsAndKeys) {
    struct Case { char const* asked; bool inMemory; int group; char const* name; int expectedGroup; char const* key; };
    Case const cases[] = {
        {"audio/sfx/sfx_typing_01.ogg?group=1000", true, 0, "audio/sfx/sfx_typing_01.ogg", 1000,
         "audio/sfx/sfx_typing_01.ogg;1;1000"},
        {"x.ogg?v=2", true, 7, "x.ogg", 7, "x.ogg;1;7"},
        {"x.ogg?group=abc", false, 7, "x.ogg", 0, "x.ogg;0;0"},
        {"audio/sfx/click.ogg", true, 1000, "audio/sfx/click.ogg", 1000, "audio/sfx/click.ogg;1;1000"},
    };
    for (Case const& c : cases) {
        // Some of these files do not exist. Get still returns an object for them but reports on
        // stderr, which is swallowed here.
        testing::internal::CaptureStderr();
        auto sound = TSound::Get(c.asked, c.inMemory, c.group);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(sound, nullptr) << c.asked;
        EXPECT_STREQ(sound->GetName().c_str(), c.name);
        EXPECT_EQ(sound->GetGroup(), c.expectedGroup);
        EXPECT_EQ(mAssets->GetAsset(c.key), sound) << c.key;
        EXPECT_STREQ(sound->GetTypeName(), "TSound");
        EXPECT_EQ(AssetCast<TSound>(mAssets->GetAsset(c.key)), sound);
    }
}

TEST_F(SoundTest, OneObjectPerNameChoiceAndGroupWhileHeld) {
    auto sound = TSound::Get("audio/sfx/click.ogg", true, 1000);
    EXPECT_EQ(TSound::Get("audio/sfx/click.ogg", true, 1000), sound);
    // The memory choice and the group are both part of the identity, so changing either one gives
    // a different object.
    EXPECT_NE(TSound::Get("audio/sfx/click.ogg", false, 1000), sound);
    EXPECT_NE(TSound::Get("audio/sfx/click.ogg", true, 1001), sound);
    std::weak_ptr<TSound> first = sound;
    sound.reset();
    EXPECT_TRUE(first.expired());  // the registry does not keep it
    EXPECT_NE(TSound::Get("audio/sfx/click.ogg", true, 1000), nullptr);
}

TEST_F(SoundTest, AMissingFileIsReportedOnceAndPlaysNothing) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(TSound::Get("", true, 0), nullptr);
    auto missing = TSound::Get("audio/none.ogg", true, 0);
    auto again = TSound::Get("audio/none.ogg", true, 0);
    ASSERT_NE(missing, nullptr);
    // The first object is still held, so the second Get finds it and does not look for the file
    // again; that is why the report comes once.
    EXPECT_EQ(again, missing);
    EXPECT_EQ(missing->Play(false), nullptr);
    EXPECT_FLOAT_EQ(missing->GetSoundLength(), 0.0f);
    std::string log = testing::internal::GetCapturedStderr();
    // Comparing the whole text also shows that the empty name, Play and GetSoundLength added no
    // message of their own.
    EXPECT_EQ(log, "TSound::Get: No valid sound file found: audio/none.ogg\n");
    EXPECT_FALSE(missing->KillInstance(nullptr));
}

TEST_F(SoundTest, WithoutAManagerNothingPlays) {
    auto sound = TSound::Get("audio/sfx/click.ogg", true, 0);
    delete mManager;
    mManager = nullptr;
    testing::internal::CaptureStderr();
    // Play looks for the manager at the time of the call, so a sound that outlives its manager
    // yields a null instance.
    EXPECT_EQ(sound->Play(false), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No Sound Manager\n");
    mManager = new TSoundManager;  // for the fixture's teardown
}

TEST_F(SoundTest, KillStopsEveryPlayback) {
    auto sound = TSound::Get("audio/sfx/click.ogg", true, 1000);
    EXPECT_NEAR(sound->GetSoundLength(), 0.15f, 1e-3);
    // Kill returns whether it stopped anything, so it is false before the first playback and again
    // after the kill below.
    EXPECT_FALSE(sound->Kill());
    // Both playbacks loop, so neither can end by itself while the checks run.
    auto first = sound->Play(true);
    auto second = sound->Play(true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, second);
    EXPECT_TRUE(Playing(first));
    EXPECT_EQ(first->GetSound(), sound);
    EXPECT_EQ(mManager->GetStreams().size(), 2u);
    EXPECT_TRUE(sound->Kill());
    EXPECT_FALSE(Playing(first));
    EXPECT_FALSE(Playing(second));
    EXPECT_TRUE(mManager->GetStreams().empty());
    EXPECT_FALSE(sound->Kill());
}

TEST_F(SoundTest, AFinishedPlaybackCallsItsCallbackOnceOnTheMainThread) {
    auto sound = TSound::Get("audio/sfx/click.ogg", true, 1000);
    RecordingCallBack callBack;
    auto instance = sound->Play(false);
    // Attaching after Play is not too late, however short the sound: the end is told in a
    // main-thread pass, and none has run yet.
    instance->SetCompleteAction(&callBack, nullptr);
    ASSERT_TRUE(PollUntil([&] { return callBack.mCalls > 0; }));
    EXPECT_EQ(callBack.mThread, std::this_thread::get_id());
    EXPECT_EQ(callBack.mLastInstance, instance);
    EXPECT_EQ(callBack.mLastNext, nullptr);
    EXPECT_FALSE(Playing(instance));
    // A further pass must not report the same end again.
    mManager->HandleNotifications();
    EXPECT_EQ(callBack.mCalls, 1);
    // The sound's data drops a finished instance from its list, though the test still holds the
    // instance itself.
    EXPECT_TRUE(sound->mData->mInstances.empty());
}

// The end was seen on the sound thread, but the sound's last reference goes before the main
// thread's pass: the callback still runs, once, on the main thread.
TEST_F(SoundTest, AFinishedPlaybackOfAReleasedSoundStillCallsItsCallback) {
    auto sound = TSound::Get("audio/sfx/click.ogg", true, 1000);
    RecordingCallBack callBack;
    auto instance = sound->Play(false);
    instance->SetCompleteAction(&callBack, nullptr);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // This waits without PollUntil on purpose: PollUntil would run HandleNotifications and deliver
    // the callback before the sound is released.
    while (mManager->GetDelayedStops().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_FALSE(mManager->GetDelayedStops().empty());
    sound.reset();
    mManager->HandleNotifications();
    mManager->HandleNotifications();
    EXPECT_EQ(callBack.mCalls, 1);
    EXPECT_EQ(callBack.mThread, std::this_thread::get_id());
    EXPECT_EQ(callBack.mLastInstance, instance);
}

TEST_F(SoundTest, ALoopingPlaybackCallsItsCallbackOnlyWhenKilled) {
    auto sound = TSound::Get("audio/sfx/ding.ogg", true, 1000);
    auto once = TSound::Get("audio/sfx/click.ogg", true, 1000);
    RecordingCallBack loopDone, onceDone;
    // The returned instance is not kept; the playback goes on without the caller holding it.
    sound->Play(true)->SetCompleteAction(&loopDone, nullptr);
    once->Play(false)->SetCompleteAction(&onceDone, nullptr);
    ASSERT_TRUE(PollUntil([&] { return onceDone.mCalls > 0; }));
    // The looping sound is shorter than the one that ended, yet it goes on.
    EXPECT_EQ(loopDone.mCalls, 0);
    EXPECT_TRUE(sound->Kill());
    // No pass has run since the kill, so the callback was called from within Kill.
    EXPECT_EQ(loopDone.mCalls, 1);
}

TEST_F(SoundTest, ADestroyedCallbackIsDetached) {
    auto sound = TSound::Get("audio/sfx/click.ogg", true, 1000);
    auto instance = sound->Play(false);
    // The counter lives outside the block because the callback object is gone by the time the
    // playback ends.
    int calls = 0;
    {
        RecordingCallBack callBack;
        callBack.mOnComplete = [&] { ++calls; };
        instance->SetCompleteAction(&callBack, nullptr);
    }
    // Destroying the callback cleared the instance's raw pointer to it; otherwise the end of the
    // playback would call into a dead object.
    EXPECT_EQ(instance->mCallBack, nullptr);
    ASSERT_TRUE(PollUntil([&] { return !Playing(instance); }));
    EXPECT_EQ(calls, 0);
}

TEST_F(SoundTest, ReleasingAPlayingSoundStopsItWithoutCallbacks) {
    auto sound = TSound::Get("audio/sfx/click.ogg", true, 1000);
    RecordingCallBack callBack;
    auto instance = sound->Play(true);
    instance->SetCompleteAction(&callBack, nullptr);
    // Dropping the last reference differs from Kill: the stream stops at once, but the callback is
    // not called, then or in a later pass. The instance outlives its sound and returns null for
    // it.
    sound.reset();
    EXPECT_FALSE(Playing(instance));
    EXPECT_TRUE(mManager->GetStreams().empty());
    EXPECT_EQ(instance->GetSound(), nullptr);
    mManager->HandleNotifications();
    EXPECT_EQ(callBack.mCalls, 0);
}

TEST_F(SoundTest, AChainedSoundContinuesThePlayback) {
    auto first = TSound::Get("audio/sfx/click.ogg", true, 1001);
    auto next = TSound::Get("audio/sfx/ding.ogg", true, 1001);
    RecordingCallBack callBack;
    auto instance = first->Play(false);
    instance->SetCompleteAction(&callBack, next);
    // The hand-over is told first, with no next sound, then the end of the next sound.
    ASSERT_TRUE(PollUntil([&] { return callBack.mCalls >= 1; }));
    EXPECT_EQ(callBack.mLastNext, nullptr);
    // The same instance and stream carry on with the next sound: the instance now belongs to it
    // and has left the first sound's list.
    EXPECT_EQ(instance->GetSound(), next);
    EXPECT_TRUE(first->mData->mInstances.empty());
    ASSERT_TRUE(PollUntil([&] { return callBack.mCalls >= 2; }));
    EXPECT_EQ(callBack.mThread, std::this_thread::get_id());
    EXPECT_FALSE(Playing(instance));
    EXPECT_TRUE(mManager->GetStreams().empty());
}

TEST_F(SoundTest, KillingBeforeTheHandOverDropsTheNextSound) {
    auto first = TSound::Get("audio/sfx/click.ogg", true, 1001);
    auto next = TSound::Get("audio/sfx/ding.ogg", true, 1001);
    RecordingCallBack callBack;
    SoundManagerMutex holdTheSoundThread;  // the short sound must not reach its end meanwhile
    auto instance = first->Play(false);
    instance->SetCompleteAction(&callBack, next);
    // SetCompleteAction has already queued the next sound on the running stream, so the kill has
    // to drop it from there too.
    EXPECT_NE(instance->mStream->GetNextSpooler(), nullptr);
    EXPECT_TRUE(first->KillInstance(instance));
    EXPECT_EQ(callBack.mCalls, 1);
    // Here the callback does receive the next sound, because it never started; after a real
    // hand-over it gets null.
    EXPECT_EQ(callBack.mLastNext, next);
    EXPECT_TRUE(mManager->GetStreams().empty());
}

TEST_F(SoundTest, ACallbackMayPlayAgain) {
    auto sound = TSound::Get("audio/sfx/click.ogg", true, 1000);
    RecordingCallBack callBack;
    std::shared_ptr<TSoundInstance> replay;
    callBack.mOnComplete = [&] {
        // The test for null lets this start one replay only. The kill below calls the same hook
        // again, and without the test it would start another looping playback in the middle of the
        // kill.
        if (!replay) replay = sound->Play(true);  // looping, so it is still playing when killed
    };
    sound->Play(false)->SetCompleteAction(&callBack, nullptr);
    ASSERT_TRUE(PollUntil([&] { return replay != nullptr; }));
    EXPECT_TRUE(Playing(replay));
    replay->SetCompleteAction(&callBack, nullptr);
    mManager->KillAllSounds(-1);  // the kill calls it on this thread
    // One call came from the end of the first playback and one from the kill of the replay.
    EXPECT_EQ(callBack.mCalls, 2);
}

TEST_F(SoundTest, ACallbackAttachedAfterTheEndIsToldAtTheNextPass) {
    auto sound = TSound::Get("audio/sfx/click.ogg", true, 1000);
    auto instance = sound->Play(false);
    ASSERT_TRUE(PollUntil([&] { return !Playing(instance); }));
    RecordingCallBack callBack;
    instance->SetCompleteAction(&callBack, nullptr);
    // SetCompleteAction does not call back from inside itself, even when the playback is already
    // over; the caller hears of it in the next pass.
    EXPECT_EQ(callBack.mCalls, 0);
    mManager->HandleNotifications();
    EXPECT_EQ(callBack.mCalls, 1);
    EXPECT_EQ(callBack.mLastNext, nullptr);
    // A next sound cannot be queued on a playback that is over.
    instance->SetCompleteAction(&callBack, TSound::Get("audio/sfx/ding.ogg", true, 1000));
    EXPECT_EQ(instance->mNextSound.lock(), nullptr);
}

TEST_F(SoundTest, StreamedSpeexAndOggSoundsPlayToTheirEnd) {
    SpeexToneSpec spec;
    // 10 frames of 160 samples at 2 bytes make the declared 3,200 bytes, and at 8,000 samples a
    // second that is the 0.2 s expected below.
    spec.frames = 10;
    spec.waveSize = 3200;
    WriteAsset("audio/vox/line.spx", EncodeSpeexTone(spec));
    RecordingCallBack callBack;
    // Both names are given without an extension, and the loader finds the .spx and the .ogg file
    // by itself.
    auto voice = TSound::Get("audio/vox/line", false, 1002);
    auto music = TSound::Get("audio/sfx/ding", false, 1001);
    EXPECT_FLOAT_EQ(voice->GetSoundLength(), 0.2f);
    voice->Play(false)->SetCompleteAction(&callBack, nullptr);
    music->Play(false)->SetCompleteAction(&callBack, nullptr);
    // The two playbacks share one callback, so two calls mean that both have ended.
    ASSERT_TRUE(PollUntil([&] { return callBack.mCalls == 2; }));
    EXPECT_TRUE(mManager->GetStreams().empty());
}

}  // namespace
