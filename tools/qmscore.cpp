// qmscore: turns a text score (tools/music/*.txt) into a Standard MIDI File that plays the score's
// loop a given number of times, and prints the loop's length in samples at a given rate.
//   qmscore SCORE.txt OUT.mid PASSES RATE
//
// A score is a list of lines:
//   tempo BPM                         quarter notes a minute
//   meter BEATS                       beats (quarter notes) in a bar
//   inst NAME PROGRAM|drums [vol=V] [pan=P] [reverb=R] [chorus=C] [vel=V] [legato=L] [octave=O]
//   pattern NAME STEP : TOKENS        an accompaniment figure of steps STEP beats long
//   section NAME [from OTHER]         a section; "from" copies OTHER's lines first
//     chords: C | Am F | G7 ...       one chord a bar, or several sharing the bar evenly
//     NAME: NOTES | NOTES ...         a melody for the instrument, bars parted by '|'
//     NAME: PATTERN OCTAVE            the instrument plays the pattern on each chord
//     -NAME                           the instrument is silent in this section
//   form A A B A                      the sections of one pass of the loop
// Comments start with a '#' at the start of a line or after a blank. Melody notes are a pitch ("c", "f#", "bb", with an octave digit that carries on until the
// next one, "c4" being middle C), "r" for a rest or "-" to hold the previous note, each with an
// optional ":BEATS" whose length carries on too; "c4+e4+g4" sounds together; "!p", "!mf", "!f"
// set the loudness. Pattern tokens are chord tones (0 the root, 1 the next tone up, -1 the top
// tone an octave down...), "x" for the whole chord, "." to hold, "r" for a rest; on a drums
// instrument they are drum names or key numbers joined by '+'.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a text score into MIDI bytes in two stages. Score::Read parses the lines into instruments,
// patterns, sections and the form, leaving each part's line as text; Score::Write then walks the
// form, parses those texts and collects note events at absolute ticks, one list for each
// instrument. The lists are sorted and turned into track bytes at the end, because notes are not
// produced in playing order. Read has to run before Write, which needs the instruments and the
// form. An error anywhere ends the program through Fail, which takes its position from gFile and
// gLine.
constexpr int kTicks = 480;  // MIDI ticks a quarter note

// Volume, pan, reverb and chorus are clamped to 0..127 when the track is written, and velocity
// when each note is. The octave and velocity are starting values that a part can override.
struct Instrument {
    std::string name;
    int channel = 0, program = 0, volume = 100, pan = 64, reverb = 40, chorus = 0, velocity = 80, octave = 4;
    // Share of a note's written length that sounds: at 0.92 a quarter note of 480 ticks is
    // released after 442.
    double legato = 0.92;
    bool drums = false;
};

// The step is in beats and becomes ticks in PlayPattern, which starts again at the first token
// when the tokens run out.
struct Pattern {
    double step = 1;
    std::vector<std::string> tokens;
};

struct Section {
    std::vector<std::string> chords;             // one entry a bar
    // Kept as text until the section is played, so a pattern may be defined further down the score
    // than the section that uses it.
    std::map<std::string, std::string> parts;    // instrument -> its line
    // The section's header line, which errors found while playing it report.
    int line = 0;
};

// Ticks are absolute here; TrackBytes turns them into the differences that MIDI stores.
struct Event {
    long tick;
    int order;  // note-offs before note-ons at the same tick
    unsigned char bytes[3];
};

// Counts lines during Read; PlaySection sets it back to the header line of the section being
// played.
int gLine = 0;
std::string gFile;

// Never returns, so callers go on without an error path: an iterator tested just before the call,
// for instance, is valid after it.
[[noreturn]] void Fail(std::string const& what) {
    std::fprintf(stderr, "qmscore: %s:%d: %s\n", gFile.c_str(), gLine, what.c_str());
    std::exit(1);
}

std::vector<std::string> Split(std::string const& text, char by) {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(text);
    while (std::getline(in, cur, by)) out.push_back(cur);
    // getline reports no empty field after a final separator, so it is added here. "c4+" thus
    // gives "c4" and "", and the empty part is refused as a note instead of being ignored.
    if (!text.empty() && text.back() == by) out.push_back("");
    return out;
}

