// qmsoundgen: synthesises the game's sound effects and the rooms' ambience loops from code (Ogg
// Vorbis, mono), the same on every run: every random choice comes from a generator with a fixed
// seed; and finishes the Speex voice files. tools/make-assets runs it; the music is made from
// scores instead (qmscore).
//   qmsoundgen ASSETS                       the effects and ambience into ASSETS
//   qmsoundgen voice FILE.spx SERIAL BYTES  gives a Speex file a fixed stream serial and the
//                                           "WAVESIZE:" header of its decoded length in bytes
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;
bool gFailed = false;

using Buffer = std::vector<float>;

std::string EncodeVorbis(Buffer const& samples, int serial, float quality) {
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 1, kRate, quality);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "qmsoundgen");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    std::string out;
    auto drain = [&](bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<char const*>(page.header), page.header_len);
            out.append(reinterpret_cast<char const*>(page.body), page.body_len);
        }
    };
    ogg_packet header, commentPacket, codebook;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebook);
    drain(true);
    size_t done = 0;
    while (true) {
        size_t n = std::min<size_t>(1024, samples.size() - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            std::copy(samples.begin() + long(done), samples.begin() + long(done + n), buffer[0]);
        }
        vorbis_analysis_wrote(&dsp, int(n));
        done += n;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                drain(false);
            }
        }
        if (n == 0) break;
    }
    drain(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

void SaveOgg(fs::path const& path, Buffer samples, int serial, float quality = 0.1f) {
    for (float& s : samples) s = std::clamp(s, -0.98f, 0.98f);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << EncodeVorbis(samples, serial, quality);
    if (!out) {
        std::fprintf(stderr, "qmsoundgen: cannot write %s\n", path.c_str());
        gFailed = true;
    }
}

// --- building blocks ---

// A fixed-seed generator, so every run makes the same files.
class Random {
public:
    explicit Random(uint32_t seed) : mState(seed * 2654435761u + 1) {}
    uint32_t Next() {
        mState ^= mState << 13, mState ^= mState >> 17, mState ^= mState << 5;
        return mState;
    }
    double Uniform() { return Next() / 4294967296.0; }
    double Range(double a, double b) { return a + (b - a) * Uniform(); }
    float Noise() { return float(Uniform() * 2 - 1); }

private:
    uint32_t mState;
};

long Samples(double seconds) { return std::lround(seconds * kRate); }

// A two-pole resonant band-pass (the constant-peak form), its centre changeable as it runs.
class BandPass {
public:
    BandPass(double hz, double q) { Tune(hz, q); }
    void Tune(double hz, double q) {
        double w = 2 * M_PI * hz / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        mB0 = alpha / a0, mA1 = -2 * std::cos(w) / a0, mA2 = (1 - alpha) / a0;
    }
    float operator()(float x) {
        double y = mB0 * x - mB0 * mX2 - mA1 * mY1 - mA2 * mY2;
        mX2 = mX1, mX1 = x, mY2 = mY1, mY1 = y;
        return float(y);
    }

private:
    double mB0 = 0, mA1 = 0, mA2 = 0, mX1 = 0, mX2 = 0, mY1 = 0, mY2 = 0;
};

class LowPass {
public:
    explicit LowPass(double hz) : mK(1 - std::exp(-2 * M_PI * hz / kRate)) {}
    float operator()(float x) { return mY += float(mK * (x - mY)); }

private:
    double mK;
    float mY = 0;
};

// Adds a sound into the buffer at a time; with `wrap` whatever runs past the end continues at
// the start, so a loop's last events ring on into its first moments.
void AddAt(Buffer& into, Buffer const& sound, double at, float gain = 1, bool wrap = false) {
    long start = Samples(at), n = long(into.size());
    for (size_t i = 0; i < sound.size(); ++i) {
        long k = start + long(i);
        if (wrap) k = ((k % n) + n) % n;
        if (k >= 0 && k < n) into[size_t(k)] += gain * sound[i];
    }
}

// A struck tone: partials (frequency ratio, level, decay time) under a quick attack.
Buffer Strike(double seconds, double hz, std::vector<std::array<double, 3>> const& partials, float gain) {
    Buffer b(size_t(Samples(seconds)));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate, v = 0;
        for (auto const& [ratio, level, decay] : partials) v += level * std::exp(-t / decay) * std::sin(2 * M_PI * hz * ratio * t);
        b[i] = float(gain * v * std::min(1.0, t * 400));
    }
    return b;
}

