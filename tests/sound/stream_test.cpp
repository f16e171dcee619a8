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