std::vector<std::string> Words(std::string const& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string Trim(std::string const& s) {
    // The carriage return is cut only at the end, where a file with CR LF line ends leaves one.
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// A comment runs from a '#' at the start of a line or after a blank ("f#4" is a note).
std::string StripComment(std::string const& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

double Number(std::string const& s) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The whole text has to be used up, so "12x" is refused and not read as 12.
    if (s.empty() || *end) Fail("not a number: \"" + s + "\"");
    return v;
}

// The pitch class of a note name's letter and accidental ("c" 0 ... "b" 11), and how many
// characters it took.
int PitchClass(std::string const& s, size_t& used) {
    // The two tables run in parallel: the position of a letter here picks its semitone below, so
    // "g" at position 4 gives 7.
    static std::string const letters = "cdefgab";
    static int const classes[] = {0, 2, 4, 5, 7, 9, 11};
    if (s.empty()) Fail("empty note");
    // Capitals are accepted because chord roots such as "Am" come through here as well as melody
    // notes.
    size_t at = letters.find(char(std::tolower(s[0])));
    if (at == std::string::npos) Fail("not a note: \"" + s + "\"");
    int pc = classes[at];
    used = 1;
    // Only the second character can be an accidental, so "bb" is the letter b lowered by one, 11 -
    // 1 = 10.
    if (s.size() > 1 && s[1] == '#') ++pc, used = 2;
    else if (s.size() > 1 && s[1] == 'b') --pc, used = 2;
    // Brings results past either end back into 0..11: "cb" gives -1 and becomes 11, "b#" gives 12
    // and becomes 0.
    return (pc + 12) % 12;
}

// A chord symbol's tones as semitones above the root, and its root's and bass's pitch classes.
struct Chord {
    int root = 0, bass = 0;
    std::vector<int> tones;
};

// Reads the root, then looks up all that is left before the slash as the quality, by exact match.
// "Am7/G" gives root 9, the tones 0, 3, 7, 10 and bass 7. Without a slash the bass equals the
// root, which ChordTone takes to mean that there is no separate bass.
Chord ParseChord(std::string const& symbol) {
    Chord c;
    std::string s = symbol, slash;
    // The bass is cut off first, since the quality table has no entries with a slash.
    if (size_t at = s.find('/'); at != std::string::npos) slash = s.substr(at + 1), s = s.substr(0, at);
    size_t used = 0;
    c.root = PitchClass(s, used);
    std::string q = s.substr(used);
    static std::map<std::string, std::vector<int>> const qualities = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},     {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}},   {"sus4", {0, 5, 7}},      {"sus2", {0, 2, 7}},      {"dim", {0, 3, 6}},
        {"add9", {0, 4, 7, 14}}, {"6", {0, 4, 7, 9}},      {"m6", {0, 3, 7, 9}},     {"5", {0, 7}},
        {"9", {0, 4, 7, 10, 14}}, {"madd9", {0, 3, 7, 14}}, {"7sus4", {0, 5, 7, 10}}, {"aug", {0, 4, 8}}};
    auto it = qualities.find(q);
    if (it == qualities.end()) Fail("unknown chord: \"" + symbol + "\"");
    c.tones = it->second;
    c.bass = c.root;
    if (!slash.empty()) c.bass = PitchClass(slash, used);
    return c;
}

// The chord tone of an index, as a MIDI key, with the root at the given octave.
int ChordTone(Chord const& c, int index, int octave) {
    int n = int(c.tones.size());
    // Rounds towards minus infinity, so that k stays within 0..n-1 for negative indexes too. With
    // three tones, index 3 gives wrap 1 and k 0, the root an octave up; index -1 gives wrap -1 and
    // k 2, the fifth an octave down. Plain division would give wrap 0 and k -1 for the latter.
    int wrap = index >= 0 ? index / n : -((-index + n - 1) / n);
    int k = index - wrap * n;
    // MIDI key 60 is middle C, hence the added one: octave 4 and root 0 give 12 * 5 = 60.
    int root = 12 * (octave + 1) + c.root;
    // A slash chord's bass takes the place of index 0 alone, at the nearest key below the root.
    // C/G in octave 4 gives 60 - 5 = 55, while index 3 is still the C at 72.
    if (index == 0 && c.bass != c.root) return root - ((c.root - c.bass + 12) % 12);
    return root + c.tones[size_t(k)] + 12 * wrap;
}

