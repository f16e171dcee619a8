// The data set's sounds as the game's decoders read them: every piece of music lasts a minute
// or more and its loop joins without a click or a jump in level, the ambience loops join as
// well, and every line of tools/voicelines.txt has its voice, of a length that fits its text
// and at the level of the others.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "files/file.h"
#include "sound/oggdatasource.h"
#include "sound/sounddatasource.h"
#include "sound/speexdatasource.h"

namespace fs = std::filesystem;

namespace {

std::string const kProject = QM_PROJECT_DIR;

struct Decoded {
    std::vector<float> mono;  // the channels averaged, full scale 1
    int rate = 0;
    double seconds = 0;
};

// The resource tree is the project's assets, in a working folder of the test's own.
class SoundSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qmsoundset.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        mOldCwd = fs::current_path();
        fs::create_symlink(kProject + "/assets", mRoot + "/assets");
        fs::current_path(mRoot);
        TFile::mUserDir = (mRoot + "/user").c_str();
        TFile::mCommonDir = (mRoot + "/common").c_str();
        TFile::mDesktopDir = (mRoot + "/desktop").c_str();
        TFile::ScanForResources();
        TOggDataSource::Register();
        TSpeex::Register();
    }
    void TearDown() override {
        TFile::ShutDownFileSystem();
        fs::current_path(mOldCwd);
        fs::remove_all(mRoot);
    }

    static Decoded Decode(std::string const& name) {
        Decoded d;
        auto source = TSoundDataSourceFactory::Create(name.c_str(), false);
        if (!source) return d;
        d.rate = source->GetBitRate();
        d.seconds = source->GetSeconds();
        int channels = source->GetChannels();
        std::vector<int16_t> pcm(size_t(std::min<uint64_t>(source->GetRawLength(), 1u << 26) / 2));
        pcm.resize(source->Read(pcm.data(), 0, unsigned(pcm.size() * 2)) / 2);
        for (size_t i = 0; i + size_t(channels) <= pcm.size(); i += size_t(channels)) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) sum += pcm[i + size_t(c)];
            d.mono.push_back(sum / float(channels) / 32768.f);
        }
        return d;
    }

    std::string mRoot;
    fs::path mOldCwd;
};

std::vector<std::string> Files(std::string const& folder) {
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(kProject + "/assets/" + folder))
        names.push_back(folder + "/" + entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

double Decibels(std::vector<float> const& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += double(s[i]) * s[i];
    return 10 * std::log10(std::max(1e-12, sum / double(count)));
}

// Checks that the end of a loop runs on into its start: the step between its last sample and
// its first is no larger than the steps the sound makes around it, and the level across the
// seam changes no more than it does between any two neighbouring windows inside the loop (nor
// more than the given limit).
void ExpectSeamless(std::string const& name, Decoded const& d, double limit) {
    std::vector<float> const& s = d.mono;
    size_t near = size_t(d.rate / 100), window = size_t(d.rate / 4);
    ASSERT_GT(s.size(), 4 * window) << name;
    float largestStep = 0;
    for (size_t i = 0; i < near; ++i) {
        largestStep = std::max(largestStep, std::abs(s[i + 1] - s[i]));
        largestStep = std::max(largestStep, std::abs(s[s.size() - 1 - i] - s[s.size() - 2 - i]));
    }
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep + 0.002f) << name << ": a click at the loop point";
    double largestChange = 0;
    for (size_t at = 0; at + 2 * window <= s.size(); at += window)
        largestChange = std::max(largestChange, std::abs(Decibels(s, at, window) - Decibels(s, at + window, window)));
    double seam = std::abs(Decibels(s, s.size() - window, window) - Decibels(s, 0, window));
    EXPECT_LE(seam, std::min(limit, largestChange + 0.5)) << name << ": the level jumps at the loop point";
    EXPECT_GT(Decibels(s, 0, s.size()), -45) << name << " is nearly silent";
}

// Each folder of loops: how many it holds at least, their least length, and the largest change
// of level allowed at the seam (clock ticks and crackles come and go in the ambience).
TEST_F(SoundSetTest, EveryMusicAndAmbienceLoopIsLongAndSeamless) {
    struct Folder {
        char const* name;
        size_t count;
        double seconds, seamLimit;
    };
    for (Folder const& folder : {Folder{"audio/music", 9, 60, 12}, Folder{"audio/ambience", 6, 10, 20}}) {
        std::vector<std::string> loops = Files(folder.name);
        EXPECT_GE(loops.size(), folder.count) << folder.name;
        for (std::string const& name : loops) {
            Decoded d = Decode(name);
            ASSERT_FALSE(d.mono.empty()) << name << " does not decode";
            EXPECT_GE(d.seconds, folder.seconds) << name;
            ExpectSeamless(name, d, folder.seamLimit);
        }
    }
}

struct VoiceLine {
    std::string id, character, text;
};

std::vector<VoiceLine> VoiceLines() {
    std::vector<VoiceLine> lines;
    std::ifstream in(kProject + "/tools/voicelines.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        VoiceLine v;
        std::getline(fields, v.id, '|');
        std::getline(fields, v.character, '|');
        std::getline(fields, v.text);
        lines.push_back(v);
    }
    return lines;
}

size_t Words(std::string const& text) {
    std::istringstream in(text);
    size_t n = 0;
    for (std::string w; in >> w;) ++n;
    return n;
}

// A voice lasts about as long as its words take to say (one and a half to six words a second,
// with a little silence around), its file tells that length before it is decoded (the game
// waits that long for the line), and its loudness matches the other lines'.
TEST_F(SoundSetTest, EverySpokenLineHasItsCharactersVoiceOfAPlausibleLength) {
    std::set<std::string> const characters = {"hero", "keeper", "nell", "tobin", "raven"};
    std::vector<VoiceLine> lines = VoiceLines();
    EXPECT_GE(lines.size(), 20u);
    std::set<std::string> ids;
    for (VoiceLine const& line : lines) {
        EXPECT_TRUE(ids.insert(line.id).second) << line.id << " is listed twice";
        EXPECT_TRUE(characters.count(line.character)) << line.id << ": no such character " << line.character;
        Decoded d = Decode("audio/vox/" + line.id + ".spx");
        ASSERT_FALSE(d.mono.empty()) << line.id << " has no voice";
        double words = double(Words(line.text));
        double seconds = double(d.mono.size()) / d.rate;
        EXPECT_NEAR(d.seconds, seconds, 0.05) << line.id << ": the file does not tell its length";
        EXPECT_GE(seconds, 0.2 + words / 6) << line.id << ": too short for \"" << line.text << "\"";
        EXPECT_LE(seconds, 1.5 + words / 1.5) << line.id << ": too long for \"" << line.text << "\"";
        double level = Decibels(d.mono, 0, d.mono.size());
        EXPECT_NEAR(level, -20, 3) << line.id << " is not at the other lines' level";
    }
}

}  // namespace