double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A tone sliding from one pitch to another, fading out; or noise in place of the tone.
Buffer Blip(double seconds, double hzFrom, double hzTo, float gain, bool noise) {
    Buffer buf(size_t(Samples(seconds)));
    double phase = 0;
    uint32_t lfsr = 0xACE1u;
    for (size_t i = 0; i < buf.size(); ++i) {
        double t = double(i) / buf.size();
        phase += 2 * M_PI * (hzFrom + (hzTo - hzFrom) * t) / kRate;
        lfsr = (lfsr >> 1) ^ (-(lfsr & 1u) & 0xB400u);
        double v = noise ? ((lfsr & 0xFF) / 127.5 - 1.0) : std::sin(phase);
        buf[i] = float(gain * v * (1 - t) * std::min(1.0, t * 50));
    }
    return buf;
}

// Band-passed noise under an attack-decay envelope: rustles, swishes, taps.
Buffer NoiseBurst(Random& rnd, double seconds, double hz, double q, double attack, double decay, float gain) {
    Buffer b(size_t(Samples(seconds)));
    BandPass filter(hz, q);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        double env = std::min(1.0, t / attack) * std::exp(-std::max(0.0, t - attack) / decay);
        b[i] = float(gain * env) * filter(rnd.Noise());
    }
    return b;
}

Buffer Mix(std::vector<Buffer> const& parts) {
    size_t n = 0;
    for (auto const& p : parts) n = std::max(n, p.size());
    Buffer out(n, 0.f);
    for (auto const& p : parts) AddAt(out, p, 0);
    return out;
}

Buffer Concat(Buffer a, Buffer const& b, double gapSeconds = 0) {
    a.resize(a.size() + size_t(Samples(gapSeconds)), 0.f);
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// --- effects ---

// A footstep: a body thump and the floor's own sound.
Buffer Footstep(std::string const& floor, uint32_t seed) {
    Random rnd(seed);
    double pitch = rnd.Range(0.9, 1.1);
    if (floor == "wood")
        return Mix({Strike(0.12, 95 * pitch, {{1, 1, 0.03}, {2.3, 0.4, 0.015}}, 0.45f),
                    NoiseBurst(rnd, 0.1, 900 * pitch, 1.2, 0.002, 0.02, 0.5f)});
    if (floor == "stone")
        return Mix({Strike(0.08, 160 * pitch, {{1, 1, 0.015}}, 0.3f),
                    NoiseBurst(rnd, 0.08, 3200 * pitch, 1.5, 0.001, 0.012, 0.6f)});
    if (floor == "grass")
        return Mix({NoiseBurst(rnd, 0.25, 4200 * pitch, 0.8, 0.03, 0.06, 0.35f),
                    NoiseBurst(rnd, 0.2, 700, 1, 0.01, 0.03, 0.15f)});
    Buffer b(size_t(Samples(0.22)), 0.f);  // gravel: a crunch of small stones
    for (int i = 0; i < 40; ++i)
        AddAt(b, NoiseBurst(rnd, 0.02, rnd.Range(1800, 5000), 2, 0.0005, 0.004, float(rnd.Range(0.1, 0.35))),
              0.15 * std::pow(rnd.Uniform(), 1.6));
    AddAt(b, Strike(0.1, 110 * pitch, {{1, 1, 0.025}}, 0.3f), 0);
    return b;
}

// A creak: a rough tone whose pitch wanders, as a hinge or a lid turns.
Buffer Creak(Random& rnd, double seconds, double hzFrom, double hzTo, float gain) {
    Buffer b(size_t(Samples(seconds)));
    double phase = 0;
    BandPass body(1100, 2);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / b.size();
        double hz = hzFrom + (hzTo - hzFrom) * t + 25 * std::sin(2 * M_PI * 3.1 * t * seconds);
        phase += hz / kRate;
        double saw = 2 * (phase - std::floor(phase)) - 1;
        double grit = 0.6 + 0.4 * rnd.Uniform();
        double env = std::sin(M_PI * t) * grit;
        b[i] = gain * body(float(saw * env));
    }
    return b;
}

