// The play-through's recording of what a player hears in the front end and the paused game.
//
// A run can record what reaches the speakers through the audio library's wave-file driver,
// chosen before the game opens its sound device. Marks note when the steps happened on the
// device's own clock of mixed sound, which is the recording's time: a sound started at a mark
// is in the recording from the mark on, however far the mixer runs behind the wall clock.
#include "playthroughfixture.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform.h"
#include "scene/scene.h"
#include "sound/soundmanager.h"
#include "ui/windowhelpers.h"
#include "widgets/slider.h"

namespace playthrough {
namespace {

void RecordTheRun(std::string const& folder) {
    std::string conf = folder + "/alsoft.conf";
    std::ofstream(conf) << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                        << "[wave]\nfile = " << folder << "/heard.wav\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    gMarksFile = folder + "/marks.txt";
    std::ofstream(gMarksFile, std::ios::trunc);
}

// Notes a value the game has at that step (beside the marks, under the name).
void Note(Steps& s, std::string const& name, std::function<double()> value) {
    Do(s, "note " + name, [name, value] { std::ofstream(gMarksFile, std::ios::app) << name << "|" << value() << "\n"; });
}

void Wait(Steps& s, std::string const& name, unsigned ms) { s.push_back(Replay::Do(name, [] {}, ms)); }

class Recording {
public:
    // The recording (16-bit stereo) as one channel, and the marks.
    explicit Recording(std::string const& folder) {
        std::string const bytes = FileText(folder + "/heard.wav");
        size_t data = bytes.find("data");
        for (size_t i = data == std::string::npos ? bytes.size() : data + 8; i + 3 < bytes.size(); i += 4) {
            auto sample = [&](size_t at) {
                return float(int16_t(uint16_t(uint8_t(bytes[at])) | uint16_t(uint8_t(bytes[at + 1])) << 8)) / 32768.f;
            };
            mMono.push_back((sample(i) + sample(i + 2)) / 2);
        }
        std::ifstream marks(folder + "/marks.txt");
        for (std::string line; std::getline(marks, line);) {
            size_t bar = line.find('|');
            if (bar != std::string::npos) mMarks[line.substr(0, bar)] = std::stod(line.substr(bar + 1));
        }
        // The first 10 ms window with sound is where the first screen's music began.
        size_t window = kRate / 100;
        for (size_t at = 0; at + window <= mMono.size(); at += window)
            if (Level(at, window) > -60) {
                mOnset = at;
                break;
            }
    }
    double Seconds() const { return double(mMono.size()) / kRate; }
    double Marked(std::string const& name) const {
        auto found = mMarks.find(name);
        return found == mMarks.end() ? -1 : found->second;
    }
    // The RMS level in dBFS from one mark (plus seconds) to another (plus seconds).
    double LevelBetween(std::string const& from, double plus, std::string const& to, double toPlus) const {
        auto [a, n] = Span(from, plus, to, toPlus);
        return n ? Level(a, n) : -200;
    }
    // The quietest 100 ms of the span: its level in dBFS and its start, in seconds after the
    // span's.
    std::pair<double, double> QuietestBetween(std::string const& from, double plus, std::string const& to, double toPlus) const {
        auto [a, n] = Span(from, plus, to, toPlus);
        std::pair<double, double> quietest = {n ? 0 : -200, 0};
        for (size_t at = a; at + kRate / 10 <= a + n; at += kRate / 20)
            if (double level = Level(at, kRate / 10); level < quietest.first) quietest = {level, double(at - a) / kRate};
        return quietest;
    }
    // How much louder than the piece itself the span is, in dB: the piece (one channel, at the
    // recording's rate) started with the first sound and loops; its swells cancel out.
    double GainOverPieceBetween(std::vector<float> const& piece, std::string const& from, double plus,
                                std::string const& to, double toPlus) const {
        auto [a, n] = Span(from, plus, to, toPlus);
        if (!n || piece.empty() || a < mOnset) return -200;
        double heard = 0, played = 0;
        for (size_t i = a; i < a + n; ++i) {
            float p = piece[(i - mOnset) % piece.size()];
            heard += double(mMono[i]) * mMono[i];
            played += double(p) * p;
        }
        return 10 * std::log10(std::max(heard, 1e-20) / std::max(played, 1e-20));
    }
    double PeakBetween(std::string const& from, double plus, std::string const& to, double toPlus) const {
        auto [a, n] = Span(from, plus, to, toPlus);
        float peak = 0;
        for (size_t i = a; i < a + n; ++i) peak = std::max(peak, std::abs(mMono[i]));
        return 20 * std::log10(std::max(peak, 1e-10f));
    }
    bool Valid() const {
        return !mMono.empty() && std::all_of(mMarks.begin(), mMarks.end(), [](auto const& mark) { return mark.second >= 0; });
    }
private:
    static constexpr size_t kRate = 44100;
    std::pair<size_t, size_t> Span(std::string const& from, double plus, std::string const& to, double toPlus) const {
        if (Marked(from) < 0 || Marked(to) < 0) return {0, 0};
        double a = Marked(from) + plus, b = Marked(to) + toPlus;
        size_t first = size_t(std::clamp(a, 0.0, Seconds()) * kRate), last = size_t(std::clamp(b, 0.0, Seconds()) * kRate);
        return {first, last > first ? last - first : 0};
    }
    double Level(size_t at, size_t n) const {
        double sum = 0;
        for (size_t i = at; i < at + n; ++i) sum += double(mMono[i]) * mMono[i];
        return 10 * std::log10(std::max(sum / double(n), 1e-20));
    }

