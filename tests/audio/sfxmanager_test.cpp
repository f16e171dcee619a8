// The game's audio manager: reading delays, completion of lines and music, the sound cache and
// the sound groups.
#include <algorithm>
#include <set>

#include "audio/sfxmanager.h"
#include "audio/voxcompletion.h"
#include "audio_fixture.h"
#include "binding/zrlua.h"
#include "sound/soundmutex.h"
#include "sound/soundstream.h"

namespace {

// One text, the talk speed setting and the reading time expected for them in seconds.
struct DelayCase {
    char const* text;
    float talkSpeed;
    float seconds;
};

// A multiset keeps duplicates, so two streams in one group do not pass for one. Callers hold the
// sound mutex, which keeps the list from changing during the walk.
std::multiset<int> LiveGroups(TSoundManager* manager) {
    std::multiset<int> groups;
    for (auto const& stream : manager->GetStreams()) groups.insert(stream->GetGroup());
    return groups;
}

}  // namespace

class SpeechDelayTest : public AudioTest, public ::testing::WithParamInterface<DelayCase> {
    // The delay depends on the text and the talk speed alone, so no sound manager is started.
    bool WithSound() const override { return false; }
};

TEST_P(SpeechDelayTest, CountsWordsAndMarks) {
    sTalkSpeed = GetParam().talkSpeed;
    EXPECT_NEAR(ComputeSpeechDelay(GetParam().text), GetParam().seconds, 1e-5);
}

// The figures fit 3 s plus 0.2 s for a word and 0.4 s for a mark, times a factor that falls from 1
// at speed 0 to 0.3 at speed 1. "Hello, world." gives 3 + 0.4 + 0.8 = 4.2, and at speed 0.5 it is
// 4.2 x 0.65 = 2.73. "one...two" is two words and three marks, 4.6. Repeated blanks add nothing, a
// line break does not separate words, and accented UTF-8 letters do not split them.
INSTANTIATE_TEST_SUITE_P(Texts, SpeechDelayTest,
                         ::testing::Values(DelayCase{"Hello, world.", 0.0f, 4.2f},
                                           DelayCase{"Hello, world.", 0.5f, 2.73f},
                                           DelayCase{"", 0.0f, 3.0f},
                                           DelayCase{"", 1.0f, 0.9f},
                                           DelayCase{"one...two", 0.0f, 4.6f},
                                           DelayCase{"  spaced   out  ", 0.0f, 3.4f},
                                           DelayCase{"line\nbreak", 0.0f, 3.2f},
                                           DelayCase{"caf\xc3\xa9 ol\xc3\xa9!", 0.0f, 3.8f}));

class NoSoundTest : public AudioTest {
    bool WithSound() const override { return false; }
};

TEST_F(NoSoundTest, DeadlineOnTheGameClock) {
    tVoxCompletion completion;
    // Before any line has been started there is nothing to wait for, so it is quite complete, yet
    // without a deadline it is not mostly complete. The two answers are independent.
    EXPECT_TRUE(completion.IsQuiteComplete());
    EXPECT_FALSE(completion.IsMostlyComplete());

    completion.Reset();
    EXPECT_FALSE(completion.IsQuiteComplete());
    completion.SetDelay(1.5f);
    // The fixture's clock starts at 1000 ms, so 1.5 s gives 2500.
    EXPECT_EQ(completion.GetDeadline(), 2500u);
    sNow = 2500;
    EXPECT_FALSE(completion.IsMostlyComplete()) << "only strictly after the deadline";
    sNow = 2501;
    EXPECT_TRUE(completion.IsMostlyComplete());

    completion.SetDelay(-5.0f);
    // 2501 - 5000 would be negative and wrap around in an unsigned value, so it stops at 0.
    EXPECT_EQ(completion.GetDeadline(), 0u);
    completion.SetDelay(1e9f);
    // 1e9 s is 1e12 ms, too much for 32 bits. The result is the value for "no deadline", which the
    // clock does not pass.
    EXPECT_EQ(completion.GetDeadline(), tVoxCompletion::kNoDeadline);
    EXPECT_FALSE(completion.IsMostlyComplete());

    completion.WaiveCallback();
    EXPECT_TRUE(completion.IsQuiteComplete());
}