Buffer MetalClick(Random& rnd, float gain) {
    return Mix({NoiseBurst(rnd, 0.05, 2500, 3, 0.0005, 0.006, gain),
                Strike(0.12, 1250, {{1, 1, 0.03}, {2.76, 0.6, 0.02}}, gain * 0.3f)});
}

Buffer PageRustle(Random& rnd, double seconds, float gain) {
    Buffer b(size_t(Samples(seconds)));
    BandPass filter(2000, 0.7);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / b.size();
        filter.Tune(1500 + 3500 * t, 0.8);
        double flutter = 0.5 + 0.5 * std::abs(std::sin(2 * M_PI * 23 * t * seconds + 3 * t));
        b[i] = float(gain * std::sin(M_PI * t) * flutter) * filter(rnd.Noise());
    }
    return b;
}

Buffer Arpeggio(std::vector<int> const& steps, double spacing, double ring, float gain) {
    Buffer b(size_t(Samples(spacing * double(steps.size()) + ring)), 0.f);
    for (size_t i = 0; i < steps.size(); ++i)
        AddAt(b, Strike(ring, NoteHz(steps[i]), {{1, 1, ring / 4}, {2, 0.5, ring / 6}, {3.01, 0.25, ring / 9}}, gain),
              spacing * double(i));
    return b;
}

