// What reaches the speakers: the audio library's wave-file driver records the mix of a played
// tone. The driver is chosen once per process, so the playing runs in a process of its own; the
// recording is read back here.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "sound/sound.h"
#include "sound_fixture.h"

namespace {

std::string RecordingPath(pid_t testProcess) {
    return "/tmp/qmsoundwave-" + std::to_string(testProcess) + ".wav";
}

class WaveOutputTest : public SoundFilesTest {
protected:
    // In the child: a tone at half volume, played to its end through the wave driver.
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
        auto instance = sound->Play(false);
        if (!instance || !instance->mStream) exit(3);
        for (int i = 0; i < 10000 && !manager->GetStreams().empty(); ++i) usleep(1000);
        delete manager;  // closes the device, which completes the file
        exit(0);
    }
};

// The largest absolute 16-bit sample of the recording's data.
int PeakOfRecording(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t data = bytes.find("data");
    if (data == std::string::npos) return -1;
    int peak = 0;
    for (size_t i = data + 8; i + 1 < bytes.size(); i += 2) {
        int sample = static_cast<int16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        peak = std::max(peak, std::abs(sample));
    }
    return peak;
}

TEST_F(WaveOutputTest, APlayedToneIsHeardAtItsGroupsVolume) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string recording = RecordingPath(getpid());
    EXPECT_EXIT(PlayToneThroughTheWaveDriver(), testing::ExitedWithCode(0), "");
    int peak = PeakOfRecording(recording);
    std::remove(recording.c_str());
    // The tone's amplitude is half of full scale, played at half volume: a quarter.
    EXPECT_GT(peak, 6500);
    EXPECT_LT(peak, 10500);
}

}  // namespace
