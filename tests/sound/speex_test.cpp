// The Ogg Speex source.
#include <vector>

#include "sound/memdatasource.h"
#include "sound_fixture.h"

namespace {

using SpeexTest = SoundFilesTest;

// Tests the Speex source on files encoded on the spot, both directly and through the factory that
// chooses the source by the file. A declared size fixes length and duration and lets the factory
// decode the sound into memory; without one it has to be streamed. ReadAt cuts its result to the
// count that Read returned, so the size of the vector shows where the data ends.
std::vector<unsigned char> ReadAt(TSoundDataSource& source, unsigned position, unsigned length) {
    std::vector<unsigned char> bytes(length);
    bytes.resize(source.Read(bytes.data(), position, length));
    return bytes;
}

TEST_F(SpeexTest, TheDeclaredSizeGivesTheLengthAndTheForm) {
    struct Case { int channels; long waveSize; };
    // 16,000 bytes / (2 bytes * 1 channel * 8,000) and 32,000 / (2 * 2 * 8,000) both give 1
    // second. GetBitRate returns the samples per second.
    for (Case c : {Case{1, 16000}, Case{2, 32000}}) {
        SpeexToneSpec spec;
        spec.channels = c.channels;
        spec.waveSize = c.waveSize;
        WriteAsset("voice.spx", EncodeSpeexTone(spec));

        auto streamed = TSoundDataSourceFactory::Create("voice.spx", true);
        ASSERT_NE(dynamic_cast<TSpeexDataSource*>(streamed.get()), nullptr) << c.channels;
        EXPECT_DOUBLE_EQ(streamed->GetSeconds(), 1.0);
        EXPECT_EQ(streamed->GetChannels(), c.channels);
        EXPECT_EQ(streamed->GetBitRate(), 8000);

        auto inMemory = TSoundDataSourceFactory::Create("voice.spx", false);
        ASSERT_NE(dynamic_cast<TMemDataSource*>(inMemory.get()), nullptr);
        EXPECT_EQ(inMemory->GetRawLength(), static_cast<uint64_t>(c.waveSize));
        // The decoded data fills the declared size: the end of the block is sound, not zeros.
        auto tail = ReadAt(*inMemory, static_cast<unsigned>(c.waveSize) - 400, 400);
        EXPECT_NE(std::count(tail.begin(), tail.end(), 0), 400);
    }
}

TEST_F(SpeexTest, ReadingFromZeroAgainRestartsAndOtherPositionsContinue) {
    SpeexToneSpec spec;
    spec.waveSize = 16000;
    // Two frames make a packet of 640 bytes, so a read of 1,000 ends inside the second packet and
    // the rest must be kept for the next read.
    spec.framesPerPacket = 2;
    WriteAsset("voice.spx", EncodeSpeexTone(spec));
    TSpeexDataSource source;
    ASSERT_TRUE(source.InitFromFile("voice", true));  // found with ".spx" appended
    auto first = ReadAt(source, 0, 1000);
    auto next = ReadAt(source, 123456, 1000);  // the position is not looked at: it continues
    auto again = ReadAt(source, 0, 2000);
    ASSERT_EQ(first.size(), 1000u);
    ASSERT_EQ(again.size(), 2000u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), again.begin()));
    // The restarted read covers both earlier ones: its first 1,000 bytes repeat the first read,
    // the others the second.
    EXPECT_TRUE(std::equal(next.begin(), next.end(), again.begin() + 1000));
}

TEST_F(SpeexTest, TheLastPacketIsDeliveredAndThenTheDataEnds) {
    SpeexToneSpec spec;
    spec.waveSize = 16000;
    WriteAsset("voice.spx", EncodeSpeexTone(spec));
    TSpeexDataSource source;
    ASSERT_TRUE(source.InitFromFile("voice.spx", true));
    // 50 frames of 160 samples: exactly the declared 16,000 bytes, then nothing.
    EXPECT_EQ(ReadAt(source, 0, 20000).size(), 16000u);
    EXPECT_TRUE(ReadAt(source, 16000, 100).empty());
    EXPECT_FALSE(source.FillBuffer());
}

TEST_F(SpeexTest, WithoutADeclaredSizeTheSoundStreamsToItsRealEnd) {
    SpeexToneSpec spec;  // no extra header
    WriteAsset("voice.spx", EncodeSpeexTone(spec));
    auto source = TSoundDataSourceFactory::Create("voice.spx", false);
    // In-memory was asked for, but with no known size the factory hands back the streaming source.
    ASSERT_NE(dynamic_cast<TSpeexDataSource*>(source.get()), nullptr);
    EXPECT_EQ(source->GetRawLength(), 2147483647u);
    // The length reported is the largest signed 32-bit value: 2,147,483,647 / 16,000 bytes a
    // second is about 134,218 seconds. Callers must go by what Read returns; here that is 50 * 320
    // = 16,000 bytes.
    EXPECT_GT(source->GetSeconds(), 100000.0);
    EXPECT_EQ(ReadAt(*source, 0, 100000).size(), 16000u);
}

TEST_F(SpeexTest, DamagedFilesAreRefused) {
    SpeexToneSpec spec;
    spec.waveSize = 16000;
    std::string good = EncodeSpeexTone(spec);
    WriteAsset("noise.spx", std::string(3000, 'z'));
    // 30 bytes end inside the first Ogg page, before the Speex header is complete. The Vorbis file
    // below is sound Ogg but holds another codec, so the container alone must not be enough.
    WriteAsset("cut.spx", good.substr(0, 30));
    WriteAsset("vorbis.spx", EncodeOggTone(0.5, 22050, 1));
    for (char const* name : {"noise.spx", "cut.spx", "vorbis.spx", "missing.spx"})
        EXPECT_EQ(TSoundDataSourceFactory::Create(name, false), nullptr) << name;
}

}  // namespace