    std::vector<float> mMono;
    std::map<std::string, double> mMarks;
    size_t mOnset = 0;
};

// A piece of the data set decoded to one channel.
std::vector<float> DecodePiece(std::string const& file) {
    std::vector<float> mono;
    OggVorbis_File ogg;
    if (ov_fopen(file.c_str(), &ogg) != 0) return mono;
    int channels = ov_info(&ogg, -1)->channels, section = 0;
    std::vector<char> bytes(65536);
    for (long got; (got = ov_read(&ogg, bytes.data(), int(bytes.size()), 0, 2, 1, &section)) > 0;)
        for (long i = 0; i + 2 * channels <= got; i += 2 * channels) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) {
                int16_t v;
                std::memcpy(&v, bytes.data() + i + 2 * c, 2);
                sum += float(v) / 32768.f;
            }
            mono.push_back(sum / float(channels));
        }
    ov_clear(&ogg);
    return mono;
}

// What a player hears in the front end, recorded: the music starts with the name entry of the
// first start and plays on under every screen the menu opens, the options' music slider is
// heard as it moves, Mute silences everything at once (the OK click too), fast typing does not
// pile its clicks up to full scale, and in the pause menu's options, where every sound of the
// game is paused, the music slider is silent while it moves and its own sample sounds at the new
// level when it is let go.
double MusicSlider() {
    TSlider* slider = GetCast<TSlider>(Child("musiclevelslider"));
    return slider ? slider->GetValue() : -1;
}