TEST_F(NoSoundTest, VoiceOverOffNeverTouchesTheFile) {
    WriteTone("audio/vox/hello.ogg", 0.2);
    TPlatform::SetConfig("voiceoveractive", "0");
    tSFXManager sfx;
    sfx.PlayVox("hello", "Hello, world.");
    // The recording exists, so an empty cache shows that the setting is checked before the file is
    // loaded.
    EXPECT_FALSE(sfx.IsCached("audio/vox/hello.ogg"));
    EXPECT_TRUE(sfx.IsVoxQuiteDone());
    // The deadline comes from the text, 4.2 s for these words, and not from the 0.2 s recording.
    // At exactly 4200 ms it has not passed yet; one more millisecond is needed.
    sNow += 4200;
    EXPECT_FALSE(sfx.IsVoxMostlyDone());
    sNow += 1;
    EXPECT_TRUE(sfx.IsVoxMostlyDone());
}

TEST_F(NoSoundTest, MissingOrUnplayableRecordingIsSilent) {
    WriteAsset("audio/vox/broken.spx", "not a speex file");
    tSFXManager sfx;
    // One recording does not exist and the other exists but cannot be decoded. Both end up as a
    // silent line that is quite done at once.
    for (char const* id : {"absent", "broken"}) {
        SCOPED_TRACE(id);
        sfx.PlayBGVox(id, "");
        EXPECT_TRUE(sfx.IsBGVoxQuiteDone());
        // An empty text still gets the basic 3 s of reading time.
        EXPECT_EQ(gBGVoxComplete.GetDeadline(), sNow + 3000);
    }
}

TEST_F(NoSoundTest, WithoutSoundManagerNothingPlaysAndKillsDoNothing) {
    WriteTone("fx/ding.ogg", 0.2);
    tSFXManager sfx;
    // The file is there, so the null result is due to the missing sound manager.
    EXPECT_EQ(sfx.Play("fx/ding.ogg", false, 1000), nullptr);
    sfx.KillAll();
    sfx.PauseAllSounds();
    sfx.UnpauseAllSounds();
    sfx.PlayMusic("fx/ding.ogg", false);
    EXPECT_TRUE(sfx.IsMusicQuiteDone());
    // Music has no text to measure, so a track that cannot play gets a fixed 2 s.
    EXPECT_EQ(gMusicComplete.GetDeadline(), sNow + 2000);
}

TEST_F(NoSoundTest, AdjustBGVoxVolumeGoesToTheSettings) {
    tSFXManager sfx;
    sfx.AdjustBGVoxVolume(0.25f);
    // The fixture's service stores the factor in sLastDuck, so this works without a sound manager.
    EXPECT_EQ(sLastDuck, 0.25f);
}

using SFXManagerTest = AudioTest;

TEST_F(SFXManagerTest, RecordedLineCompletesWithItsPlayback) {
    WriteTone("audio/vox/hi.ogg", 0.3);
    tSFXManager sfx;
    {
        SoundManagerMutex lock;  // the line must not end before it is checked
        sfx.PlayVox("hi", "ignored text");
        EXPECT_TRUE(sfx.IsCached("audio/vox/hi.ogg"));
        EXPECT_FALSE(sfx.IsVoxQuiteDone());
        EXPECT_FALSE(sfx.IsVoxMostlyDone());
        uint32_t deadline = gVoxComplete.GetDeadline();
        // The recording's 0.3 s sets the deadline, with 50 ms of slack either way. Timed by its
        // text, the line would have taken more than 3 s.
        EXPECT_GE(deadline, sNow + 250);
        EXPECT_LE(deadline, sNow + 350);
        // The clock alone makes the line mostly done, while the stream is still alive under the
        // lock. Quite done waits for the playback itself.
        sNow = deadline + 1;
        EXPECT_TRUE(sfx.IsVoxMostlyDone());
        EXPECT_EQ(LiveGroups(mManager), std::multiset<int>{1002});
    }
    // The lock has been released by now, since playback must go on for the line to end. PollUntil
    // then delivers that end on this thread.
    EXPECT_TRUE(PollUntil([&] { return sfx.IsVoxQuiteDone(); }));
}