void Effects(fs::path const& assets) {
    fs::path const sfx = assets / "audio/sfx";
    for (int i = 1; i <= 4; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "sfx_typing_%02d.ogg", i);
        SaveOgg(sfx / name, Blip(0.04 + 0.01 * i, 2000 + 300 * i, 1500, 0.3f, true), 200 + i);
    }
    SaveOgg(sfx / "clicksound_ground_invalid.ogg", Blip(0.12, 300, 180, 0.3f, false), 210);
    SaveOgg(sfx / "button_click.ogg", Blip(0.06, 1200, 900, 0.5f, false), 211);
    SaveOgg(sfx / "button_over.ogg", Blip(0.04, 1600, 1700, 0.25f, false), 212);
    // Taking an item: a rising sparkle.
    SaveOgg(sfx / "pickup.ogg", Arpeggio({15, 19, 22, 27}, 0.05, 0.4, 0.22f), 213);
    Random rnd(7);
    // Doors: a creak and the thump of the leaf against its frame; a latch.
    SaveOgg(sfx / "door_open.ogg",
            Concat(Creak(rnd, 0.7, 330, 520, 0.35f), Strike(0.3, 70, {{1, 1, 0.08}, {1.5, 0.5, 0.05}}, 0.4f), -0.1), 214);
    SaveOgg(sfx / "door_close.ogg",
            Mix({Strike(0.4, 62, {{1, 1, 0.09}, {1.6, 0.5, 0.05}}, 0.55f), NoiseBurst(rnd, 0.2, 500, 1, 0.002, 0.04, 0.5f)}),
            221);
    SaveOgg(sfx / "door_locked.ogg",
            Concat(Concat(MetalClick(rnd, 0.5f), MetalClick(rnd, 0.45f), 0.02), MetalClick(rnd, 0.5f), 0.05), 222);
    SaveOgg(sfx / "inv_rollover.ogg", Blip(0.05, 900, 1100, 0.3f, false), 216);
    // The options' samples of each volume group.
    SaveOgg(sfx / "button_rollover.ogg", Blip(0.08, 1400, 1500, 0.4f, false), 217);
    SaveOgg(sfx / "button_rollover_music.ogg", Arpeggio({3, 7, 10, 15}, 0.12, 0.6, 0.25f), 218);
    SaveOgg(sfx / "button_rollover_vox.ogg",
            [] {
                // a short hummed "mm-hm", the pitch rising and falling as a voice does
                Buffer b(size_t(Samples(0.5)));
                double phase = 0;
                for (size_t i = 0; i < b.size(); ++i) {
                    double t = double(i) / kRate, hz = t < 0.22 ? 190 + 30 * t : 230 - 60 * (t - 0.28);
                    phase += 2 * M_PI * hz / kRate;
                    double env = std::sin(M_PI * std::min(1.0, t / 0.22)) * (t < 0.22) +
                                 std::sin(M_PI * std::clamp((t - 0.28) / 0.22, 0.0, 1.0)) * (t >= 0.28);
                    b[i] = float(0.35 * env * (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase)));
                }
                return b;
            }(),
            219);
    SaveOgg(sfx / "gate_open.ogg",
            [] {
                // an iron hinge: a rising squeal over a low rattle
                Buffer squeal = Blip(0.8, 380, 720, 0.3f, false), rattle = Blip(0.8, 90, 60, 0.25f, true);
                for (size_t i = 0; i < squeal.size(); ++i) squeal[i] += rattle[i];
                return squeal;
            }(),
            220);
    SaveOgg(sfx / "award.ogg", Arpeggio({3, 7, 10, 15, 19}, 0.09, 0.9, 0.2f), 215);
    SaveOgg(sfx / "chest_open.ogg",
            Concat(Creak(rnd, 0.5, 240, 300, 0.3f), Strike(0.25, 120, {{1, 1, 0.05}, {2.1, 0.4, 0.03}}, 0.4f), -0.05), 223);
    // Using an item: a soft knock and a small chime.
    SaveOgg(sfx / "item_use.ogg", Concat(NoiseBurst(rnd, 0.06, 800, 1.5, 0.002, 0.015, 0.5f), Arpeggio({10, 15}, 0.06, 0.35, 0.2f)),
            224);
    SaveOgg(sfx / "diary_open.ogg",
            Concat(Strike(0.15, 140, {{1, 1, 0.03}}, 0.4f), PageRustle(rnd, 0.35, 0.4f), -0.05), 225);
    SaveOgg(sfx / "diary_page.ogg", PageRustle(rnd, 0.4, 0.45f), 226);
    SaveOgg(sfx / "diary_close.ogg", Mix({PageRustle(rnd, 0.15, 0.3f), Strike(0.2, 120, {{1, 1, 0.04}}, 0.5f)}), 227);
    SaveOgg(sfx / "dialog_slide.ogg",
            [&] {
                Buffer b(size_t(Samples(0.3)));
                BandPass filter(600, 1);
                for (size_t i = 0; i < b.size(); ++i) {
                    double t = double(i) / b.size();
                    filter.Tune(600 + 2400 * t, 1);
                    b[i] = float(0.5 * std::sin(M_PI * t)) * filter(rnd.Noise());
                }
                return b;
            }(),
            228);
    SaveOgg(sfx / "minigame_catch.ogg", Arpeggio({15, 22}, 0.06, 0.4, 0.25f), 229);
    SaveOgg(sfx / "minigame_miss.ogg", Blip(0.3, 420, 200, 0.35f, false), 230);
    SaveOgg(sfx / "minigame_win.ogg", Arpeggio({3, 7, 10, 15, 10, 15, 19, 22}, 0.1, 0.8, 0.18f), 231);
    SaveOgg(sfx / "minigame_start.ogg", Arpeggio({-2, 3, 7}, 0.12, 0.5, 0.22f), 232);
    int serial = 240;
    for (char const* floor : {"wood", "stone", "grass", "gravel"})
        for (int v = 1; v <= 2; ++v, ++serial)
            SaveOgg(sfx / ("footstep_" + std::string(floor) + "_" + std::to_string(v) + ".ogg"),
                    Footstep(floor, uint32_t(serial * 31 + v)), serial);
}