void HearTheFrontEnd(Steps& s) {
    UntilScreen(s, "the new player dialog opens", "scripts/newplayer.lua");
    Mark(s, "name entry");
    Wait(s, "listen to the name entry", 1500);
    Type(s, "type a name", "Ann");
    Click(s, "confirm the name", 400, 358);
    UntilScreen(s, "the main menu opens", "scripts/mainmenu.lua");
    Wait(s, "listen to the menu", 1500);
    Click(s, "open the options", 170, 286);
    UntilScreen(s, "the options open", "scripts/options.lua");
    Mark(s, "options");
    Wait(s, "listen to the options", 2000);
    Mark(s, "music lowered");
    Drag(s, "drag the music level down", SliderX(0.75f), 231, SliderX(0.1f));
    Mark(s, "music low");
    Note(s, "low level", [] { return MusicSlider(); });
    Wait(s, "listen to the low music", 2500);
    Mark(s, "music low end");
    Drag(s, "drag the music level up", SliderX(0.1f), 231, SliderX(1.0f));
    Mark(s, "music high");
    Note(s, "high level", [] { return MusicSlider(); });
    Wait(s, "listen to the loud music", 2500);
    Mark(s, "music high end");
    Click(s, "mute", 440, 404);
    Mark(s, "muted");
    Wait(s, "listen to the silence", 1000);
    Click(s, "OK while muted", 562, 454);
    UntilScreen(s, "back at the menu, muted", "scripts/mainmenu.lua");
    Click(s, "open the options to unmute", 170, 286);
    UntilScreen(s, "the options open again", "scripts/options.lua");
    Mark(s, "unmuting");
    Click(s, "unmute", 440, 404);
    Click(s, "OK unmuted", 562, 454);
    UntilScreen(s, "back at the menu, unmuted", "scripts/mainmenu.lua");
    for (auto [screen, x, y, closeX, closeY] : {std::tuple{"credits", 410, 234, 700, 558}, std::tuple{"hiscores", 410, 286, 562, 454},
                                                std::tuple{"awards", 410, 182, 562, 454}}) {
        std::string name = screen;
        Click(s, "open the " + name, x, y);
        UntilScreen(s, "the " + name + " open", "scripts/" + name + ".lua");
        Wait(s, "listen to the " + name, 1500);
        Click(s, "close the " + name, closeX, closeY);
        UntilScreen(s, "back at the menu from the " + name, "scripts/mainmenu.lua");
    }
    Click(s, "open the players", 170, 234);
    UntilScreen(s, "the players open", "scripts/chooseplayer.lua");
    Click(s, "add a player", 238, 454);
    UntilScreen(s, "the new player dialog opens over the players", "scripts/newplayer.lua");
    Mark(s, "typing");
    for (int i = 0; i < 8; ++i) {
        for (char c : std::string("abcdefghijklmnop")) s.push_back(Replay::Text("type fast", 5, uint16_t(c)));
        for (int k = 0; k < 16; ++k) s.push_back(Replay::Text("rub out fast", 5, 8));
    }
    Mark(s, "typing end");
    Type(s, "type the second name", "Bo");
    Click(s, "confirm the second name", 310, 358);
    UntilScreen(s, "back at the players", "scripts/chooseplayer.lua");
    Click(s, "OK", 562, 454);
    UntilScreen(s, "back at the menu from the players", "scripts/mainmenu.lua");
    Mark(s, "front end end");
    Click(s, "new game", 170, 182);
    Until(s, "the lane loads", [] { return InScene("lane") && Actor("hero") && MainScene()->IsFadeDone(); });
    s.push_back(Replay::Key("press Escape", 300, TEvent::kEscape, 53, true));
    s.push_back(Replay::Text("press Escape (its text)", 0, TEvent::kEscape));
    s.push_back(Replay::Key("release Escape", 40, TEvent::kEscape, 53, false));
    UntilScreen(s, "the pause screen opens", "scripts/pause.lua");
    Click(s, "the options from the pause screen", 400, 306);
    UntilScreen(s, "the options open over the game", "scripts/options.lua");
    Mark(s, "paused options");
    Wait(s, "listen to the paused game", 1000);
    Mark(s, "paused slider");
    Drag(s, "move the music slider in the pause", SliderX(1.0f), 231, SliderX(0.5f));
    Mark(s, "paused slider let go");
    Wait(s, "listen to the sample", 800);
    Mark(s, "paused slider end");
    Click(s, "mute in the pause", 440, 404);
    Mark(s, "muted in the pause");
    Click(s, "OK in the pause", 562, 454);
    UntilScreen(s, "back at the pause screen", "scripts/pause.lua");
    Click(s, "resume", 400, 258);
    Until(s, "the game goes on", [] { return TopModalName() == "gametop"; });
    Wait(s, "listen to the muted game", 1500);
    Mark(s, "muted game");
    CloseAndConfirm(s);
}

