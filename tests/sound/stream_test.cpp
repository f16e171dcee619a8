// A stream's pause flags, gain clamping, queued next data and kill.
#include "stream_fixture.h"

namespace {

// Tells when it is destroyed.
class WatchedSpooler : public TStreamSpooler {
public:
    WatchedSpooler(std::shared_ptr<TSoundDataSource> source, bool* destroyed)
        : TStreamSpooler(std::move(source)), mDestroyed(destroyed) {}
    ~WatchedSpooler() override { *mDestroyed = true; }

private:
    bool* mDestroyed;
};

// Delivers its data at once, and then takes its time to tell that there is no more: a short
// sound is over before the refill that asked has ended.
class SlowEndSource : public PatternSource {
public:
    explicit SlowEndSource(uint64_t bytes) : PatternSource(bytes * 4, 22050, 1) { mDeliverable = bytes; }
    unsigned Read(void* buffer, unsigned position, unsigned length) override {
        if (position >= mDeliverable) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        return PatternSource::Read(buffer, position, length);
    }
};

class StreamTest : public SoundPlayTest {
protected:
    std::shared_ptr<TSoundStream> Looping() { return StartStream(mManager, 400000, 1000, true); }
    static bool Silent(std::shared_ptr<TSoundStream> const& stream) {
        SoundManagerMutex lock;
        return stream->GetData()->IsPaused();
    }
};

TEST_F(StreamTest, ItSoundsOnlyWhileNeitherPauseHoldsIt) {
    auto stream = Looping();
    EXPECT_FALSE(Silent(stream));
    stream->Pause(true);
    stream->SystemPause(true);
    stream->Pause(false);
    EXPECT_TRUE(Silent(stream));
    stream->SystemPause(false);
    EXPECT_FALSE(Silent(stream));
}

TEST_F(StreamTest, TheGainIsClampedToTheUnitRange) {
    auto stream = Looping();
    struct Case { float volume; float gain; };
    for (Case c : {Case{1.7f, 1.0f}, Case{-3.0f, 0.0f}, Case{0.6f, 0.6f}}) {
        stream->SetVolume(c.volume);
        SoundManagerMutex lock;
        EXPECT_FLOAT_EQ(stream->GetData()->GetGain(), c.gain) << c.volume;
    }
}

// A sound whose source stops while the sound thread is refilling it has played its last buffer:
// starting it again would play that buffer once more, and again on every such pass.
TEST_F(StreamTest, ASoundThatEndsDuringARefillIsNotPlayedAgain) {
    auto stream = std::make_shared<TSoundStream>(mManager, new TStreamSpooler(std::make_shared<SlowEndSource>(4410)),
                                                 false, 1000, nullptr);
    ASSERT_TRUE(stream->Init(22050, 1));
    stream->Play();
    EXPECT_TRUE(PollUntil([&] { return stream->StreamComplete(); }, 3.0)) << "the 100 ms sound keeps being played again";
}

TEST_F(StreamTest, OnlyTheLastQueuedDataRemainsAndAKillDropsIt) {
    auto stream = Looping();
    auto source = std::make_shared<PatternSource>(4000, 22050, 1);
    bool firstGone = false, secondGone = false;
    auto* first = new WatchedSpooler(source, &firstGone);
    auto* second = new WatchedSpooler(source, &secondGone);
    EXPECT_TRUE(stream->SetNextStreamInfo(nullptr, first));
    EXPECT_TRUE(stream->SetNextStreamInfo(nullptr, second));
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(stream->GetNextSpooler(), second);
    stream->Kill(false);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(stream->GetNextSpooler(), nullptr);
    EXPECT_TRUE(Silent(stream));
    EXPECT_TRUE(mManager->GetStreams().empty());
}

}  // namespace