// --- ambience ---

constexpr double kLoopSeconds = 30;
constexpr double kFadeSeconds = 1.5;

// A bed of sound one loop long plus a fade, folded into a loop: the loop's first moments are
// faded over from what follows its end (equal power, the two being unrelated noise), so its
// last sample runs on into its first.
Buffer FoldBed(Buffer bed, double seconds = kLoopSeconds, double fadeSeconds = kFadeSeconds) {
    size_t n = size_t(Samples(seconds)), fade = size_t(Samples(fadeSeconds));
    bed.resize(n + fade, 0.f);
    Buffer out(bed.begin(), bed.begin() + long(n));
    for (size_t i = 0; i < fade; ++i) {
        double w = double(i) / fade;
        out[i] = float(bed[i] * std::sin(w * M_PI / 2) + bed[n + i] * std::cos(w * M_PI / 2));
    }
    return out;
}

size_t BedLength() { return size_t(Samples(kLoopSeconds + kFadeSeconds)); }

// Wind: noise through a band-pass whose centre and level swell in slow gusts.
Buffer Wind(Random& rnd, float gain) {
    Buffer b(BedLength());
    BandPass filter(400, 0.9);
    double p1 = rnd.Uniform() * 6, p2 = rnd.Uniform() * 6;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        double gust = 0.55 + 0.3 * std::sin(2 * M_PI * t / 7.3 + p1) + 0.15 * std::sin(2 * M_PI * t / 2.9 + p2);
        if (i % 64 == 0) filter.Tune(250 + 500 * gust, 1.1);
        b[i] = float(gain * gust) * filter(rnd.Noise());
    }
    return FoldBed(b);
}

// Water: low rumbling noise that laps in uneven waves.
Buffer Water(Random& rnd, float gain) {
    Buffer b(BedLength());
    LowPass low(700);
    BandPass lap(900, 1.5);
    double p[3] = {rnd.Uniform() * 6, rnd.Uniform() * 6, rnd.Uniform() * 6};
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        double wave = 0.6 + 0.2 * std::sin(2 * M_PI * t / 3.1 + p[0]) + 0.12 * std::sin(2 * M_PI * t / 1.3 + p[1]) +
                      0.08 * std::sin(2 * M_PI * t / 0.7 + p[2]);
        float n = rnd.Noise();
        b[i] = float(gain * wave) * (low(n) * 1.6f + 0.5f * float(std::max(0.0, wave - 0.6)) * lap(n));
    }
    return FoldBed(b);
}

// A fire's low roar.
Buffer Roar(Random& rnd, float gain) {
    Buffer b(BedLength());
    LowPass low(180), low2(400);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        double flicker = 0.8 + 0.2 * std::sin(2 * M_PI * t / 1.7) * std::sin(2 * M_PI * t / 0.43);
        float n = rnd.Noise();
        b[i] = float(gain * flicker) * (low(n) * 3 + low2(n) * 0.5f);
    }
    return FoldBed(b);
}

// Events scattered over the loop with their tails wrapped round to its start.
void Scatter(Buffer& loop, Random& rnd, double perSecond, std::function<Buffer(Random&)> const& make, float gain) {
    int count = int(std::lround(perSecond * kLoopSeconds));
    for (int i = 0; i < count; ++i) AddAt(loop, make(rnd), rnd.Uniform() * kLoopSeconds, gain, true);
}

Buffer Silence() { return Buffer(size_t(Samples(kLoopSeconds)), 0.f); }

Buffer Chirp(Random& rnd) {
    double base = rnd.Range(2600, 4200), sweep = rnd.Range(-1400, 1800), len = rnd.Range(0.05, 0.14);
    int notes = 1 + int(rnd.Uniform() * 5);
    Buffer phrase;
    for (int k = 0; k < notes; ++k) {
        Buffer c(size_t(Samples(len)));
        double phase = 0;
        for (size_t i = 0; i < c.size(); ++i) {
            double t = double(i) / c.size();
            phase += 2 * M_PI * (base + sweep * t + 300 * std::sin(2 * M_PI * 40 * t * len)) / kRate;
            c[i] = float(std::sin(M_PI * t) * std::sin(phase));
        }
        phrase = Concat(phrase, c, phrase.empty() ? 0 : rnd.Range(0.03, 0.09));
    }
    return phrase;
}