TEST_F(Playthrough, TheFrontEndIsNeverSilentAndItsSlidersAndMuteAreHeard) {
    std::string folder = mRoot;
    ASSERT_EQ(Run(kLooseTree, [folder](Steps& s) {
        RecordTheRun(folder);
        HearTheFrontEnd(s);
    }, 110), "OK");
    Recording heard(folder);
    ASSERT_TRUE(heard.Valid()) << "nothing was recorded, or the sound device keeps no clock";
    // The music never stops from the name entry to the game, bar the muted stretch (the
    // recording of silence is exact zeros, -90 dB). The typing runs into the field's length,
    // so refusals sound too.
    for (auto [from, to] : {std::pair{"name entry", "music high end"}, std::pair{"unmuting", "front end end"}}) {
        auto [level, at] = heard.QuietestBetween(from, 0.6, to, 0);
        EXPECT_GT(level, -70) << "a gap in the music " << at + 0.6 << " s after the mark \"" << from << "\"";
    }
    // The level follows the slider: from 0.75 down to about 0.1, then up to 1, measured against
    // the menu's piece over the same stretch of it.
    std::vector<float> piece = DecodePiece(std::string(QM_PROJECT_DIR) + "/assets/audio/music/mainmenumusic.ogg");
    ASSERT_FALSE(piece.empty());
    double before = heard.GainOverPieceBetween(piece, "options", 0.2, "music lowered", 0);
    double low = heard.GainOverPieceBetween(piece, "music low", 0.3, "music low end", 0);
    double high = heard.GainOverPieceBetween(piece, "music high", 0.3, "music high end", 0);
    double lowLevel = heard.Marked("low level"), highLevel = heard.Marked("high level");
    ASSERT_TRUE(lowLevel > 0 && lowLevel < 0.3 && highLevel > 0.9) << lowLevel << ", " << highLevel;
    // Within 2 dB, which still tells 0.75 (-2.5 dB) from 1 (0 dB).
    double constexpr kLevelTolerance = 2.0;
    EXPECT_NEAR(before, 20 * std::log10(0.75), kLevelTolerance) << "at 0.75";
    EXPECT_NEAR(low, 20 * std::log10(lowLevel), kLevelTolerance) << "at " << lowLevel;
    EXPECT_NEAR(high, 20 * std::log10(highLevel), kLevelTolerance) << "at " << highLevel;
    EXPECT_LT(heard.PeakBetween("muted", 0.15, "unmuting", 0), -80) << "a sound came through the mute";
    EXPECT_LT(heard.PeakBetween("typing", 0, "typing end", 0.3), -1.5) << "fast typing piles its clicks up";
    EXPECT_LT(heard.PeakBetween("paused options", 0.2, "paused slider", 0), -80) << "the paused game is heard";
    // The drag presses at 0.18 s and moves from 0.22 s. The mixer runs in steps of 23 ms, so the
    // 0.4 s of wall clock to the release come out between 0.37 and 0.42 s on the recording's
    // clock, and the sample may start a step before the release's own mark: it is looked for
    // from 0.1 s before that mark.
    EXPECT_LT(heard.PeakBetween("paused slider", 0.2, "paused slider let go", -0.1), -80) << "the paused slider is heard while it moves";
    EXPECT_GT(heard.PeakBetween("paused slider let go", -0.1, "paused slider end", 0), -30)
        << "the paused slider's sample is not heard on release";
    EXPECT_LT(heard.PeakBetween("muted in the pause", 0.15, "muted game", 0), -80) << "a sound came through the mute";
}

}  // namespace
}  // namespace playthrough