int DrumKey(std::string const& name) {
    static std::map<std::string, int> const kit = {
        {"kick", 36}, {"rim", 37}, {"snare", 38}, {"clap", 39}, {"hat", 42}, {"pedal", 44}, {"open", 46},
        {"tomlo", 45}, {"tommid", 47}, {"tomhi", 50}, {"crash", 49}, {"ride", 51}, {"tamb", 54}, {"cowbell", 56},
        {"bongo", 60}, {"conga", 63}, {"shaker", 70}, {"block", 76}, {"blocklo", 77}, {"triangle", 81}};
    auto it = kit.find(name);
    // Names are tried first; other text has to be a key number, or Number ends the run.
    if (it != kit.end()) return it->second;
    return int(Number(name));
}

class Score {
public:
    // Handles one line at a time, keywords first and the lines of the open section after them.
    // Instruments have to be declared above the sections that use them, but the form may name
    // sections that come later, as Write looks them up.
    void Read(std::string const& path) {
        gFile = path;
        std::ifstream in(path);
        if (!in) Fail("cannot read the score");
        std::string current;
        for (std::string raw; std::getline(in, raw);) {
            ++gLine;
            std::string line = Trim(StripComment(raw));
            if (line.empty()) continue;
            std::vector<std::string> w = Words(line);
            if (w[0] == "tempo" && w.size() == 2) mBpm = Number(w[1]);
            else if (w[0] == "meter" && w.size() == 2) mMeter = Number(w[1]);
            else if (w[0] == "inst" && w.size() >= 3) AddInstrument(w);
            else if (w[0] == "pattern") AddPattern(line);
            else if (w[0] == "section" && (w.size() == 2 || (w.size() == 4 && w[2] == "from"))) {
                current = w[1];
                if (w.size() == 4) {
                    if (!mSections.count(w[3])) Fail("no section " + w[3] + " to copy");
                    // Copies the section as it stands now; lines added to the other section
                    // afterwards do not reach this one.
                    mSections[current] = mSections[w[3]];
                } else {
                    mSections[current] = Section();
                }
                // Set after the copy, which brings the other section's line number with it.
                mSections[current].line = gLine;
            } else if (w[0] == "form") {
                mForm.assign(w.begin() + 1, w.end());
            } else if (!current.empty() && line[0] == '-') {
                // Removes a part that was copied with "from"; naming an instrument without a part
                // here has no effect.
                mSections[current].parts.erase(line.substr(1));
            } else if (!current.empty() && line.find(':') != std::string::npos) {
                // Splits at the first colon only, since the colons of note lengths such as "c4:2"
                // belong to the value. An unknown instrument is refused here, and PlaySection
                // relies on that.
                std::string key = Trim(line.substr(0, line.find(':'))), value = line.substr(line.find(':') + 1);
                if (key == "chords") mSections[current].chords = Bars(value);
                else if (!FindInstrument(key)) Fail("no instrument " + key);
                else mSections[current].parts[key] = value;
            } else {
                Fail("cannot read \"" + line + "\"");
            }
        }
        if (mForm.empty()) Fail("no form");
    }

