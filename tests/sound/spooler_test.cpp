// The spooler's buffer fills over a source of known bytes.
#include <vector>

#include "sound_fixture.h"
#include "sound/streamspooler.h"

namespace {

// Asks TStreamSpooler for buffers of a fixed size and checks the return value, the count of source
// bytes and the contents. StreamFill makes each request and packs the answers into a Fill, and
// Matches compares stretches of the buffer with the source's pattern. Successive fills on one
// spooler go on from its position, so the order of calls within a test matters.
struct Fill {
    bool result;
    unsigned got;
    std::vector<unsigned char> bytes;
};

Fill StreamFill(TStreamSpooler& spooler, int bytes, bool loop) {
    // The count starts at 12345 and the bytes at 0xAA, so a count of 0 or a stretch of zeros shows
    // that the spooler wrote them.
    Fill fill{false, 12345, std::vector<unsigned char>(bytes, 0xAA)};
    fill.result = spooler.StreamToBuffer(bytes, fill.bytes.data(), &fill.got, loop);
    return fill;
}

// at + count must not exceed the buffer's size; from is an offset in the source, so the part after
// a wrap is compared from 0 again.
bool Matches(std::vector<unsigned char> const& bytes, size_t at, uint64_t from, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (bytes[at + i] != PatternSource::ByteAt(from + i)) return false;
    return true;
}

TEST(StreamSpooler, WithoutLoopTheDataEndsInSilence) {
    TStreamSpooler spooler(std::make_shared<PatternSource>(100000));
    Fill first = StreamFill(spooler, 65536, false);
    EXPECT_TRUE(first.result);
    EXPECT_EQ(first.got, 65536u);
    EXPECT_TRUE(Matches(first.bytes, 0, 0, 65536));

    Fill second = StreamFill(spooler, 65536, false);
    // 100000 - 65536 leaves 34464 source bytes; the other 31072 of the buffer are zeroed and not
    // counted.
    EXPECT_FALSE(second.result);
    EXPECT_EQ(second.got, 34464u);
    EXPECT_TRUE(Matches(second.bytes, 0, 65536, 34464));
    EXPECT_EQ(std::count(second.bytes.begin() + 34464, second.bytes.end(), 0), 31072);

    Fill third = StreamFill(spooler, 65536, false);
    EXPECT_FALSE(third.result);
    EXPECT_EQ(third.got, 0u);
    EXPECT_EQ(std::count(third.bytes.begin(), third.bytes.end(), 0), 65536);
}

TEST(StreamSpooler, WithLoopTheFillWrapsToTheStart) {
    TStreamSpooler spooler(std::make_shared<PatternSource>(100000));
    StreamFill(spooler, 65536, true);
    Fill second = StreamFill(spooler, 65536, true);
    EXPECT_TRUE(second.result);
    EXPECT_EQ(second.got, 65536u);
    EXPECT_TRUE(Matches(second.bytes, 0, 65536, 34464));
    EXPECT_TRUE(Matches(second.bytes, 34464, 0, 31072));
    // The position is the place in the source after the wrap, not the 131072 bytes handed out so
    // far.
    EXPECT_EQ(spooler.GetPosition(), 31072u);
}

TEST(StreamSpooler, AShortReadEndsTheData) {
    auto source = std::make_shared<PatternSource>(100000);
    source->mDeliverable = 1000;
    TStreamSpooler spooler(source);
    Fill fill = StreamFill(spooler, 4096, false);
    EXPECT_FALSE(fill.result);
    EXPECT_EQ(fill.got, 1000u);
    // Looping over it repeats what it delivers.
    TStreamSpooler looping(source);
    Fill looped = StreamFill(looping, 4096, true);
    EXPECT_TRUE(looped.result);
    EXPECT_EQ(looped.got, 4096u);
    // 4096 bytes take the 1000 delivered ones four times and 96 more; this compares the second
    // round.
    EXPECT_TRUE(Matches(looped.bytes, 1000, 0, 1000));
}

TEST(StreamSpooler, ALoopOverNoDataEnds) {
    auto empty = std::make_shared<PatternSource>(0);
    TStreamSpooler spooler(empty);
    EXPECT_FALSE(StreamFill(spooler, 4096, true).result);
    auto silent = std::make_shared<PatternSource>(50000);
    silent->mDeliverable = 0;  // promises data, delivers none
    TStreamSpooler other(silent);
    Fill fill = StreamFill(other, 4096, true);
    EXPECT_FALSE(fill.result);
    EXPECT_EQ(fill.got, 0u);
}

TEST(StreamSpooler, PositionsAreInBytesOfWholeSamples) {
    TStreamSpooler spooler(std::make_shared<PatternSource>(1000000, 44100, 2));
    spooler.SetPosition(1.5f);
    // 1.5 s * 44100 samples * 4 bytes for both channels = 264600.
    EXPECT_EQ(spooler.GetPosition(), 264600u);
    EXPECT_FLOAT_EQ(spooler.GetLength(), 1000000.0f / (4 * 44100));
    spooler.Reset();
    EXPECT_EQ(spooler.GetPosition(), 0u);
}

TEST(StreamSpooler, APositionPastTheEndDeliversNothing) {
    TStreamSpooler spooler(std::make_shared<PatternSource>(1000, 100, 1));
    spooler.SetPosition(100.0f);  // byte 20,000 of 1,000
    Fill fill = StreamFill(spooler, 4096, false);
    EXPECT_FALSE(fill.result);
    EXPECT_EQ(fill.got, 0u);
}

TEST(StreamSpooler, WithoutASourceTheBufferIsSilence) {
    TStreamSpooler spooler(nullptr);
    Fill fill = StreamFill(spooler, 256, false);
    // True although no bytes came: having no source is not the end of data, which returns false.
    EXPECT_TRUE(fill.result);
    EXPECT_EQ(fill.got, 0u);
    EXPECT_EQ(std::count(fill.bytes.begin(), fill.bytes.end(), 0), 256);
    spooler.SetPosition(3.0f);
    EXPECT_EQ(spooler.GetPosition(), 0u);
}

}  // namespace