// A line that has played out is reported on the next main-thread pass; a new line started
// before that pass must not take the old line's end as its own.
TEST_F(SFXManagerTest, EndOfThePreviousLineDoesNotCompleteTheNext) {
    WriteTone("audio/vox/short.ogg", 0.05);
    WriteTone("audio/vox/long.ogg", 3.0);
    tSFXManager sfx;
    sfx.PlayVox("short", "");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits until the end of the short line is queued but not yet delivered. PollUntil would not
    // do, because it delivers the notifications itself.
    while (mManager->GetDelayedStops().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Tells a queued end from a loop that ran out of time; without a queued end the rest would
    // test nothing.
    ASSERT_FALSE(mManager->GetDelayedStops().empty());

    SoundManagerMutex lock;
    sfx.PlayVox("long", "");
    // Delivers the old line's end after the new line has started. The completion object is shared
    // by both lines, so the late end has to be recognised as stale.
    mManager->HandleNotifications();
    EXPECT_FALSE(sfx.IsVoxQuiteDone());
}

TEST_F(SFXManagerTest, ReplayingASoundStopsTheOldPlayback) {
    WriteTone("fx/loop.ogg", 1.0);
    tSFXManager sfx;
    SoundManagerMutex lock;
    auto first = sfx.Play("fx/loop.ogg", true, 1000);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->mStream, nullptr);
    auto second = sfx.Play("fx/loop.ogg", true, 1000);
    ASSERT_NE(second, nullptr);
    // The old handle stays valid but has lost its stream, so whoever kept it can no longer affect
    // the new playback.
    EXPECT_EQ(first->mStream, nullptr);
    EXPECT_EQ(mManager->GetStreams().size(), 1u);
}

TEST_F(SFXManagerTest, SetMusicKeepsTheCurrentTrackPlayMusicRestartsIt) {
    WriteTone("music/theme.ogg", 2.0);
    tSFXManager sfx;
    SoundManagerMutex lock;
    sfx.SetMusic("music/theme.ogg", true);
    ASSERT_EQ(mManager->GetStreams().size(), 1u);
    auto playing = mManager->GetStreams().front();
    EXPECT_EQ(sfx.GetCurrentMusic(), str("music/theme.ogg"));

    sfx.SetMusic("music/theme.ogg", true);
    // The same stream object shows that the track went on undisturbed and was not stopped and
    // started again.
    EXPECT_EQ(mManager->GetStreams().front(), playing);

    sfx.PlayMusic("music/theme.ogg", true);
    ASSERT_EQ(mManager->GetStreams().size(), 1u);
    EXPECT_NE(mManager->GetStreams().front(), playing);
    playing = mManager->GetStreams().front();

    sfx.KillMusic();
    EXPECT_TRUE(sfx.GetCurrentMusic().empty());
    EXPECT_TRUE(mManager->GetStreams().empty());
    // KillMusic has cleared the current name. Had it stayed, SetMusic would take the track for
    // already playing and start nothing.
    sfx.SetMusic("music/theme.ogg", true);
    EXPECT_EQ(mManager->GetStreams().size(), 1u);
    EXPECT_FALSE(sfx.IsMusicQuiteDone()) << "looping music is never quite done";
}