Buffer Crackle(Random& rnd) {
    return NoiseBurst(rnd, 0.03, rnd.Range(1500, 5000), 1.5, 0.0003, rnd.Range(0.002, 0.008), float(rnd.Range(0.2, 1)));
}

Buffer Croak(Random& rnd) {
    double hz = rnd.Range(280, 420);
    int pulses = 2 + int(rnd.Uniform() * 3);
    Buffer b;
    for (int k = 0; k < pulses; ++k)
        b = Concat(b, Strike(0.06, hz, {{1, 1, 0.02}, {2, 0.7, 0.015}, {3, 0.4, 0.01}}, 1), b.empty() ? 0 : 0.015);
    return b;
}

Buffer Tick(double hz, float gain) {
    return Strike(0.05, hz, {{1, 1, 0.006}, {1.73, 0.6, 0.004}, {2.9, 0.3, 0.003}}, gain);
}

// A bell far off: the partials of a cast bell, dulled by the distance.
Buffer Bell(double hz) {
    Buffer b = Strike(4, hz, {{0.5, 0.6, 1.8}, {1, 1, 1.2}, {1.19, 0.5, 0.9}, {1.5, 0.4, 0.7}, {2, 0.5, 0.6}, {2.5, 0.2, 0.4}}, 1);
    LowPass dull(1800);
    for (float& s : b) s = dull(s);
    return b;
}

void Ambience(fs::path const& assets) {
    fs::path const dir = assets / "audio/ambience";
    Random rnd(11);
    // The hall: one tall clock, tick and tock a second apart.
    Buffer hall = Silence();
    for (int s = 0; s < int(kLoopSeconds); ++s) AddAt(hall, Tick(s % 2 ? 2100 : 2500, 0.25f), s + 0.5, 1, true);
    AddAt(hall, Wind(rnd, 0.03f), 0);
    SaveOgg(dir / "hall.ogg", hall, 401);

    Buffer garden = Wind(rnd, 0.1f);
    Scatter(garden, rnd, 0.5, Chirp, 0.12f);
    SaveOgg(dir / "garden.ogg", garden, 402);

    Buffer kitchen = Roar(rnd, 0.12f);
    Scatter(kitchen, rnd, 9, Crackle, 0.35f);
    Scatter(kitchen, rnd, 0.4, [](Random& r) { return NoiseBurst(r, 0.1, 700, 1, 0.001, 0.03, 1); }, 0.4f);
    SaveOgg(dir / "kitchen.ogg", kitchen, 403);

    Buffer pond = Water(rnd, 0.12f);
    Scatter(pond, rnd, 0.25, Croak, 0.12f);
    Scatter(pond, rnd, 0.3, [](Random& r) { return Blip(0.06, r.Range(500, 800), r.Range(900, 1400), 1, false); }, 0.06f);
    SaveOgg(dir / "pond.ogg", pond, 404);

    Buffer lane = Wind(rnd, 0.12f);
    for (double at : {3.0, 4.4, 5.8, 7.2, 18.0, 19.4}) AddAt(lane, Bell(at < 10 ? 392 : 330), at, 0.05f, true);
    Scatter(lane, rnd, 0.15, Chirp, 0.06f);
    SaveOgg(dir / "lane.ogg", lane, 405);

    // The workshop: three clocks of their own rates, and now and then a gear's whirr.
    Buffer workshop = Wind(rnd, 0.07f);  // the room's own quiet air
    for (double period : {1.0, 0.75, 0.5})
        for (double at = 0; at < kLoopSeconds - 1e-6; at += period)
            AddAt(workshop, Tick(1800 + 1200 * period, 0.12f + 0.08f * float(period)), at + 0.11 * period, 1, true);
    Scatter(workshop, rnd, 0.1, [](Random& r) { return Creak(r, 0.6, 700, 900, 1); }, 0.05f);
    SaveOgg(dir / "workshop.ogg", workshop, 406);
}

