// The OpenAL side of a stream: buffers, formats, pause and the error message.
#include "stream_fixture.h"

namespace {

// Plays generated sound through a real OpenAL source and checks queueing, format changes, pause,
// gain and the error text. The manager supplies the device, and as its thread is not running,
// buffers move only when a test calls Stream, mostly through PollBackEnd. The lock is declared
// after the manager and is therefore destroyed before it.
class BackEndTest : public ::testing::Test {
protected:
    // The manager opens the device and context; its thread is not started.
    TSoundManager mManager;
    SoundManagerMutex mLock;
};

// Refills the stream about every millisecond until the condition holds, for at least 20 seconds.
// The condition is asked once more at the end, so running out of time returns false.
bool PollBackEnd(TSoundStreamData& data, std::function<bool()> const& condition) {
    for (int i = 0; i < 20000 && !condition(); ++i) {
        data.Stream();
        usleep(1000);
    }
    return condition();
}

TEST(OpenALError, TheCodeIsPrintedAsEightHexDigits) {
    // 40961 is 0xa001, filled up with zeros to eight digits.
    EXPECT_STREQ(TSoundStreamData::FormatError(40961).c_str(),
                 "An OpenAL error was raised : 0x0000a001\n");
}

TEST_F(BackEndTest, ASoundShorterThanOneBufferQueuesOneBufferAndCompletes) {
    ASSERT_TRUE(mManager.HasOutput());
    TStreamSpooler spooler(std::make_shared<PatternSource>(8820, 22050, 1));  // 0.2 s
    TSoundStreamData data;
    ASSERT_TRUE(data.Init(&spooler, false));
    data.Play();
    EXPECT_TRUE(data.IsPlaying());
    EXPECT_EQ(data.GetQueuedBuffers(), 1);
    // The spooler has handed over all its data, but the stream is complete only when the queued
    // buffer has been played.
    EXPECT_TRUE(data.IsSpoolerDone());
    EXPECT_FALSE(data.IsComplete());
    EXPECT_TRUE(PollBackEnd(data, [&] { return data.IsComplete(); }));
    EXPECT_FALSE(data.Stream());
    EXPECT_EQ(data.GetQueuedBuffers(), 0);
}

TEST_F(BackEndTest, EachBufferTakesTheFormatOfItsSpooler) {
    TStreamSpooler* stereo = new TStreamSpooler(std::make_shared<PatternSource>(200000, 44100, 2));
    TStreamSpooler* mono = new TStreamSpooler(std::make_shared<PatternSource>(200000, 11025, 1));
    TSoundStreamData data;
    ASSERT_TRUE(data.Init(stereo, false));
    data.Play();
    EXPECT_EQ(data.GetLastChannels(), 2);
    EXPECT_EQ(data.GetLastRate(), 44100);
    data.SetStreamSpooler(mono);
    // Switching reads nothing yet. Buffers already queued stay stereo, and the new format shows
    // only once a played buffer is refilled.
    EXPECT_EQ(mono->GetPosition(), 0u);
    // OpenAL errors are printed to stderr, so a refused buffer would show up in the captured text.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PollBackEnd(data, [&] { return data.GetLastChannels() == 1; }));
    EXPECT_EQ(data.GetLastRate(), 11025);
    // Both buffers are queued in the new format, refused by nothing.
    EXPECT_TRUE(PollBackEnd(data, [&] { return data.GetQueuedBuffers() == 2; }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The stream lets go of its source before the spoolers it was reading from are destroyed.
    data.Destroy();
    EXPECT_FALSE(data.HasSource());
    stereo->Destroy();
    mono->Destroy();
}

TEST_F(BackEndTest, PauseAndResumeChangeTheSourceOnce) {
    TStreamSpooler spooler(std::make_shared<PatternSource>(400000, 22050, 1));
    TSoundStreamData data;
    ASSERT_TRUE(data.Init(&spooler, true));
    data.Play();
    data.Pause();
    data.Pause();
    EXPECT_TRUE(data.IsPaused());
    // A paused stream is neither refilled nor complete.
    uint32_t position = spooler.GetPosition();
    // Stream still returns true while paused, so a caller does not take the sound for finished.
    EXPECT_TRUE(data.Stream());
    EXPECT_EQ(spooler.GetPosition(), position);
    testing::internal::CaptureStderr();
    data.Resume();
    // The second call must not reach OpenAL in a way that raises an error, which the empty stderr
    // shows.
    data.Resume();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(data.IsPaused());
}

TEST_F(BackEndTest, TheGainIsTheSources) {
    TStreamSpooler spooler(std::make_shared<PatternSource>(4000, 22050, 1));
    TSoundStreamData data;
    ASSERT_TRUE(data.Init(&spooler, false));
    data.SetVolume(0.25f);
    EXPECT_FLOAT_EQ(data.GetGain(), 0.25f);
}

}  // namespace