TEST_F(SFXManagerTest, MissingMusicIsDoneAtOnceAndMostlyDoneAfterTwoSeconds) {
    tSFXManager sfx;
    sfx.PlayMusic("music/none.ogg", false);
    EXPECT_TRUE(sfx.IsMusicQuiteDone());
    EXPECT_FALSE(sfx.IsCached("music/none.ogg"));
    // One millisecond past the 2 s given to music that cannot play.
    sNow += 2001;
    EXPECT_TRUE(sfx.IsMusicMostlyDone());
}

TEST_F(SFXManagerTest, EachKindPlaysAndDiesInItsOwnGroup) {
    WriteTone("fx/a.ogg", 2.0);
    WriteTone("music/b.ogg", 2.0);
    WriteTone("audio/vox/c.ogg", 2.0);
    WriteTone("audio/vox/d.ogg", 2.0);
    tSFXManager sfx;
    SoundManagerMutex lock;
    sfx.PlaySFX("fx/a.ogg", false);
    sfx.PlayMusic("music/b.ogg", false);
    sfx.PlayVox("c", "");
    sfx.PlayBGVox("d", "");
    // Effects play in group 1000, music in 1001, lines in 1002 and background lines in 1003.
    // Killing one kind works through its group, so the numbers must stay distinct.
    EXPECT_EQ(LiveGroups(mManager), (std::multiset<int>{1000, 1001, 1002, 1003}));
    sfx.KillVox();
    EXPECT_EQ(LiveGroups(mManager), (std::multiset<int>{1000, 1001, 1003}));
    EXPECT_TRUE(sfx.IsVoxQuiteDone()) << "a killed line has ended";
    sfx.KillAll();
    EXPECT_TRUE(mManager->GetStreams().empty());
}

TEST_F(SFXManagerTest, DumpVoxDropsOnlySpeexNames) {
    WriteTone("audio/vox/kept.ogg", 0.1);
    WriteTone("fx/kept.ogg", 0.1);
    WriteTone("fx/spxnamed.ogg", 0.1);
    WriteTone("fx/group.ogg", 0.1);
    tSFXManager sfx;
    // The query part belongs to the cache key, so the last name is found again only with
    // "?group=1003" attached.
    for (char const* name : {"audio/vox/kept.ogg", "fx/kept.ogg", "fx/spxnamed.ogg", "fx/group.ogg?group=1003"})
        sfx.PlaySFX(name, false);
    EXPECT_TRUE(sfx.IsCached("fx/group.ogg?group=1003"));
    sfx.DumpVox();
    EXPECT_TRUE(sfx.IsCached("audio/vox/kept.ogg"));
    EXPECT_TRUE(sfx.IsCached("fx/kept.ogg"));
    // This is an Ogg file in another folder, but "spx" occurs in its name. That text decides, not
    // the folder or the format, which is why the recording under audio/vox stays.
    EXPECT_FALSE(sfx.IsCached("fx/spxnamed.ogg"));
}

TEST_F(NoSoundTest, ScriptsReachTheManagerThroughItsMethods) {
    zrLua L;
    L.open();
    L.openlibs();
    tClassInfo::AddAllClassInfoToLua(L);
    {
        // The manager lives in its own block so that it is destroyed while the Lua state is still
        // open.
        tSFXManager sfx;
        sfx.CreateLuaObj(L);
        sfx.PushLuaObj(L);
        lua_setglobal(L.state(), "sfx");
        // With voice-over off, PlayVox goes straight to the reading time, so the deadline below is
        // the 4.2 s of the text.
        TPlatform::SetConfig("voiceoveractive", "0");
        std::string code = "sfx:PlayVox('none', 'Hello, world.') sfx:AdjustBGVoxVolume(0.5) sfx:KillAll()";
        ASSERT_EQ(luaL_dostring(L.state(), code.c_str()), 0) << lua_tostring(L.state(), -1);
        EXPECT_EQ(gVoxComplete.GetDeadline(), sNow + 4200);
        EXPECT_EQ(sLastDuck, 0.5f);
    }
    L.close();
}