// A raven's "kraa": a harsh buzz through the throat's resonance, falling at its end.
Buffer Caw(Random& rnd) {
    Buffer b(size_t(Samples(0.32)));
    BandPass throat(1300, 2.5), nasal(2600, 3);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / b.size();
        phase += (520 - 140 * t * t) / kRate;
        double saw = 2 * (phase - std::floor(phase)) - 1, env = std::min(1.0, t * 12) * (1 - t * t);
        float x = float(env * (saw + 0.4 * rnd.Noise()));
        b[i] = 0.9f * throat(x) + 0.5f * nasal(x);
    }
    return b;
}

Buffer Splash(Random& rnd, float gain) {
    Buffer b = NoiseBurst(rnd, 0.7, 1200, 0.6, 0.005, 0.15, gain);
    for (int i = 0; i < 6; ++i)
        AddAt(b, Blip(0.05, rnd.Range(400, 700), rnd.Range(900, 1600), gain * 0.4f, false), 0.08 + 0.4 * rnd.Uniform());
    return b;
}

// A few bees: buzzing tones with their own wavering pitch, as a loop of four seconds.
Buffer Bees(Random& rnd) {
    double const seconds = 4;
    Buffer b(size_t(Samples(seconds + 1)), 0.f);
    BandPass wings(900, 1.5);
    for (int bee = 0; bee < 3; ++bee) {
        double base = rnd.Range(190, 250), phase = 0, wob = rnd.Uniform() * 6;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = double(i) / kRate;
            phase += base * (1 + 0.03 * std::sin(2 * M_PI * t * 1.7 + wob + bee)) / kRate;
            double saw = 2 * (phase - std::floor(phase)) - 1;
            b[i] += float(0.25 * (0.6 + 0.4 * std::sin(2 * M_PI * t * 0.9 + wob)) * saw);
        }
    }
    for (float& s : b) s = wings(s);
    return FoldBed(b, seconds, 0.5);
}

// The effects the rooms' scripts play for their own props.
void PropEffects(fs::path const& assets) {
    fs::path const sfx = assets / "audio/sfx";
    Random rnd(23);
    Buffer knock;
    for (int k = 0; k < 3; ++k)
        knock = Concat(knock, Mix({Strike(0.12, 130, {{1, 1, 0.025}, {2.4, 0.5, 0.012}}, 0.5f),
                                   NoiseBurst(rnd, 0.06, 1100, 1.2, 0.001, 0.01, 0.5f)}),
                       knock.empty() ? 0 : 0.06);
    SaveOgg(sfx / "knock.ogg", knock, 250);
    SaveOgg(sfx / "splash.ogg", Splash(rnd, 0.6f), 251);
    SaveOgg(sfx / "bees.ogg", Bees(rnd), 252);
    Buffer fire = Roar(rnd, 0.2f);
    fire = FoldBed(Buffer(fire.begin(), fire.begin() + Samples(7)), 6, 1);
    for (int i = 0; i < 60; ++i) AddAt(fire, Crackle(rnd), rnd.Uniform() * 6, 0.5f, true);
    SaveOgg(sfx / "fire.ogg", fire, 253);
    SaveOgg(sfx / "clock_tick.ogg", Tick(2300, 0.5f), 254);
    SaveOgg(sfx / "dial_click.ogg", Concat(MetalClick(rnd, 0.35f), MetalClick(rnd, 0.25f), 0.015), 255);
    SaveOgg(sfx / "lock_open.ogg",
            Concat(MetalClick(rnd, 0.5f), Strike(0.3, 180, {{1, 1, 0.05}, {2.76, 0.5, 0.03}}, 0.5f), 0.08), 256);
    SaveOgg(sfx / "raven_caw.ogg", Concat(Caw(rnd), Caw(rnd), 0.12), 257);
    SaveOgg(sfx / "fish_catch.ogg", Mix({Splash(rnd, 0.45f), Concat(Buffer(size_t(Samples(0.15)), 0.f), Arpeggio({15, 19, 22}, 0.07, 0.5, 0.2f))}),
            258);
    SaveOgg(sfx / "page_turn.ogg", PageRustle(rnd, 0.4, 0.45f), 259);
}