    // Writes the loop `passes` times; returns the loop's length in quarter notes.
    double Write(std::string const& path, int passes) {
        // Runs parallel to mInstruments: the same index picks an instrument and its events.
        std::vector<std::vector<Event>> tracks(mInstruments.size());
        long tick = 0;
        for (int pass = 0; pass < passes; ++pass)
            for (std::string const& name : mForm) {
                auto it = mSections.find(name);
                if (it == mSections.end()) Fail("form names no section " + name);
                tick = PlaySection(it->second, tick, tracks);
            }
        double beats = double(tick) / kTicks / passes;
        std::string midi = "MThd";
        // The header chunk holds six bytes: format 1 (tracks played together), the number of
        // tracks and the ticks in a quarter note. The extra track carries the tempo.
        Put32(midi, 6);
        Put16(midi, 1);
        Put16(midi, uint16_t(tracks.size() + 1));
        Put16(midi, kTicks);
        std::string tempo;
        // Zero bytes are appended as single characters, because a string literal would end at the
        // first of them. This one is the delta time of the tempo event.
        tempo += '\0';
        tempo += "\xFF\x51\x03";
        uint32_t us = TempoMicroseconds();
        // Three bytes, high byte first: 120 beats a minute are 500000 microseconds, stored as 7,
        // 161, 32.
        tempo += char(us >> 16), tempo += char(us >> 8), tempo += char(us);
        tempo += '\0';
        tempo += "\xFF\x2F";
        tempo += '\0';
        AppendTrack(midi, tempo);
        for (size_t i = 0; i < tracks.size(); ++i) AppendTrack(midi, TrackBytes(mInstruments[i], tracks[i]));
        std::ofstream out(path, std::ios::binary);
        out << midi;
        if (!out) Fail("cannot write " + path);
        return beats;
    }

    // MIDI stores the tempo as whole microseconds for each quarter note. main computes the loop's
    // length from this rounded value too, so the two agree: 130 beats a minute give 461538, not
    // 461538.46.
    uint32_t TempoMicroseconds() const { return uint32_t(std::lround(60e6 / mBpm)); }

private:
    void AddInstrument(std::vector<std::string> const& w) {
        Instrument inst;
        inst.name = w[1];
        if (w[2] == "drums") {
            // Channel 9, counted from 0, is the percussion channel of General MIDI. All drum
            // instruments share it, each with its own track.
            inst.drums = true, inst.channel = 9;
        } else {
            inst.program = int(Number(w[2]));
            inst.channel = mNextChannel++;
            // Melodic instruments pass over the drum channel: the tenth one gets 10. That leaves
            // fifteen channels for them, and a sixteenth melodic instrument is refused.
            if (inst.channel == 9) inst.channel = mNextChannel++;
            if (inst.channel > 15) Fail("too many instruments");
        }
        for (size_t i = 3; i < w.size(); ++i) {
            size_t eq = w[i].find('=');
            if (eq == std::string::npos) Fail("not key=value: " + w[i]);
            std::string k = w[i].substr(0, eq);
            double v = Number(w[i].substr(eq + 1));
            if (k == "vol") inst.volume = int(v);
            else if (k == "pan") inst.pan = int(v);
            else if (k == "reverb") inst.reverb = int(v);
            else if (k == "chorus") inst.chorus = int(v);
            else if (k == "vel") inst.velocity = int(v);
            else if (k == "legato") inst.legato = v;
            else if (k == "octave") inst.octave = int(v);
            else Fail("unknown setting " + k);
        }
        mInstruments.push_back(inst);
    }

