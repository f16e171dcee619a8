// The data-source factory and the Ogg Vorbis and in-memory sources.
#include <cstdio>
#include <cstring>
#include <vector>

#include "sound/memdatasource.h"
#include "sound_fixture.h"

namespace {

using DataSourceTest = SoundFilesTest;

// Writes small encoded files, opens them through the factory and compares the decoded bytes, then
// tests the in-memory callbacks and the memory copy on their own. ReadAt asks for a range and
// shrinks the result to what the source delivered, so its size shows where a sound ends. Positions
// and lengths are in bytes of 16-bit PCM. The dynamic casts show which kind of source the factory
// chose.
std::vector<unsigned char> ReadAt(TSoundDataSource& source, unsigned position, unsigned length) {
    std::vector<unsigned char> bytes(length);
    bytes.resize(source.Read(bytes.data(), position, length));
    return bytes;
}

TEST_F(DataSourceTest, ANameWithoutExtensionIsProbedAndOpenedWithTheExtension) {
    WriteAsset("audio/music/mainmenumusic.ogg", EncodeOggTone(0.5, 22050, 1));
    auto source = TSoundDataSourceFactory::Create("audio/music/mainmenumusic", true);
    ASSERT_NE(source, nullptr);
    EXPECT_NE(dynamic_cast<TOggDataSource*>(source.get()), nullptr);
    // GetBitRate returns the sample rate in Hz, not bits per second.
    EXPECT_EQ(source->GetBitRate(), 22050);
    EXPECT_EQ(source->GetChannels(), 1);
}

TEST_F(DataSourceTest, ARegisteredExtensionGoesToItsBuilderOnly) {
    // An Ogg Vorbis file named ".spx" is not handed to the Ogg builder when Speex fails.
    WriteAsset("voice.spx", EncodeOggTone(0.5, 22050, 1));
    // The content would decode as Ogg Vorbis, but the extension alone picks the builder and there
    // is no second try.
    EXPECT_EQ(TSoundDataSourceFactory::Create("voice.spx", true), nullptr);
    EXPECT_EQ(TSoundDataSourceFactory::Create("missing.ogg", true), nullptr);
    EXPECT_EQ(TSoundDataSourceFactory::Create("missing", true), nullptr);
}

TEST_F(DataSourceTest, ADotInAFolderNameIsNoExtension) {
    WriteAsset("x.y/tone.ogg", EncodeOggTone(0.5, 22050, 1));
    // Only a dot after the last slash starts an extension. Taking "y/tone" for one would stop the
    // factory from probing for tone.ogg.
    EXPECT_NE(TSoundDataSourceFactory::Create("x.y/tone", true), nullptr);
}

TEST_F(DataSourceTest, MemoryLoadsDecodeShortSoundsAndKeepLongOnesCompressed) {
    WriteAsset("short.ogg", EncodeOggTone(1.5, 22050, 1));
    WriteAsset("long.ogg", EncodeOggTone(3.0, 22050, 1));

    auto shortSound = TSoundDataSourceFactory::Create("short.ogg", false);
    ASSERT_NE(dynamic_cast<TMemDataSource*>(shortSound.get()), nullptr);
    // 1.5 s at 22050 Hz is 33075 samples of 2 bytes, 66150 bytes decoded. The 3 s sound below
    // stays compressed, so the limit lies between the two lengths.
    EXPECT_EQ(shortSound->GetRawLength(), 33075u * 2);

    EXPECT_NE(dynamic_cast<TOggDataSource*>(TSoundDataSourceFactory::Create("long.ogg", false).get()), nullptr);
    // Streamed sounds are never converted, whatever their length.
    EXPECT_NE(dynamic_cast<TOggDataSource*>(TSoundDataSourceFactory::Create("short.ogg", true).get()), nullptr);

    // With this setting the long sound is decoded as well: 66150 samples, 132300 bytes.
    TPlatform::SetConfig(TPlatform::kKeepOGGUncompressed, "1");
    auto longSound = TSoundDataSourceFactory::Create("long.ogg", false);
    ASSERT_NE(dynamic_cast<TMemDataSource*>(longSound.get()), nullptr);
    EXPECT_EQ(longSound->GetRawLength(), 66150u * 2);
}

TEST_F(DataSourceTest, EveryFormOfAnOggSoundDecodesTheSamePcm) {
    WriteAsset("tone.ogg", EncodeOggTone(1.0, 44100, 2));
    auto streamed = TSoundDataSourceFactory::Create("tone.ogg", true);
    TOggDataSource inMemory;
    // The name is given without its extension here, unlike in the factory calls.
    ASSERT_TRUE(inMemory.InitFromFile("tone", false));
    // Decode gets a source of its own, so it doesn't move the read position of the streamed one.
    auto decoded = TMemDataSource::Decode(TSoundDataSourceFactory::Create("tone.ogg", true));
    ASSERT_NE(streamed, nullptr);
    // One second of stereo: 44100 frames of 2 channels with 2 bytes each, 176400 bytes.
    EXPECT_EQ(streamed->GetRawLength(), 44100u * 4);
    EXPECT_NEAR(streamed->GetSeconds(), 1.0, 1e-6);
    auto expected = ReadAt(*streamed, 0, 44100 * 4);
    EXPECT_EQ(expected.size(), 44100u * 4);
    EXPECT_EQ(ReadAt(inMemory, 0, 44100 * 4), expected);
    EXPECT_EQ(ReadAt(*decoded, 0, 44100 * 4), expected);
    // Past the end nothing more comes.
    EXPECT_TRUE(ReadAt(*decoded, 44100 * 4, 100).empty());
    // A read that crosses the end is cut short: 10 bytes are left of the 100 asked for.
    EXPECT_EQ(ReadAt(*decoded, 44100 * 4 - 10, 100).size(), 10u);
}

TEST_F(DataSourceTest, ReadersAtDifferentPositionsOfOneStereoSourceGetTheirOwnData) {
    WriteAsset("tone.ogg", EncodeOggTone(1.0, 44100, 2));
    auto source = TSoundDataSourceFactory::Create("tone.ogg", true);
    auto whole = ReadAt(*source, 0, 44100 * 4);
    std::vector<unsigned char> first, second;
    // The two readers take turns: 0, 100000, 4096, 104096. Every read has to start at its own
    // position and not where the last one stopped. All offsets are multiples of 4, so they fall on
    // whole stereo frames.
    for (unsigned offset = 0; offset < 8192; offset += 4096) {
        auto a = ReadAt(*source, offset, 4096);
        auto b = ReadAt(*source, 100000 + offset, 4096);
        first.insert(first.end(), a.begin(), a.end());
        second.insert(second.end(), b.begin(), b.end());
    }
    EXPECT_TRUE(std::equal(first.begin(), first.end(), whole.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), whole.begin() + 100000));
}