// --- voice files ---

uint32_t OggCrc(unsigned char const* data, size_t len) {
    uint32_t crc = 0;
    for (size_t i = 0; i < len; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

struct OggPage {
    std::string bytes;  // header, segment table and body
    size_t BodyAt() const { return 27 + uint8_t(bytes[26]); }
};

std::vector<OggPage> SplitPages(std::string const& ogg) {
    std::vector<OggPage> pages;
    for (size_t at = 0; at + 27 <= ogg.size();) {
        if (ogg.compare(at, 4, "OggS") != 0) return {};
        size_t segments = uint8_t(ogg[at + 26]), len = 27 + segments;
        if (at + len > ogg.size()) return {};
        for (size_t s = 0; s < segments; ++s) len += uint8_t(ogg[at + 27 + s]);
        if (at + len > ogg.size()) return {};
        pages.push_back({ogg.substr(at, len)});
        at += len;
    }
    return pages;
}

void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
}

// The Speex encoder picks a random stream serial and writes no length; a fixed serial keeps the
// files the same on every run, and the "WAVESIZE:" extra header (a packet of its own page after
// the comment's, counted in the Speex header) tells the decoder the line's length before it is
// decoded.
int FinishVoice(char const* file, uint32_t serial, unsigned long pcmBytes) {
    std::ifstream f(file, std::ios::binary);
    std::string ogg((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    f.close();
    std::vector<OggPage> pages = SplitPages(ogg);
    if (pages.size() < 3 || pages[0].bytes.compare(pages[0].BodyAt(), 8, "Speex   ") != 0 ||
        pages[0].bytes.size() < pages[0].BodyAt() + 80) {
        std::fprintf(stderr, "qmsoundgen: %s is not an Ogg Speex stream\n", file);
        return 1;
    }
    uint32_t extra = 0;
    std::memcpy(&extra, pages[0].bytes.data() + pages[0].BodyAt() + 68, 4);
    if (extra == 0) {
        Put32(pages[0].bytes, pages[0].BodyAt() + 68, 1);
        std::string size = "WAVESIZE:" + std::to_string(pcmBytes);
        OggPage header{pages[1].bytes.substr(0, 27)};
        header.bytes[5] = 0;                                   // no flags
        std::memset(header.bytes.data() + 6, 0, 8);            // granule 0
        header.bytes[26] = 1;
        header.bytes += char(size.size());
        header.bytes += size;
        std::vector<OggPage> with = {pages[0], pages[1], header};
        with.insert(with.end(), pages.begin() + 2, pages.end());
        pages.swap(with);
        for (size_t i = 0; i < pages.size(); ++i) Put32(pages[i].bytes, 18, uint32_t(i));  // page numbers
    }
    std::string out;
    for (OggPage& page : pages) {
        Put32(page.bytes, 14, serial);
        Put32(page.bytes, 22, 0);
        Put32(page.bytes, 22, OggCrc(reinterpret_cast<unsigned char const*>(page.bytes.data()), page.bytes.size()));
        out += page.bytes;
    }
    std::ofstream o(file, std::ios::binary | std::ios::trunc);
    o << out;
    return o ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "voice")
        return FinishVoice(argv[2], uint32_t(std::strtoul(argv[3], nullptr, 10)), std::strtoul(argv[4], nullptr, 10));
    if (argc != 2) {
        std::fprintf(stderr, "usage: qmsoundgen ASSETS | voice FILE.spx SERIAL BYTES\n");
        return 2;
    }
    Effects(argv[1]);
    Ambience(argv[1]);
    PropEffects(argv[1]);
    return gFailed ? 1 : 0;
}