    void AddPattern(std::string const& line) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) Fail("a pattern needs ':'");
        std::vector<std::string> head = Words(line.substr(0, colon));
        if (head.size() != 3) Fail("pattern NAME STEP : TOKENS");
        Pattern p;
        p.step = Number(head[2]);
        p.tokens = Words(line.substr(colon + 1));
        // PlayPattern takes its token index modulo the number of tokens, so an empty list must not
        // get past this point.
        if (p.tokens.empty() || p.step <= 0) Fail("an empty pattern");
        mPatterns[head[1]] = p;
    }

    Instrument const* FindInstrument(std::string const& name) const {
        for (auto const& i : mInstruments)
            if (i.name == name) return &i;
        return nullptr;
    }

    // Blank bars are dropped, so a '|' at either end of a line adds nothing. A silent bar has to
    // be written with a rest, or the bar count comes out short.
    static std::vector<std::string> Bars(std::string const& text) {
        std::vector<std::string> bars;
        for (std::string const& b : Split(text, '|'))
            if (!Trim(b).empty()) bars.push_back(Trim(b));
        return bars;
    }

    // A meter of 4 gives 1920 ticks and one of 3.5 gives 1680.
    long BarTicks() const { return std::lround(mMeter * kTicks); }

    // Plays every part from the same start tick, each into its own instrument's track, and returns
    // the tick where the next section begins. That tick follows from the number of bars, not from
    // where the last note ends, so closing rests count.
    long PlaySection(Section const& s, long start, std::vector<std::vector<Event>>& tracks) {
        gLine = s.line;
        size_t bars = s.chords.size();
        for (auto const& [name, line] : s.parts) {
            // Read let in only parts of known instruments, so the lookup finds one, and its
            // distance from the first is the track index.
            size_t index = size_t(FindInstrument(name) - mInstruments.data());
            std::vector<std::string> w = Words(line);
            // A first word that names a pattern decides how the line is read; a pattern called "c"
            // would hide any melody that starts with that word.
            if (!w.empty() && mPatterns.count(w[0])) {
                if (bars == 0) Fail("a pattern without chords");
                PlayPattern(mInstruments[index], mPatterns[w[0]], w, s.chords, start, tracks[index]);
            } else {
                size_t played = PlayMelody(mInstruments[index], Bars(line), start, tracks[index]);
                // Without a chords line the first melody, in the order of instrument names, sets
                // the number of bars, and the melodies after it have to match.
                if (bars == 0) bars = played;
                if (played != bars) Fail(name + " has " + std::to_string(played) + " bars, the section " +
                                         std::to_string(bars));
            }
        }
        if (bars == 0) Fail("an empty section");
        return start + long(bars) * BarTicks();
    }

    // Adds the note-on and the note-off together, so a track's list is not in time order until
    // TrackBytes sorts it. A key outside MIDI's range ends the run, whereas the velocity is
    // clamped.
    void Note(std::vector<Event>& track, Instrument const& inst, int key, int velocity, long on, long off) {
        if (key < 0 || key > 127) Fail("a note out of range");
        // The lower limit is 1 because MIDI reads a note-on with velocity 0 as a note-off.
        velocity = std::max(1, std::min(127, velocity));
        track.push_back({on, 1, {uint8_t(0x90 | inst.channel), uint8_t(key), uint8_t(velocity)}});
        // Lasts at least one tick. With both events on the same tick the note-off would sort
        // before its own note-on, and the note would go on sounding.
        track.push_back({std::max(on + 1, off), 0, {uint8_t(0x80 | inst.channel), uint8_t(key), 0}});
    }

    // A note is held back until the next note, a rest or the end of the part, because a "-" may
    // still lengthen it, even across a bar line. The octave and the length carry over from bar to
    // bar but start afresh with each call, that is, with each section. Returns the number of bars
    // for PlaySection to compare.
    size_t PlayMelody(Instrument const& inst, std::vector<std::string> const& bars, long start,
                      std::vector<Event>& track) {
        int octave = inst.octave, velocity = inst.velocity;
        double length = 1;
        long tick = start;
        std::vector<int> held;  // the keys of the last note, which "-" lengthens
        long heldOn = 0, heldEnd = 0;
        auto flush = [&] {
            for (int key : held) Note(track, inst, key, velocity, heldOn, heldOn + std::lround((heldEnd - heldOn) * inst.legato));
            held.clear();
        };
        for (size_t b = 0; b < bars.size(); ++b) {
            long barStart = start + long(b) * BarTicks();
            // Lengths are rounded to ticks one by one, so a bar may miss its end by a tick: in a
            // meter of 1, lengths of 0.34, 0.33 and 0.33 make 163 + 158 + 158 = 479 of 480.
            // Anything further off is an error.
            if (std::labs(tick - barStart) > 1) Fail("bar " + std::to_string(b + 1) + " of " + inst.name + " does not fill the meter");
            // Starts from the exact bar line again, so that rounding does not add up over the
            // bars.
            tick = barStart;
            for (std::string token : Words(bars[b])) {
                if (token[0] == '!') {
                    static std::map<std::string, int> const levels = {{"!pp", 45}, {"!p", 60}, {"!mp", 72}, {"!mf", 84}, {"!f", 98}, {"!ff", 112}};
                    if (!levels.count(token)) Fail("unknown loudness " + token);
                    // The levels stand as listed for an instrument with velocity 80 and scale with
                    // it otherwise: "!f" at velocity 100 gives 98 * 100 / 80 = 122. Note limits
                    // what goes above 127.
                    velocity = levels.at(token) * inst.velocity / 80;
                    continue;
                }
                // The length comes off before the token is compared, so "-:2" and "r:2" work like
                // notes with a length.
                if (size_t colon = token.find(':'); colon != std::string::npos) {
                    length = Number(token.substr(colon + 1));
                    token = token.substr(0, colon);
                }
                long ticks = std::lround(length * kTicks);
                if (token == "-") {
                    // Moves only the end, so the note is struck once. After a rest no keys are
                    // held, and the silence just goes on.
                    heldEnd = tick + ticks;
                } else {
                    flush();
                    if (token != "r") {
                        for (std::string const& part : Split(token, '+')) {
                            size_t used = 0;
                            int pc = PitchClass(part, used);
                            // Carries on within a stack of notes too: "c4+e+g" puts all three in
                            // octave 4.
                            if (used < part.size()) octave = int(Number(part.substr(used)));
                            held.push_back(12 * (octave + 1) + pc);
                        }
                        heldOn = tick, heldEnd = tick + ticks;
                    }
                }
                tick += ticks;
            }
        }
        flush();
        long end = start + long(bars.size()) * BarTicks();
        if (std::labs(tick - end) > 1) Fail("the last bar of " + inst.name + " does not fill the meter");
        return bars.size();
    }

    // Plays the pattern afresh on each chord, from its first token. The part's words after the
    // pattern name are an optional octave and an optional velocity, as in "NAME 2 70"; both fall
    // back on the instrument's own.
    void PlayPattern(Instrument const& inst, Pattern const& p, std::vector<std::string> const& w,
                     std::vector<std::string> const& chords, long start, std::vector<Event>& track) {
        int octave = w.size() > 1 ? int(Number(w[1])) : inst.octave;
        int velocity = w.size() > 2 ? int(Number(w[2])) : inst.velocity;
        long step = std::lround(p.step * kTicks);
        for (size_t b = 0; b < chords.size(); ++b) {
            std::vector<std::string> symbols = Words(chords[b]);
            // Bars drops blank entries, so there is at least one symbol to divide by. Two chords
            // in a bar of 1920 ticks get 960 each.
            long barStart = start + long(b) * BarTicks(), share = BarTicks() / long(symbols.size());
            for (size_t c = 0; c < symbols.size(); ++c) {
                // "%" repeats the chord before it, but the pattern still starts again there.
                Chord chord = symbols[c] == "%" ? mLastChord : ParseChord(symbols[c]);
                mLastChord = chord;
                long from = barStart + long(c) * share, to = from + share;
                std::vector<int> keys;
                long on = 0, off = 0;
                int accent = 0;
                auto flush = [&] {
                    for (int key : keys) Note(track, inst, key, velocity + accent, on, on + std::lround((off - on) * inst.legato));
                    keys.clear();
                };
                size_t i = 0;
                for (long t = from; t < to; t += step, ++i) {
                    // The pattern repeats or is cut to fit the chord: with steps of 240 ticks, a
                    // chord of 960 ticks uses the first four tokens, and one of 1920 uses eight.
                    std::string const& token = p.tokens[i % p.tokens.size()];
                    // The last step stops where the chord does: steps of 720 ticks in a chord of
                    // 1920 last 720, 720 and 480.
                    long end = std::min(to, t + step);
                    if (token == ".") {
                        off = end;
                        continue;
                    }
                    // Comes before the accent and the times are changed, because flush still reads
                    // those of the note that is ending.
                    flush();
                    // Steps that fall on the start of the bar are struck a little harder; a second
                    // chord in the bar gets no accent.
                    accent = (t - barStart) % BarTicks() == 0 ? 8 : 0;
                    on = t, off = end;
                    if (token == "r") continue;
                    if (inst.drums) {
                        for (std::string const& d : Split(token, '+')) keys.push_back(DrumKey(d));
                    } else if (token == "x") {
                        // Goes through ChordTone from index 0, so a slash chord sounds its bass in
                        // place of the root.
                        for (size_t k = 0; k < chord.tones.size(); ++k) keys.push_back(ChordTone(chord, int(k), octave));
                    } else {
                        for (std::string const& d : Split(token, '+')) keys.push_back(ChordTone(chord, int(Number(d)), octave));
                    }
                }
                // Ends the notes with the chord, so that none is held into the next harmony.
                flush();
            }
        }
    }

    // MIDI files store numbers with the high byte first.
    static void Put16(std::string& s, uint16_t v) { s += char(v >> 8), s += char(v); }
    static void Put32(std::string& s, uint32_t v) { Put16(s, uint16_t(v >> 16)), Put16(s, uint16_t(v)); }
    // Writes MIDI's variable-length number: groups of seven bits, highest first, with the top bit
    // set on all but the last. The groups come out lowest first and are therefore reversed: 480 =
    // 3 * 128 + 96 becomes 0x83 0x60. Five groups are enough for 32 bits.
    static void PutVar(std::string& s, uint32_t v) {
        char bytes[5];
        int n = 0;
        bytes[n++] = char(v & 0x7F);
        while (v >>= 7) bytes[n++] = char(0x80 | (v & 0x7F));
        while (n) s += bytes[--n];
    }
    // The length stands before the data, so the body has to be complete when it gets here.
    static void AppendTrack(std::string& midi, std::string const& body) {
        midi += "MTrk";
        Put32(midi, uint32_t(body.size()));
        midi += body;
    }

    // Takes the events by value because it sorts them.
    std::string TrackBytes(Instrument const& inst, std::vector<Event> events) const {
        // Note-offs go first within a tick so that a key struck again just as it is released, as
        // happens with a legato of 1, is not silenced by the earlier note's release.
        std::stable_sort(events.begin(), events.end(), [](Event const& a, Event const& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::string body;
        auto control = [&](int number, int value) {
            PutVar(body, 0);
            body += char(0xB0 | inst.channel), body += char(number), body += char(std::max(0, std::min(127, value)));
        };
        // Channel volume, pan, reverb and chorus are set at time 0, ahead of the notes.
        control(7, inst.volume);
        control(10, inst.pan);
        control(91, inst.reverb);
        control(93, inst.chorus);
        // Drum instruments send no program change.
        if (!inst.drums) {
            PutVar(body, 0);
            body += char(0xC0 | inst.channel), body += char(inst.program);
        }
        long last = 0;
        for (Event const& e : events) {
            PutVar(body, uint32_t(e.tick - last));
            last = e.tick;
            body.append(reinterpret_cast<char const*>(e.bytes), 3);
        }
        // The track ends right at its last event, so a closing rest is not in the file; it counts
        // only in the length that Write returns.
        PutVar(body, 0);
        body += "\xFF\x2F";
        body += '\0';
        return body;
    }

    double mBpm = 100, mMeter = 4;
    // The next channel for a melodic instrument.
    int mNextChannel = 0;
    std::vector<Instrument> mInstruments;
    std::map<std::string, Pattern> mPatterns;
    std::map<std::string, Section> mSections;
    std::vector<std::string> mForm;
    Chord mLastChord;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: qmscore SCORE.txt OUT.mid PASSES RATE\n");
        return 2;
    }
    Score score;
    score.Read(argv[1]);
    // Text that is not a number reads as 0 and so gives one pass.
    int passes = std::max(1, std::atoi(argv[3]));
    double beats = score.Write(argv[2], passes);
    // The length of a single pass, whatever the number of passes: 16 beats at 120 a minute are 8
    // seconds, which prints 352800 at a rate of 44100.
    double seconds = beats * score.TempoMicroseconds() / 1e6;
    std::printf("%ld\n", std::lround(seconds * std::atof(argv[4])));
    return 0;
}