TEST_F(DataSourceTest, AFileThatIsNoOggVorbisIsRefusedWithAMessage) {
    WriteAsset("broken.ogg", std::string(5000, 'x'));
    std::string truncated = EncodeOggTone(1.0, 22050, 1);
    // The first 40 bytes begin like a real Ogg file but end before the Vorbis headers are
    // complete, a different failure from the 5000 bytes of plain text.
    WriteAsset("cut.ogg", truncated.substr(0, 40));
    for (bool stream : {true, false}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(TSoundDataSourceFactory::Create("broken.ogg", stream), nullptr);
        EXPECT_EQ(TSoundDataSourceFactory::Create("cut.ogg", stream), nullptr);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("OGG file could not be opened"), std::string::npos) << log;
    }
}

TEST(OggMemoryCallbacks, SeeksAreClampedToTheBlock) {
    // Allocated with new and not deleted by the test; ogg_mem_close is the last call that gets it.
    auto* mem = new TOggMem;
    mem->mBlock = new unsigned char[100];
    mem->mSize = 100;
    struct Case { int64_t offset; int whence; long expected; };
    // Each case starts where the one before stopped: 50, then 60, then 105 cut to 100, 70, -430
    // raised to 0, and 1000 cut to 100. Clamped seeks still report success.
    for (Case c : {Case{50, SEEK_SET, 50}, Case{10, SEEK_CUR, 60}, Case{5, SEEK_END, 100},
                   Case{-30, SEEK_END, 70}, Case{-500, SEEK_CUR, 0}, Case{1000, SEEK_SET, 100}}) {
        EXPECT_EQ(TOggMem::ogg_mem_seek(mem, c.offset, c.whence), 0);
        EXPECT_EQ(TOggMem::ogg_mem_tell(mem), c.expected) << c.offset << " " << c.whence;
    }
    // An unknown whence is the one seek that fails, and it leaves the position at 100.
    EXPECT_EQ(TOggMem::ogg_mem_seek(mem, 0, 99), -1);
    EXPECT_EQ(TOggMem::ogg_mem_tell(mem), 100);
    TOggMem::ogg_mem_seek(mem, 90, SEEK_SET);
    unsigned char buffer[20];
    // From 90 only 10 of the 20 bytes are left; the next read returns 0, which marks the end.
    EXPECT_EQ(TOggMem::ogg_mem_read(buffer, 1, 20, mem), 10u);
    EXPECT_EQ(TOggMem::ogg_mem_read(buffer, 1, 20, mem), 0u);
    EXPECT_EQ(TOggMem::ogg_mem_close(mem), 0);
}

TEST(MemDataSource, CopiesTheSourceAndKeepsUndeliveredBytesZero) {
    auto source = std::make_shared<PatternSource>(1000, 8000, 1);
    // The source claims 1000 bytes but delivers 600. The copy keeps the claimed length, and the
    // bytes from 600 on must read as zero, which is silence in 16-bit PCM, and not as leftover
    // memory.
    source->mDeliverable = 600;
    TMemDataSource memory(source);
    EXPECT_EQ(memory.GetRawLength(), 1000u);
    EXPECT_EQ(memory.GetBitRate(), 8000);
    EXPECT_EQ(memory.GetChannels(), 1);
    unsigned char bytes[1000];
    EXPECT_EQ(memory.Read(bytes, 0, 1000), 1000u);
    EXPECT_EQ(bytes[599], PatternSource::ByteAt(599));
    EXPECT_EQ(bytes[600], 0);
    EXPECT_EQ(bytes[999], 0);
}

}  // namespace
