// What reaches the speakers: the audio library's wave-file driver records the mix of a played
// tone, and the output's clock tells where in the recording it began. The driver is chosen once
// per process, so the playing runs in a process of its own; the recording is read back here.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "linux/audiooutputclose.h"
#include "sound/sound.h"
#include "sound_fixture.h"

namespace {

std::string RecordingPath(pid_t testProcess) {
    return "/tmp/qmsoundwave-" + std::to_string(testProcess) + ".wav";
}

// Where the child notes the output's clock as the tone starts.
std::string StartPath(pid_t testProcess) {
    return "/tmp/qmsoundwave-" + std::to_string(testProcess) + ".start";
}

class WaveOutputTest : public SoundFilesTest {
protected:
    // In the child: a tone at half volume, played to its end through the wave driver a while
    // after the output opened.
    void PlayToneThroughTheWaveDriver() {
        std::string conf = mRoot + "/alsoft.conf";
        std::ofstream(conf) << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                            << "[wave]\nfile = " << RecordingPath(getppid()) << "\n";
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        WriteAsset("tone.ogg", EncodeOggTone(0.3, 44100, 2));
        auto* manager = new TSoundManager;
        manager->Init();
        if (!manager->HasOutput()) exit(2);
        manager->SetTypeVolume(1000, 0.5f);
        auto sound = TSound::Get("tone.ogg", true, 1000);
        usleep(300000);
        std::ofstream(StartPath(getppid())) << manager->GetOutputTime();
        auto instance = sound->Play(false);
        if (!instance || !instance->mStream) exit(3);
        for (int i = 0; i < 10000 && !manager->GetStreams().empty(); ++i) usleep(1000);
        delete manager;  // closes the device, which completes the file
        exit(0);
    }

    // In the child: the output opened and closed as the game leaves, the program's statics
    // skipped as the game's end skips them.
    void OpenAndLeaveThroughTheWaveDriver() {
        std::string conf = mRoot + "/alsoft.conf";
        std::ofstream(conf) << "[wave]\nfile = " << RecordingPath(getppid()) << "\n";
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        auto* manager = new TSoundManager;
        manager->Init();
        if (!manager->HasOutput()) _exit(2);
        usleep(100000);
        delete manager;
        qmFinishAudioOutputCloseBeforeLeaving();
        _exit(0);
    }
};

uint32_t U32At(std::string const& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return v;
}

// The recording's 16-bit samples, both channels interleaved.
std::vector<int> SamplesOfRecording(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t data = bytes.find("data");
    std::vector<int> samples;
    for (size_t i = data == std::string::npos ? bytes.size() : data + 8; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<int16_t>(static_cast<unsigned char>(bytes[i]) |
                                               (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return samples;
}

TEST_F(WaveOutputTest, APlayedToneIsHeardAtItsGroupsVolume) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string recording = RecordingPath(getpid());
    EXPECT_EXIT(PlayToneThroughTheWaveDriver(), testing::ExitedWithCode(0), "");
    std::vector<int> samples = SamplesOfRecording(recording);
    double started = -1;
    std::ifstream(StartPath(getpid())) >> started;
    std::remove(recording.c_str());
    std::remove(StartPath(getpid()).c_str());
    ASSERT_FALSE(samples.empty());
    int peak = 0;
    for (int sample : samples) peak = std::max(peak, std::abs(sample));
    // The tone's amplitude is half of full scale, played at half volume: a quarter.
    EXPECT_GT(peak, 6500);
    EXPECT_LT(peak, 10500);
    // It is heard from the clock's reading on: within one of the mixer's updates as a rule, and
    // within 0.2 s where this process is kept from running on a loaded machine. The clock counts
    // the 0.3 s the output played silence before the tone.
    auto first = std::find_if(samples.begin(), samples.end(), [](int sample) { return std::abs(sample) > 100; });
    double heardAt = double(first - samples.begin()) / 2 / 44100;
    EXPECT_GE(started, 0.25);
    EXPECT_GE(heardAt, started);
    EXPECT_LT(heardAt, started + 0.2);
}

// The wave driver completes its file (the lengths in its header) as it closes: the game's end,
// which does not wait for the null output's close, still waits for this one.
TEST_F(WaveOutputTest, TheRecordingIsCompleteWhenTheGameLeaves) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string recording = RecordingPath(getpid());
    EXPECT_EXIT(OpenAndLeaveThroughTheWaveDriver(), testing::ExitedWithCode(0), "");
    std::ifstream in(recording, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(recording.c_str());
    size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    ASSERT_GT(bytes.size(), data + 8);
    EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(U32At(bytes, data + 4), bytes.size() - data - 8);
}

}  // namespace
