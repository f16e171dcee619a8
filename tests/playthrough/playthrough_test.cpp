// The play-through: the real game on the real data in assets/, driven only by timed input
// events through the platform's event poll (the replay source), from creating a player to the
// end of the adventure. It checks as it goes the scenes, the bag, the awards, the saved game
// and three frames read back from the screen; a failure names its step.
//
// Each run of the game is a child process with a fresh program state; both runs share one
// private home, so the second resumes the game the first saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <vorbis/vorbisfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../online/testhttpserver.h"
#include "actors/girl.h"
#include "engine/platform.h"
#include "events/replayeventsource.h"
#include "files/file.h"
#include "files/prefs.h"
#include "foundation/quillmark.h"
#include "gfx/cursormanager.h"
#include "gfx/flashminder.h"
#include "linux/browser.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "online/qmhiscores.h"
#include "scene/game.h"
#include "scene/scene.h"
#include "settings/settings.h"
#include "sound/soundmanager.h"
#include "startup/gamemain.h"
#include "text/textgraphic.h"
#include "text/textsprite.h"
#include "ui/windowhelpers.h"
#include "util/zrlog.h"
#include "widgets/button.h"
#include "widgets/slider.h"
#include "widgets/text.h"
#include "windows/modalwindow.h"
#include "windows/windowmanager.h"
#include "world/inventory.h"
#include "world/tgamestate.h"
#include "foundation/timer.h"
#include "privatehome.h"

namespace {

namespace fs = std::filesystem;
using Replay = TReplayEventSource;
using Steps = std::vector<Replay::Step>;

// The colours the data set's generator draws them in (tools/qmassetgen.cpp).
struct Rgb {
    int r, g, b;
};
constexpr Rgb kHeroDress{224, 48, 140};
constexpr Rgb kMenuButton{150, 80, 160};
constexpr Rgb kGardenSky{120, 180, 240};
constexpr Rgb kGardenLawn{80, 170, 70};
constexpr Rgb kIron{44, 44, 54};
constexpr Rgb kHudBar{60, 35, 70};

Replay* gReplay = nullptr;

// The story runs on a clock faster than the wall's; the front end on the real one.
bool gFastClock = false;
constexpr double kClockRate = 6.0;
uint64_t FastClockMs() {
    static auto const start = std::chrono::steady_clock::now();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}
int gSavedLevel = -1;
tVector2<float> gHeroAt;
std::string gReport;
FILE* gLog = nullptr;

std::vector<std::string> gMovies;  // the movies the game started, as its log says

// The game's own log goes to a file beside the report; a failure shows its end.
void LogToFile(char const* message) {
    if (std::strncmp(message, "MOVIE ", 6) == 0) gMovies.push_back(std::string(message + 6, std::strcspn(message + 6, "\n")));
    if (gLog) std::fputs(message, gLog);
}

bool MovieStarted(char const* name) { return std::find(gMovies.begin(), gMovies.end(), name) != gMovies.end(); }

TWindowManager* Manager() {
    TPlatform* platform = TPlatform::GetInstance();
    return platform ? platform->GetWindowManager() : nullptr;
}

str TopModalName() {
    TWindowManager* manager = Manager();
    TModalWindow* top = manager ? manager->GetTopModalWindow() : nullptr;
    return top ? top->GetName() : str();
}

tScene* MainScene() { return TheScene() ? *TheScene() : nullptr; }
tScene* CloseUp() { return SubScene() ? *SubScene() : nullptr; }

bool InScene(char const* name) {
    tScene* scene = MainScene();
    return g_pGame && scene && scene->GetName() == name;
}

tGirl* Actor(char const* name) {
    tScene* scene = MainScene();
    return scene ? scene->GetActorByName(name) : nullptr;
}

void Check(bool ok, std::string const& what) {
    if (!ok && gReplay) gReplay->Fail(what);
}

// Where the scene's actors stand and what they wait for, for a failure's report.
std::string ActorStates() {
    std::string out;
    tScene* scene = MainScene();
    if (!scene) return out;
    out += "\n  camera at (" + std::to_string(int(scene->GetCameraPosition().x)) + ", " +
           std::to_string(int(scene->GetCameraPosition().y)) + "), margin " +
           std::to_string(int(scene->GetCameraMargin().x));
    for (tGirl* actor : scene->GetActors()) {
        if (!actor) continue;
        char line[200];
        std::snprintf(line, sizeof line, "\n  %s at (%.0f, %.0f) going to (%.0f, %.0f), mode %d, waits 0x%x", actor->GetNameC(),
                      actor->GetPosition().x, actor->GetPosition().y, actor->GetFinalTarget().x,
                      actor->GetFinalTarget().y, int(actor->GetMode()), unsigned(actor->GetResumeMask()));
        out += line;
    }
    return out;
}

// --- input ---

Replay::Step At(std::string name, int32_t kind, std::function<bool(TSystemEvent&)> where, unsigned delayMs) {
    Replay::Step step = Replay::Move(std::move(name), delayMs, 0, 0);
    step.event.kind = kind;
    step.makeEvent = std::move(where);
    return step;
}

// A left click at a fixed screen point: move there, press, release.
void Click(Steps& steps, std::string const& name, int32_t x, int32_t y) {
    steps.push_back(Replay::Move(name + " (point)", 120, x, y));
    steps.push_back(Replay::Press(name, 60, x, y));
    steps.push_back(Replay::Release(name + " (release)", 60, x, y));
}

// A click on a point of the world of the main scene, placed on the screen where the camera
// shows it when the click happens.
void ClickWorld(Steps& steps, std::string const& name, std::function<tVector2<float>()> world) {
    auto where = [world](TSystemEvent& e) {
        tScene* scene = MainScene();
        if (!scene) return false;
        tVector2<float> p = world() - scene->GetCameraPosition();
        e.x = int32_t(std::lround(p.x));
        e.y = int32_t(std::lround(p.y));
        e.button = TSystemEvent::kButtonLeft;
        return e.x >= 0 && e.x < 800 && e.y >= 0 && e.y < 600;
    };
    steps.push_back(At(name + " (point)", TSystemEvent::kMouseMoved, where, 120));
    steps.push_back(At(name, TSystemEvent::kMouseDown, where, 60));
    steps.push_back(At(name + " (release)", TSystemEvent::kMouseUp, where, 60));
}

void UntilHeroStands(Steps& steps, std::string const& name);
void Until(Steps& steps, std::string const& name, std::function<bool()> condition, unsigned timeoutMs);
bool HeroFree();
std::string TextOf(char const* name);

// Whether the actor stands well inside the screen (the camera shows it).
bool OnScreen(char const* actor) {
    tGirl* girl = Actor(actor);
    if (!girl) return false;
    float x = girl->GetPosition().x - MainScene()->GetCameraPosition().x;
    return x > -20 && x < 780;
}

// Walks the hero along the floor towards an actor the camera does not show yet: up to three
// walks to the edge of the screen on its side (a walk to where she stands once it shows).
void BringIntoView(Steps& steps, std::string const& name, char const* actor) {
    Until(steps, name + " (the hero is free)", HeroFree, 60000);
    for (int i = 0; i < 3; ++i) {
        ClickWorld(steps, name + " (walk that way)", [actor] {
            tGirl* hero = Actor("hero");
            tGirl* girl = Actor(actor);
            if (!hero || !girl || OnScreen(actor)) return hero ? hero->GetPosition() : tVector2<float>(-1000, -1000);
            float camera = MainScene()->GetCameraPosition().x;
            float x = girl->GetPosition().x > camera + 400 ? camera + 740 : camera + 60;
            return tVector2<float>(x, 490);
        });
        UntilHeroStands(steps, name + " (walked)");
    }
}

// Clicks an actor where the camera shows it: a person a little above the feet, a thing in its
// picture.
void ClickTarget(Steps& steps, std::string const& name, char const* actor, float lift) {
    ClickWorld(steps, name, [actor, lift] {
        tGirl* girl = Actor(actor);
        if (!girl) return tVector2<float>(-1000, -1000);
        // People stand on their feet; things of a room hang from their picture's top left.
        static std::set<std::string> const kPeople{"hero", "keeper", "nell", "tobin", "raven"};
        if (kPeople.count(actor)) return girl->GetPosition() - tVector2<float>(0, lift);
        tVector2<float> size = girl->GetImageSize();
        return girl->GetPosition() + tVector2<float>(size.x / 2, std::min(size.y / 2, std::max(lift, 20.f)));
    });
}

// Clicks an actor once the hero has walked to where the camera shows it.
void ClickActor(Steps& steps, std::string const& name, char const* actor, float lift) {
    if (std::string(actor) != "hero") BringIntoView(steps, name, actor);
    ClickTarget(steps, name, actor, lift);
}

void Type(Steps& steps, std::string const& name, std::string const& text) {
    for (char c : text) {
        steps.push_back(Replay::Key(name, 40, uint8_t(c), 0, true));
        steps.push_back(Replay::Text(name, 0, uint16_t(uint8_t(c))));
        steps.push_back(Replay::Key(name, 20, uint8_t(c), 0, false));
    }
}

// On the fast clock a waiting time is given four times over: a loaded machine steps the game
// slower than that clock runs.
void Until(Steps& steps, std::string const& name, std::function<bool()> condition, unsigned timeoutMs = 20000) {
    steps.push_back(Replay::Until(name, std::move(condition), gFastClock ? 4 * timeoutMs : timeoutMs));
}

void Do(Steps& steps, std::string const& name, std::function<void()> action) {
    steps.push_back(Replay::Do(name, std::move(action)));
}

void UntilHeroStands(Steps& steps, std::string const& name) {
    Until(steps, name, [] {
        tGirl* hero = Actor("hero");
        return hero && hero->AtTarget();
    });
}

// --- frames read back ---

std::shared_ptr<TTexture> gFrame;

// With PLAYTHROUGH_FRAMES naming a folder, each checked frame is also written there (PPM).
void SaveFrameForInspection(std::string const& name, TColor32 const* pixels, unsigned pitch) {
    char const* folder = std::getenv("PLAYTHROUGH_FRAMES");
    if (!folder) return;
    std::string file = name;
    std::replace(file.begin(), file.end(), ' ', '_');
    std::ofstream out(std::string(folder) + "/" + file + ".ppm", std::ios::binary);
    out << "P6 800 600 255\n";
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            TColor32 c = pixels[size_t(y) * pitch + x];
            char rgb[3] = {char(c.Red()), char(c.Green()), char(c.Blue())};
            out.write(rgb, 3);
        }
}

// Captures the next finished frame, then hands its pixels to the check.
void CheckFrame(Steps& steps, std::string const& name, std::function<void(TColor32 const*, unsigned)> check) {
    Do(steps, name + " (capture)", [] {
        gFrame = TTexture::Create(800, 600, true);
        TRenderer::GetInstance()->SetCaptureTexture(gFrame);
        if (Manager()) Manager()->InvalidateScreen();
    });
    Until(steps, name + " (frame drawn)", [] { return TRenderer::GetInstance()->GetCaptureTexture() == nullptr; }, 5000);
    Do(steps, name, [check, name] {
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        if (!gFrame->Lock(&pixels, &pitch)) return Check(false, "the captured frame cannot be read");
        check(pixels, pitch);
        SaveFrameForInspection(name, pixels, pitch);
        gFrame->Unlock();
        gFrame.reset();
    });
}

// Waits, with no input, for the next frame the game draws of its own accord (nothing here
// invalidates the screen) and keeps its pixels in the slot.
void UnpromptedFrame(Steps& steps, std::string const& name, std::vector<TColor32>* slot) {
    Do(steps, name + " (capture)", [] {
        gFrame = TTexture::Create(800, 600, true);
        TRenderer::GetInstance()->SetCaptureTexture(gFrame);
    });
    Until(steps, name, [] { return TRenderer::GetInstance()->GetCaptureTexture() == nullptr; }, 1000);
    Do(steps, name + " (read)", [slot] {
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        if (!gFrame->Lock(&pixels, &pitch)) return Check(false, "the captured frame cannot be read");
        slot->clear();
        for (int y = 0; y < 600; ++y) slot->insert(slot->end(), pixels + size_t(y) * pitch, pixels + size_t(y) * pitch + 800);
        gFrame->Unlock();
        gFrame.reset();
    });
}

// Two frames drawn a while apart with no input in between: they differ where something moves.
void MovesWithoutInput(Steps& steps, std::string const& what) {
    static std::vector<TColor32> first, second;
    UnpromptedFrame(steps, what + ": a frame comes without input", &first);
    steps.push_back(Replay::Do(what + ": time passes", [] {}, 600));
    UnpromptedFrame(steps, what + ": another frame comes without input", &second);
    Do(steps, what + ": the frames differ", [what] {
        size_t changed = 0;
        for (size_t i = 0; i < first.size() && i < second.size(); ++i)
            if (first[i].Red() != second[i].Red() || first[i].Green() != second[i].Green()) ++changed;
        Check(changed > 20, what + ": nothing moved in 600 ms without input");
    });
}

bool Near(TColor32 c, Rgb want, int tolerance) {
    return std::abs(int(c.Red()) - want.r) <= tolerance && std::abs(int(c.Green()) - want.g) <= tolerance &&
           std::abs(int(c.Blue()) - want.b) <= tolerance;
}

// How many pixels of the box (clipped to the frame) are near the colour.
int CountNear(TColor32 const* pixels, unsigned pitch, int x0, int y0, int x1, int y1, Rgb want, int tolerance) {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, 600); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, 800); ++x)
            if (Near(pixels[size_t(y) * pitch + x], want, tolerance)) ++count;
    return count;
}

// The lowest row of the box with the ink colour of the dialogs' texts; -1 without ink.
int LowestInk(TColor32 const* pixels, unsigned pitch, int x0, int x1, int y0, int y1) {
    for (int y = y1 - 1; y >= y0; --y)
        if (CountNear(pixels, pitch, x0, y, x1, y + 1, {50, 25, 60}, 40) > 0) return y;
    return -1;
}

// The whole of a file, empty when it cannot be read.
std::string FileText(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// --- what is heard ---
// A run can record what reaches the speakers through the audio library's wave-file driver,
// chosen before the game opens its sound device. Marks note when the steps happened on the
// device's own clock of mixed sound, which is the recording's time: a sound started at a mark
// is in the recording from the mark on, however far the mixer runs behind the wall clock.

std::string gMarksFile;

void RecordTheRun(std::string const& folder) {
    std::string conf = folder + "/alsoft.conf";
    std::ofstream(conf) << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                        << "[wave]\nfile = " << folder << "/heard.wav\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    gMarksFile = folder + "/marks.txt";
    std::ofstream(gMarksFile, std::ios::trunc);
}

void Mark(Steps& s, std::string const& name) {
    Do(s, "mark " + name, [name] {
        TSoundManager* sound = TSoundManager::GetInstance();
        std::ofstream(gMarksFile, std::ios::app) << name << "|" << (sound ? sound->GetOutputTime() : -1) << "\n";
    });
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


// --- the two runs ---

void CreatePlayerAndStart(Steps& s, bool menuOpens = true) {
    Until(s, "the new player dialog opens", [] { return TopModalName() == "scripts/newplayer.lua"; });
    Type(s, "type the player's name", "Ava");
    Click(s, "confirm the name", 400, 358);  // OK alone, in the middle
    if (!menuOpens) return;
    Until(s, "the main menu opens", [] { return TopModalName() == "scripts/mainmenu.lua"; });
    CheckFrame(s, "the menu shows its buttons on its sky", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 64, 164, 276, 200, kMenuButton, 30) > 3000, "no new-game button at (60, 160)");
        Check(CountNear(p, pitch, 0, 0, 800, 30, {40, 30, 80}, 30) > 10000, "no night sky along the top");
    });
}

void StartNewGame(Steps& s) {
    Do(s, "no movie yet", [] { gMovies.clear(); });
    Click(s, "new game", 170, 182);
    Until(s, "the lane loads", [] { return InScene("lane") && Actor("hero"); });
    Until(s, "the intro plays", [] { return MovieStarted("movies/intro.swf"); });
    Until(s, "the intro has ended", [] { return !g_FlashMinder.IsActive(); }, 30000);
    MovesWithoutInput(s, "the lane's scenery");
}

// Escape as the platform sends it: the key, its character, the release.
void PressEscape(Steps& s, std::string const& name, unsigned delayMs) {
    s.push_back(Replay::Key(name, delayMs, TEvent::kEscape, 53, true));
    s.push_back(Replay::Text(name + " (its text)", 0, TEvent::kEscape));
    s.push_back(Replay::Key(name + " (release)", 40, TEvent::kEscape, 53, false));
}

// Escape opens the pause screen and stays there; a second Escape resumes, and so does Resume.
void PauseAndResume(Steps& s) {
    PressEscape(s, "press Escape", 100);
    Until(s, "the pause screen opens", [] { return TopModalName() == "scripts/pause.lua"; });
    s.push_back(Replay::Do("still paused a moment later", [] {
        Check(TopModalName() == "scripts/pause.lua", "the key that opened the pause closed it");
    }, 400));
    PressEscape(s, "press Escape again", 100);
    Until(s, "Escape resumes the game", [] { return TopModalName() == "gametop"; }, 3000);
    PressEscape(s, "pause once more", 300);
    Until(s, "the pause screen opens again", [] { return TopModalName() == "scripts/pause.lua"; });
    Click(s, "resume the game", 400, 258);
    Until(s, "the game goes on", [] { return TopModalName() == "gametop"; });
}

// Whether the actor shows the scene string of that label as its speech just now.
bool Says(char const* actor, char const* label) {
    tGirl* girl = Actor(actor);
    std::shared_ptr<TTextSprite> const& text = girl ? girl->GetTextSprite() : nullptr;
    if (!text || !text->GetTextGraphic()) return false;
    str const line = MainScene()->grabstring(str(label));
    return !line.empty() && text->GetTextGraphic()->GetText().find(line.c_str()) != str::npos;
}

bool HUDShows(char const* child) {
    TWindow* window = g_pGame ? g_pGame->GetChildWindow(str(child), -1) : nullptr;
    return window && (window->GetFlags() & kWindowEnabledFlag) != 0;
}

bool InBag(char const* key) { return gGamestate.GetInventory(BAG_INV)->CheckInventory(key); }

// The HUD's buttons and the first icon of the bag (gamescreen.lua).
constexpr int kReturnX = 50, kReturnY = 555, kByeX = 750, kByeY = 555, kFirstIconX = 172, kFirstIconY = 552;


// --- the story, room by room ---

// The seconds of play spent on finds the story does not need.
int gDetourFrom = 0, gDetour = 0;

// The bag's strip: five icons from x 140, one every 64 pixels, scrolled by the arrows.
constexpr int kStripX = 140, kIconStep = 64, kVisibleIcons = 5;

tInventory* Bag() { return gGamestate.GetInventory(BAG_INV); }

// Shows the item's icon in the strip (as its arrows would) and takes it out of the bag.
void TakeFromTheBag(Steps& s, std::string const& what, char const* key) {
    std::string item = key;
    Do(s, "bring the " + what + " into view", [item] { Bag()->PositionInventoryForVisibility(item.c_str()); });
    Until(s, "the " + what + " shows in the strip", [item] {
        float at = float(Bag()->GetInventoryIndex(str(item.c_str()))) - Bag()->GetCurrentScroll().x;
        return at > -0.01f && at < kVisibleIcons - 0.99f && std::fabs(at - std::round(at)) < 0.01f;
    }, 5000);
    auto where = [item](TSystemEvent& e) {
        float at = float(Bag()->GetInventoryIndex(str(item.c_str()))) - Bag()->GetCurrentScroll().x;
        e.x = int32_t(std::lround(kStripX + at * kIconStep + kIconStep / 2));
        e.y = kFirstIconY;
        e.button = TSystemEvent::kButtonLeft;
        return true;
    };
    s.push_back(At("take the " + what + " (point)", TSystemEvent::kMouseMoved, where, 120));
    s.push_back(At("take the " + what, TSystemEvent::kMouseDown, where, 60));
    s.push_back(At("take the " + what + " (release)", TSystemEvent::kMouseUp, where, 60));
    Until(s, "the " + what + " is in use", [item] { return gGamestate.GetInvUsage() == item.c_str(); }, 5000);
}

// Walks to where the actor shows, takes the item and holds it out to the actor (a walk with an
// item in hand would put it back in the bag).
void UseOn(Steps& s, std::string const& what, char const* key, char const* actor, float lift) {
    BringIntoView(s, "go to the " + std::string(actor), actor);
    TakeFromTheBag(s, what, key);
    ClickTarget(s, "use the " + what + " on the " + actor, actor, lift);
}

bool HeroFree() {
    tGirl* hero = Actor("hero");
    return hero && hero->GetMode() == MODE::FOLLOWCLICKS && gGamestate.Get("busy") == 0;
}

void UntilFree(Steps& s, std::string const& name, unsigned timeoutMs = 60000) { Until(s, name, HeroFree, timeoutMs); }

// Clicks an actor and waits until the hero says the line (or the actor does).
void ClickAndHear(Steps& s, std::string const& name, char const* actor, float lift, char const* who, char const* label) {
    ClickActor(s, name, actor, lift);
    std::string w = who, l = label;
    Until(s, name + ": \"" + l + "\"", [w, l] { return Says(w.c_str(), l.c_str()); }, 30000);
    UntilFree(s, name + " (done)");
}

void EnterRoom(Steps& s, char const* room) {
    std::string r = room;
    Until(s, "the " + r + " loads", [r] { return InScene(r.c_str()) && Actor("hero"); }, 30000);
    Until(s, "the " + r + " has faded in", [] { return MainScene()->IsFadeDone(); }, 10000);
    CheckFrame(s, "the " + r + " shows over the HUD bar", [r](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 0, 0, 800, 500, {0, 0, 0}, 12) < 40000, "the " + r + " is dark");
        Check(CountNear(p, pitch, 0, 510, 800, 600, kHudBar, 4) > 30000, "no HUD bar in the " + r);
    });
}

void GoThrough(Steps& s, char const* exit, char const* room, float lift = 60) {
    UntilFree(s, std::string("free to leave for the ") + room);
    ClickActor(s, std::string("go to the ") + room, exit, lift);
    EnterRoom(s, room);
}

// Where the open choice list shows the line whose link is the label, found in the list's box.
bool FindChoiceLine(std::string const& label, TPoint* at) {
    TTextGraphic* choice = MainScene()->GetChoiceText();
    if (!choice) return false;
    tTextSpec const& box = MainScene()->GetSaySpec();  // the list's box, as the scene lays it out
    for (int y = 0; y < box.Height(); y += 2)
        for (int x = 0; x < box.Width(); x += 6)
            if (choice->Pick(TPoint(x, y), box.m_linePadding) == label.c_str()) {
                *at = TPoint(box.m_box[0] + x, box.m_box[1] + y);
                return true;
            }
    return false;
}

bool ChoiceOpen() {
    return MainScene()->IsConversationMode() && MainScene()->GetChoiceText() && !MainScene()->IsChoiceDone();
}

// In a conversation: clicks the choice line whose link is the label, found in the list's box.
void ChooseLine(Steps& s, char const* label) {
    std::string l = label;
    Until(s, "the choice offers \"" + l + "\"", ChoiceOpen, 60000);
    static TPoint last;  // the release comes where the press was, after the list went away
    auto where = [l](TSystemEvent& e) {
        TTextGraphic* choice = MainScene()->GetChoiceText();
        e.button = TSystemEvent::kButtonLeft;
        if (!choice && e.kind == TSystemEvent::kMouseUp) {
            e.x = last.x;
            e.y = last.y;
            return true;
        }
        if (!FindChoiceLine(l, &last)) return false;
        e.x = last.x;
        e.y = last.y;
        return true;
    };
    s.push_back(At("choose " + l + " (point)", TSystemEvent::kMouseMoved, where, 150));
    s.push_back(At("choose " + l, TSystemEvent::kMouseDown, where, 60));
    s.push_back(At("choose " + l + " (release)", TSystemEvent::kMouseUp, where, 60));
}

// While the choice list is open, its panel leaves the heads of both speakers in view: each
// figure's head reaches this far above its feet.
void PanelLeavesTheHeadsInView(Steps& s, char const* actor) {
    static std::map<std::string, float> const kHeadAbove = {{"hero", 140}, {"keeper", 150}, {"nell", 136}, {"tobin", 108}};
    Until(s, std::string("the ") + actor + " offers a choice", ChoiceOpen, 60000);
    Do(s, std::string("the panel leaves the hero's and the ") + actor + "'s heads in view", [actor] {
        int panelBottom = MainScene()->GetSaySpec().m_box[3] + 4;  // the panel's edge round the lines
        float camera = MainScene()->GetCameraPosition().y;
        for (char const* who : {"hero", actor}) {
            float head = Actor(who)->GetPosition().y - kHeadAbove.at(who) - camera;
            Check(head > panelBottom, std::string("the panel covers the head of the ") + who);
        }
    });
}

void Talk(Steps& s, char const* actor, float lift, std::vector<char const*> const& lines) {
    ClickActor(s, std::string("talk to the ") + actor, actor, lift);
    PanelLeavesTheHeadsInView(s, actor);
    for (char const* line : lines) ChooseLine(s, line);
    ChooseLine(s, "choice_bye");
    UntilFree(s, std::string("the talk with the ") + actor + " is over", 90000);
}

// The choice list that offers the line `shown` offers none of `gone`: questions asked once stay
// asked, from one conversation to the next and after a Continue.
void OfferedWithout(Steps& s, char const* shown, std::vector<char const*> gone) {
    std::string what = std::string("the choice offers ") + shown;
    Until(s, what, [shown] {
        TPoint at;
        return ChoiceOpen() && FindChoiceLine(shown, &at);
    }, 60000);
    Do(s, what + " and not the lines asked before", [gone] {
        TPoint at;
        for (char const* line : gone) Check(!FindChoiceLine(line, &at), std::string(line) + " is offered again");
    });
}

void CloseUpOpens(Steps& s, char const* name) {
    std::string n = name;
    Until(s, "the " + n + " close-up opens", [n] { return CloseUp() && CloseUp()->GetName() == n.c_str(); }, 30000);
}

void ClickAway(Steps& s, std::string const& what) {
    Click(s, "close the " + what, 400, 300);
    Until(s, "the " + what + " closes", [] { return !CloseUp(); }, 10000);
}

bool Diarised(char const* entry) {
    str list = gGamestate.GetString("diary");
    return list.find(entry) != str::npos;
}

void TheLane(Steps& s) {
    EnterRoom(s, "lane");
    Until(s, "the hero says where she is", [] { return Says("hero", "hero_lane_intro"); }, 20000);
    UntilFree(s, "the arrival is told");
    CheckFrame(s, "the lane's planes", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 0, 0, 800, 60, {70, 60, 120}, 40) > 10000, "no dusk sky");
        Check(CountNear(p, pitch, 0, 510, 800, 600, kHudBar, 4) > 40000, "no HUD bar");
    });
    // lane.lua places its far planes this far left of where their rates put them: their
    // pictures reach past the screen on both sides.
    constexpr float kPlaneLead = 24;
    Do(s, "the planes stand where the camera puts them", [] {
        Check(std::fabs(Actor("sky")->GetPosition().x + kPlaneLead - MainScene()->GetCameraPosition().x) < 2, "the sky moves");
    });
    ClickAndHear(s, "knock at the door", "frontdoor", 60, "hero", "hero_frontdoor_knock");
    ClickAndHear(s, "look under the frog", "frog", 20, "hero", "hero_frog_look");
    Do(s, "the planes scrolled apart", [] {
        float camera = MainScene()->GetCameraPosition().x;
        Check(camera > 100, "the camera did not follow the hero along the lane");
        Check(std::fabs(Actor("hills")->GetPosition().x + kPlaneLead - 0.9f * camera) < 2 &&
                  std::fabs(Actor("village")->GetPosition().x + kPlaneLead - 0.8f * camera) < 2,
              "the hills and the village do not scroll at their own rates");
    });
    ClickActor(s, "open the letterbox", "letterbox", 40);
    CloseUpOpens(s, "letter");
    Until(s, "the note has faded in", [] { return CloseUp() && CloseUp()->IsFadeDone(); }, 10000);
    ClickAway(s, "note");
    Until(s, "the hero tells what the note says", [] { return Says("hero", "hero_note_read"); }, 20000);
    UntilFree(s, "the note is read");
    Do(s, "the note is in the bag and the diary", [] { Check(InBag("note") && Diarised("diary_note"), "no note or no entry"); });
    ClickAndHear(s, "lift the hare", "hare", 20, "hero", "hero_hare_key");
    Do(s, "the key and its award", [] { Check(InBag("key") && gGamestate.HasAward("award_key"), "no key or award"); });
    // the lane has scrolled: the notice's strip stays at the top of the screen, under its text
    Until(s, "the award's notice shows", [] { return Actor("award_notice") != nullptr; }, 5000);
    CheckFrame(s, "the award's notice is on its strip", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 230, 16, 570, 72, {60, 35, 70}, 24) > 8000, "no strip behind the award notice");
    });
    UseOn(s, "key", "key", "frontdoor", 60);
    EnterRoom(s, "hall");
}

// The HUD's goodbye button ends a conversation while its choice list is open: the keeper says
// goodbye and the hero is free again, nothing asked.
void EndTheTalkWithTheHUD(Steps& s) {
    ClickActor(s, "talk to the keeper", "keeper", 70);
    Until(s, "the keeper offers a choice", [] { return MainScene()->IsConversationMode() && !MainScene()->IsChoiceDone(); }, 30000);
    Until(s, "the goodbye button shows", [] { return HUDShows("bye"); }, 2000);
    CheckFrame(s, "the choice list is on its panel", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 180, 24, 620, 132, {44, 26, 52}, 30) > 20000, "no dark panel behind the choices");
        Check(CountNear(p, pitch, 180, 24, 620, 132, {255, 250, 240}, 40) > 150, "no light choice lines on the panel");
    });
    Click(s, "press the goodbye button", kByeX, kByeY);
    Until(s, "the keeper says goodbye", [] { return Says("keeper", "keeper_bye"); }, 20000);
    UntilFree(s, "the talk is over");
    Do(s, "nothing was asked", [] { Check(gGamestate.Get("specs_wanted") == 0, "the goodbye picked a line"); });
}

void TheHallFirst(Steps& s) {
    EndTheTalkWithTheHUD(s);
    Talk(s, "keeper", 70, {"choice_ask_gran", "choice_ask_specs"});
    Do(s, "the keeper's want is known", [] { Check(gGamestate.Get("specs_wanted") == 1 && Diarised("diary_specs"), "specs_wanted"); });
    ClickAndHear(s, "take the twine", "parcel", 20, "hero", "hero_parcel_twine");
    TakeFromTheBag(s, "note", "note");
    ClickTarget(s, "hold the note out to the hero herself", "hero", 60);
    Until(s, "she says what the note is no use for", [] { return Says("hero", "hero_nouse_note") && InBag("note"); }, 10000);
    UseOn(s, "note", "note", "keeper", 70);
    Until(s, "the keeper answers for the note", [] { return Says("keeper", "keeper_note"); }, 20000);
    UntilFree(s, "the note is back in the bag");
    GoThrough(s, "kitchendoor", "kitchen", 100);
}

void TheKitchen(Steps& s) {
    Talk(s, "nell", 70, {"choice_ask_pie", "choice_ask_nellraven"});
    Do(s, "the jar", [] { Check(InBag("jar"), "no jar"); });
    ClickAndHear(s, "try to take the broom", "broom", 60, "nell", "nell_broom_no");
    GoThrough(s, "halldoor", "hall", 100);
    GoThrough(s, "door", "garden", 100);
}

void TheGardenFirst(Steps& s) {
    ClickAndHear(s, "try the gate", "gate", 60, "hero", "hero_gatelocked");
    ClickAndHear(s, "look at the hive", "hive", 40, "hero", "hero_hive_look");
    UseOn(s, "jar", "jar", "hive", 40);
    Until(s, "the bees are too cross", [] { return Says("hero", "hero_hive_jar_bees"); }, 20000);
    UntilFree(s, "after the bees");
    GoThrough(s, "pondpath", "pond", 40);
}

void ThePondFirst(Steps& s) {
    Talk(s, "tobin", 60, {"choice_ask_fish"});
    Do(s, "Tobin fishes from the jetty, the hero talked to him there", [] {
        for (char const* who : {"tobin", "hero"}) {
            tVector2<float> p = Actor(who)->GetPosition();  // on the jetty's planks (256..384, 384..446)
            Check(p.x > 256 && p.x < 384 && p.y > 384 && p.y < 446, std::string("the ") + who + " is not on the jetty");
        }
    });
    ClickAndHear(s, "pull up reeds", "reeds", 40, "hero", "hero_reeds_take");
    // the two items combined in the bag: the reeds held, the twine clicked
    TakeFromTheBag(s, "reeds", "reeds");
    Until(s, "the reeds' label went when the pointer went to the bag", [] { return !MainScene()->GetFloatText(); }, 2000);
    Do(s, "click the twine in the bag", [] {});
    auto twine = [](TSystemEvent& e) {
        float at = float(Bag()->GetInventoryIndex(str("twine"))) - Bag()->GetCurrentScroll().x;
        e.x = int32_t(std::lround(kStripX + at * kIconStep + kIconStep / 2));
        e.y = kFirstIconY;
        e.button = TSystemEvent::kButtonLeft;
        return at >= 0 && at < kVisibleIcons;
    };
    s.push_back(At("point at the twine", TSystemEvent::kMouseMoved, twine, 120));
    s.push_back(At("click the twine", TSystemEvent::kMouseDown, twine, 60));
    s.push_back(At("click the twine (release)", TSystemEvent::kMouseUp, twine, 60));
    Until(s, "the torch is made", [] { return InBag("torch") && !InBag("reeds") && !InBag("twine"); }, 10000);
    Until(s, "the hero says so", [] { return Says("hero", "hero_madetorch"); }, 10000);
    GoThrough(s, "gardenpath", "garden", 40);
    GoThrough(s, "backdoor", "hall", 100);
    GoThrough(s, "kitchendoor", "kitchen", 100);
}

void TheTorchAndTheHoney(Steps& s) {
    UseOn(s, "torch", "torch", "hearth", 60);
    Until(s, "the torch is lit", [] { return InBag("smoketorch"); }, 20000);
    UntilFree(s, "the torch lit");
    GoThrough(s, "halldoor", "hall", 100);
    GoThrough(s, "door", "garden", 100);
    UseOn(s, "smoking torch", "smoketorch", "hive", 40);
    Until(s, "the bees are calm", [] { return gGamestate.Get("bees_calm") == 1; }, 20000);
    UntilFree(s, "the bees calmed");
    UseOn(s, "jar", "jar", "hive", 40);
    Until(s, "the honey", [] { return InBag("honey"); }, 20000);
    UntilFree(s, "the honey taken");
}

void CloseAndConfirm(Steps& s) {
    s.push_back(Replay::Close("close the window", 100));
    Until(s, "the quit confirmation opens", [] { return TopModalName() == "quitconfirm"; });
    Click(s, "confirm quitting", 310, 358);
}

void ResumeInTheGarden(Steps& s) {
    Until(s, "the main menu opens for the returning player", [] { return TopModalName() == "scripts/mainmenu.lua"; });
    Click(s, "continue the saved game", 170, 234);
    EnterRoom(s, "garden");
    Do(s, "the garden comes back as it was left", [] {
        Check(InBag("honey") && gGamestate.Get("bees_calm") == 1, "the honey or the calm bees are lost");
        Check(!Says("hero", "hero_garden"), "the first-visit line is said again");
    });
}

// What the diary's actor of that name has written.
std::string Written(char const* name) {
    tGirl* page = CloseUp() ? CloseUp()->GetActorByName(name) : nullptr;
    std::shared_ptr<TTextSprite> const& text = page ? page->GetTextSprite() : nullptr;
    return text && text->GetTextGraphic() ? std::string(text->GetTextGraphic()->GetText().c_str()) : std::string();
}

std::string EntryText(std::string const& label) { return CloseUp()->grabstring(str(label.c_str())).c_str(); }

// The diary opens on its latest pages, written between the rules; "earlier" at the foot of the
// left page turns back to the first pages, where its first entry is; a click elsewhere closes it.
void TheDiary(Steps& s) {
    Until(s, "the diary button shows", [] { return HUDShows("DiaryButton"); }, 5000);
    Click(s, "open the diary", 590, 555);
    CloseUpOpens(s, "diary");
    Until(s, "no way back while the diary is open", [] { return !HUDShows("return"); }, 3000);
    Until(s, "the diary is written", [] { return !Written("left_page").empty(); }, 3000);
    Do(s, "the diary shows what happened last, and there is more before", [] {
        std::string list = gGamestate.GetString("diary").c_str();
        std::string text = EntryText(list.substr(list.rfind(',') + 1));
        Check(!text.empty() && (Written("left_page") + Written("right_page")).find(text) != std::string::npos,
              "the latest entry is not on the pages shown: " + text);
        Check(!Written("earlier").empty() && Written("later").empty(), "no way back to the earlier pages");
        Check(gGamestate.Get("flash_diary") == 0, "the diary button still pulses");
    });
    Until(s, "the diary has faded in", [] { return CloseUp() && CloseUp()->IsFadeDone(); }, 10000);
    CheckFrame(s, "the diary's pages", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 90, 60, 710, 470, {250, 240, 215}, 12) > 100000, "no pages");
        Check(CountNear(p, pitch, 100, 70, 390, 440, {56, 36, 77}, 50) > 300, "nothing written on the left page");
        int onRules = 0;  // the rules run every 24 rows from row 96, under the lines of text
        for (int y = 96; y < 464; y += 24) onRules += CountNear(p, pitch, 100, y, 700, y + 1, {56, 36, 77}, 50);
        Check(onRules < 10, "the rules run through the text: " + std::to_string(onRules) + " pixels of ink on them");
    });
    for (int i = 0; i < 4; ++i) {
        auto earlier = [](TSystemEvent& e) {
            e.x = 180;
            e.y = 452;
            e.button = TSystemEvent::kButtonLeft;
            if (Written("earlier").empty()) e.kind = TSystemEvent::kMouseMoved;  // the first pages show
            return true;
        };
        s.push_back(At("turn back a page (point)", TSystemEvent::kMouseMoved, earlier, 120));
        s.push_back(At("turn back a page", TSystemEvent::kMouseDown, earlier, 60));
        s.push_back(At("turn back a page (release)", TSystemEvent::kMouseUp, earlier, 60));
        Until(s, "the page is turned", [] { return CloseUp() && !Written("left_page").empty(); }, 3000);
    }
    Do(s, "the first pages show the diary's first entry", [] {
        std::string list = gGamestate.GetString("diary").c_str();
        std::string const first = EntryText(list.substr(0, list.find(','))), left = Written("left_page");
        Check(left.find(EntryText("diary_title")) != std::string::npos && left.find(first) != std::string::npos,
              "the first pages do not begin the diary: " + left.substr(0, 80));
        Check(Written("earlier").empty() && !Written("later").empty(), "the first pages offer no way on");
    });
    ClickAway(s, "diary");
    Until(s, "the return arrow is back after the diary", [] { return HUDShows("return"); }, 3000);
}

void TheHoneyToNell(Steps& s) {
    GoThrough(s, "backdoor", "hall", 100);
    GoThrough(s, "kitchendoor", "kitchen", 100);
    UseOn(s, "honey", "honey", "nell", 70);
    // Input comes between the game's steps: the step in which Nell gets the honey takes the hero
    // into Nell's scene too, so no click finds the hero free before the baking.
    Until(s, "Nell bakes", [] {
        bool const given = gGamestate.Get("honey_given") == 1;
        if (given) Check(!HeroFree(), "the hero is free with the honey given, before Nell's scene");
        return given;
    }, 20000);
    UntilFree(s, "the pie is baked", 90000);
    ClickAndHear(s, "take the broom", "broom", 60, "hero", "hero_broom_take");
    GoThrough(s, "halldoor", "hall", 100);
    GoThrough(s, "door", "garden", 100);
    GoThrough(s, "pondpath", "pond", 40);
}

// The fishing game's fish in a frame: how many pixels show their colours over the water (brown
// or gold) and where they are on average across.
struct FishSeen {
    int pixels = 0;
    double meanX = 0;
};

FishSeen FishInFrame(std::vector<TColor32> const& frame) {
    FishSeen seen;
    for (int y = 60; y < 505; ++y)
        for (int x = 0; x < 800; ++x) {
            TColor32 c = frame[size_t(y) * 800 + x];
            if (Near(c, {200, 160, 120}, 30) || Near(c, {250, 190, 40}, 30)) {
                ++seen.pixels;
                seen.meanX += x;
            }
        }
    if (seen.pixels) seen.meanX /= seen.pixels;
    return seen;
}

bool AFishCrossesTheMiddle() {
    tScene* game = CloseUp();
    for (tGirl* fish : game ? game->GetActors() : std::vector<tGirl*>()) {
        if (!fish || std::string(fish->GetNameC()).rfind("fish", 0) != 0) continue;
        float left = fish->GetScaleX() < 0 ? fish->GetPosition().x - 70 : fish->GetPosition().x;
        if (left > 100 && left < 600) return true;
    }
    return false;
}

// The fish are drawn where the player sees them, over the water and moving: their colours
// show in a frame and have moved in the next one drawn a little later.
void TheFishAreSeenSwimming(Steps& s) {
    static std::vector<TColor32> before, after;
    Until(s, "a fish crosses the middle of the pond", AFishCrossesTheMiddle, 10000);
    UnpromptedFrame(s, "a frame of the fish", &before);
    s.push_back(Replay::Do("the fish swim on", [] {}, 150));
    UnpromptedFrame(s, "a later frame of the fish", &after);
    Do(s, "the fish are seen swimming", [] {
        FishSeen const first = FishInFrame(before), second = FishInFrame(after);
        Check(first.pixels > 500 && second.pixels > 500,
              "no fish drawn over the water: " + std::to_string(first.pixels) + " and " + std::to_string(second.pixels) + " pixels");
        Check(std::abs(first.meanX - second.meanX) > 1, "the fish drawn did not move");
    });
}

// Once the glint shows (after the third catch), one frame is read back: it is drawn among the
// lilies where it is clicked, bright over the dark water.
struct GlintFrame {
    std::shared_ptr<TTexture> texture;
    bool seen = false;
};
GlintFrame gGlint;

void LookForTheGlint(Steps& s) {
    Do(s, "look for the glint (capture)", [] {
        tScene* game = CloseUp();
        if (gGlint.texture || !game || !game->GetActorByName("glint")) return;
        gGlint.texture = TTexture::Create(800, 600, true);
        TRenderer::GetInstance()->SetCaptureTexture(gGlint.texture);
    });
    Until(s, "look for the glint (frame drawn)", [] { return TRenderer::GetInstance()->GetCaptureTexture() == nullptr; }, 5000);
    Do(s, "look for the glint", [] {
        if (!gGlint.texture || gGlint.seen) return;
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        if (!gGlint.texture->Lock(&pixels, &pitch)) return Check(false, "the captured frame cannot be read");
        int bright = 0;
        for (int y = 400; y < 440; ++y)
            for (int x = 580; x < 620; ++x)
                if (pixels[size_t(y) * pitch + x].Red() > 95) ++bright;
        gGlint.texture->Unlock();
        Check(bright > 150, "the glint is not drawn among the lilies: " + std::to_string(bright) + " bright pixels");
        gGlint.seen = true;
    });
}

void TheKiteAndTheFish(Steps& s) {
    UseOn(s, "broom", "broom", "kite", 50);
    Until(s, "the kite comes down", [] { return InBag("kite"); }, 20000);
    UntilFree(s, "the kite is down");
    UseOn(s, "kite", "kite", "tobin", 60);
    Until(s, "Tobin gives his rod", [] { return InBag("rod"); }, 60000);
    UntilFree(s, "the rod", 60000);
    UseOn(s, "rod", "rod", "water", 20);
    CloseUpOpens(s, "fishing");
    Until(s, "the fishing game has faded in", [] { return CloseUp() && CloseUp()->IsFadeDone(); }, 10000);
    CheckFrame(s, "the fishing game's pond and its score", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 0, 60, 800, 500, {45, 95, 135}, 40) > 100000, "no water");
        Check(CountNear(p, pitch, 20, 8, 780, 48, {255, 250, 240}, 40) > 100, "no score line");
    });
    TheFishAreSeenSwimming(s);
    // Catch the fish as they come: a click on each fish near the middle, then on the glint once
    // it was seen.
    for (int i = 0; i < 40; ++i) {
        LookForTheGlint(s);
        auto where = [](TSystemEvent& e) {
            tScene* game = CloseUp();
            e.button = TSystemEvent::kButtonLeft;
            if (!game) return false;
            tGirl* glint = game->GetActorByName("glint");
            if (glint && gGlint.seen) {
                e.x = int32_t(glint->GetPosition().x);
                e.y = int32_t(glint->GetPosition().y);
                return true;
            }
            for (tGirl* fish : game->GetActors()) {
                if (!fish || std::string(fish->GetNameC()).rfind("fish", 0) != 0) continue;
                tVector2<float> at = fish->GetPosition();
                float left = fish->GetScaleX() < 0 ? at.x - 70 : at.x;
                if (left > 60 && left < 660) {
                    e.x = int32_t(left + 35);
                    e.y = int32_t(at.y + 15);
                    return true;
                }
            }
            e.x = 400;
            e.y = 300;
            return true;
        };
        s.push_back(At("catch (point)", TSystemEvent::kMouseMoved, where, 300));
        s.push_back(At("catch", TSystemEvent::kMouseDown, where, 20));
        s.push_back(At("catch (release)", TSystemEvent::kMouseUp, where, 20));
        s.push_back(At("wait for the next fish", TSystemEvent::kMouseMoved, where, 400));
    }
    Until(s, "the fishing game ends", [] { return !CloseUp(); }, 60000);
    Do(s, "the glint was seen", [] {
        Check(gGlint.seen, "the glint never showed");
        gGlint = {};
    });
    Until(s, "the thimble comes up", [] { return InBag("thimble"); }, 20000);
    Do(s, "the catch counts", [] { Check(gGamestate.Get("fish_best") >= 3 && gGamestate.HasAward("award_fish"), "no catch or award"); });
    UntilFree(s, "the fishing is over");
    GoThrough(s, "gardenpath", "garden", 40);
}

void TheRavenAndTheLetter(Steps& s) {
    UseOn(s, "thimble", "thimble", "raven", 20);
    Until(s, "the raven lets the spectacles fall", [] { return InBag("specs"); }, 60000);
    UntilFree(s, "the swap is over");
    ClickActor(s, "look at the workshop door", "sheddoor", 60);
    CloseUpOpens(s, "lock");
    Click(s, "try the handle", 400, 395);
    Until(s, "the lock says no", [] { return gGamestate.Get("lock_open") == 0; }, 3000);
    Click(s, "back to the garden", 60, 300);
    Until(s, "the lock closes", [] { return !CloseUp(); }, 10000);
    UntilFree(s, "back in the garden");
    GoThrough(s, "backdoor", "hall", 100);
    UseOn(s, "spectacles", "specs", "keeper", 70);
    CloseUpOpens(s, "letter");
    Until(s, "the letter has faded in", [] { return CloseUp() && CloseUp()->IsFadeDone(); }, 10000);
    ClickAway(s, "letter");
    Until(s, "the twist", [] { return Says("hero", "hero_letter_twist"); }, 30000);
    UntilFree(s, "the letter is read", 90000);
    ClickActor(s, "talk to the keeper again", "keeper", 70);
    OfferedWithout(s, "choice_ask_workshop", {"choice_ask_gran"});
    ChooseLine(s, "choice_ask_workshop");
    OfferedWithout(s, "choice_ask_wedding", {"choice_ask_workshop"});
    ChooseLine(s, "choice_ask_wedding");
    ChooseLine(s, "choice_bye");
    UntilFree(s, "the talk with the keeper is over", 90000);
    ClickAndHear(s, "look at the wedding picture", "painting", 20, "hero", "hero_painting_look");
    GoThrough(s, "door", "garden", 100);
}

void TheWorkshopAndTheEnd(Steps& s) {
    ClickActor(s, "go to the workshop door", "sheddoor", 60);
    CloseUpOpens(s, "lock");
    // six, two, nine: the first dial up six times, the second twice, the third down once
    Until(s, "the lock has faded in", [] { return CloseUp() && CloseUp()->IsFadeDone(); }, 10000);
    CheckFrame(s, "the lock's plate and dials", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 180, 60, 620, 480, {232, 186, 60}, 40) > 20000, "no brass plate");
        Check(CountNear(p, pitch, 230, 190, 330, 300, {51, 31, 26}, 40) > 100, "no digit on the first dial");
    });
    for (int i = 0; i < 6; ++i) Click(s, "turn the first dial up", 280, 170);
    for (int i = 0; i < 2; ++i) Click(s, "turn the second dial up", 400, 170);
    Click(s, "turn the third dial down", 520, 330);
    Click(s, "try the handle", 400, 395);
    Until(s, "the lock opens", [] { return gGamestate.Get("lock_open") == 1; }, 5000);
    Until(s, "the lock close-up closes", [] { return !CloseUp(); }, 10000);
    UntilFree(s, "the door is open");
    GoThrough(s, "sheddoor", "workshop", 60);
    ClickAndHear(s, "the plans", "plans", 20, "hero", "hero_plans_look");
    ClickActor(s, "open the clock", "clock", 60);
    Until(s, "the gate key", [] { return InBag("gatekey"); }, 30000);
    UntilFree(s, "the key is found");
    ClickAndHear(s, "take the lantern", "lantern", 30, "hero", "hero_lantern_take");
    GoThrough(s, "gardendoor", "garden", 100);
    GoThrough(s, "backdoor", "hall", 100);
    GoThrough(s, "kitchendoor", "kitchen", 100);
    UseOn(s, "lantern", "lantern", "hearth", 60);
    Until(s, "the lantern is lit", [] { return InBag("lantern_lit"); }, 20000);
    // The finds the story does not need, on the way: Nell's broom back, the well's coin. Their
    // time is not counted in the story's ten minutes.
    Do(s, "the detour begins", [] { gDetourFrom = gGamestate.Get("play_seconds"); });
    UseOn(s, "broom", "broom", "nell", 70);
    Until(s, "Nell has her broom back", [] { return gGamestate.HasAward("award_tidy"); }, 20000);
    UntilFree(s, "the broom is back");
    GoThrough(s, "halldoor", "hall", 100);
    GoThrough(s, "frontdoor", "lane", 100);
    UseOn(s, "rod", "rod", "well", 60);
    Until(s, "the coin from the well", [] { return InBag("coin") && gGamestate.HasAward("award_well"); }, 30000);
    UntilFree(s, "the coin is found");
    GoThrough(s, "frontdoor", "hall", 60);
    Do(s, "the detour ends", [] { gDetour = gGamestate.Get("play_seconds") - gDetourFrom; });
    GoThrough(s, "door", "garden", 100);
    UseOn(s, "gate key", "gatekey", "gate", 60);
    Until(s, "the gate opens", [] { return gGamestate.Get("gate_open") == 1; }, 20000);
    Until(s, "the ending shows its popup", [] { return TopModalName() == "scripts/popup.lua"; }, 90000);
    Do(s, "the popup shows the score the hiscores keep", [] {
        std::string const body = TextOf("body");
        size_t const at = body.find("score: ");
        int const shown = at == std::string::npos ? -1 : std::atoi(body.c_str() + at + 7);
        int stored = -2, rank = 0;
        char name[64] = "", data[64] = "";
        bool anonymous = false;
        TQmHiscores* hiscores = TSettings::GetInstance()->GetHiscores();
        if (hiscores) hiscores->GetScore(true, 0, &rank, name, sizeof name, &anonymous, &stored, data, sizeof data);
        Check(shown == stored, "the popup reads \"" + body + "\", the hiscores keep " + std::to_string(stored));
    });
    Do(s, "the outro played", [] { Check(MovieStarted("movies/outro.swf"), "no outro"); });
    Do(s, "the whole story took ten minutes of play", [] {
        int story = gGamestate.Get("play_seconds") - gDetour;
        Check(story >= 600, "only " + std::to_string(story) + " s of play");
        for (char const* award : {"award_key", "award_honey", "award_kite", "award_fish", "award_raven", "award_specs",
                                  "award_lock", "award_end", "award_angler", "award_well", "award_tidy", "award_nohints"})
            Check(gGamestate.HasAward(award), std::string("no ") + award);
    });
    Click(s, "close the popup", 400, 448);
    Until(s, "the hiscore screen opens", [] { return TopModalName() == "scripts/hiscores.lua"; });
    // The catch grows on a loaded machine (the fish swim fewer steps between the clicks), so the
    // score is weighed against this game's own catch, finds and time: a point for every ten
    // seconds, those played between the score and the hiscores (a few) aside.
    Do(s, "the score counts the finds, less the time", [] {
        std::string score = TextOf("score1");
        int const counted = 1500 + 150 * gGamestate.Get("finds") + 20 * gGamestate.Get("fish_best") -
                            100 * gGamestate.Get("hints") - gGamestate.Get("play_seconds") / 10;
        int const shown = std::atoi(score.c_str());
        Check(TextOf("name1") == "Ava" && gGamestate.Get("finds") == 3 && shown >= counted && shown <= counted + 2,
              "the row reads " + TextOf("name1") + " " + score + ", the game counts " + std::to_string(counted) + " for " +
                  std::to_string(gGamestate.Get("finds")) + " finds");
    });
    Click(s, "leave the hiscores", 550, 458);
    Until(s, "the credits roll", [] { return TopModalName() == "scripts/credits.lua"; });
    Click(s, "leave the credits", 700, 558);
    Until(s, "back at the main menu", [] { return TopModalName() == "scripts/mainmenu.lua"; });
    Mark(s, "the menu after the ending");
}

void QuitFromTheMenu(Steps& s) {
    Click(s, "quit from the menu", 410, 390);
    Until(s, "the quit confirmation opens", [] { return TopModalName() == "quitconfirm"; });
    Click(s, "confirm quitting", 310, 358);
}

// Writes the replay's step to the file whenever it changes: should the game hang, the parent
// reads there where it stopped.
void NoteTheStep(std::string const& file) {
    static std::string noted;
    if (!gReplay || gReplay->CurrentStep() == noted) return;
    noted = gReplay->CurrentStep();
    std::ofstream(file, std::ios::trunc) << noted;
}

// The child: runs the game once on the replayed steps, writes the report and exits.
[[noreturn]] void RunGameChild(std::function<void(Steps&)> script, std::string const& resources,
                               std::string const& reportFile) {
    fs::current_path(resources);
    Steps steps;
    script(steps);
    bool ended = false;
    std::string const stepFile = reportFile + ".step";
    Replay replay(
        std::move(steps),
        [&stepFile] {
            NoteTheStep(stepFile);
            return uint32_t(TPlatform::Timer());
        },
        [&](std::string const& step, std::string const& reason) {
            if (!step.empty())
                gReport = "step \"" + step + "\" failed: " + reason + " (top window \"" + TopModalName().c_str() +
                          "\", scene \"" + (MainScene() ? MainScene()->GetName().c_str() : "") + "\", focus \"" +
                          (Manager() && Manager()->GetFocus() ? Manager()->GetFocus()->GetName().c_str() : "") + "\")" +
                          ActorStates();
            ended = true;
            if (TPlatform* platform = TPlatform::GetInstance()) platform->Exit(step.empty() ? 0 : 1);
        });
    gReplay = &replay;
    TSystemEventSource::Install(&replay);
    if (gFastClock) qmSetTimerSource([] { return uint32_t(kClockRate * double(FastClockMs())); });
    gLog = std::fopen((reportFile + ".log").c_str(), "w");
    if (gLog) {
        setvbuf(gLog, nullptr, _IOLBF, 0);
        dup2(fileno(gLog), STDERR_FILENO);  // the engine's debug lines and script errors too
    }
    zrSetLogObserver(LogToFile);
    char name[] = "tinderloft";
    char* argv[] = {name, nullptr};
    TinderloftInit();
    QuillmarkExec(1, argv, Main, false);
    if (gReport.empty() && !replay.Done()) gReport = "the game ended during step \"" + replay.CurrentStep() + "\"";
    if (gLog) std::fclose(gLog);
    std::ofstream(reportFile) << (gReport.empty() ? "OK" : gReport);
    std::_Exit(0);
}

// The last lines of the game's log, bar the game state's read-outs, which the scripts make
// several times a second.
std::string LogTail(std::string const& file, size_t lines) {
    std::ifstream in(file);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("GAMESTATE:", 0) != 0) all.push_back(line);
    std::string tail;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) tail += all[i] + "\n";
    return tail;
}

// The lines of the game's whole log (its standard error and the debug observer) that name a
// fault of the data: a missing string, a Lua error, a sound that is not there.
std::string LogProblems(std::string const& file) {
    static char const* const kFaults[] = {"Missing string", "Lua error", "No valid sound file found",
                                          "Sound asset not found", "Couldn't get"};
    std::ifstream in(file);
    std::string found;
    for (std::string line; std::getline(in, line);)
        for (char const* fault : kFaults)
            if (line.find(fault) != std::string::npos) {
                found += "  " + line + "\n";
                break;
            }
    return found;
}

// A hiscore server in a process of its own. The game runs in a child forked from the test
// process, and a fork taken while a server thread runs in this process can leave the child a
// lock that thread held (the sanitizers' allocator lock is one), which hangs the game.
class ServerProcess {
public:
    explicit ServerProcess(TestHttpServer::Handler handler) {
        int fds[2];
        if (pipe(fds) != 0) return;
        mPid = fork();
        if (mPid == 0) {
            close(fds[0]);
            TestHttpServer server(20, std::move(handler));
            std::string url = server.url();
            if (write(fds[1], url.data(), url.size()) < 0) _exit(1);
            close(fds[1]);
            for (;;) pause();
        }
        close(fds[1]);
        char buffer[256];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) mUrl.append(buffer, size_t(n));
        close(fds[0]);
    }
    ~ServerProcess() {
        if (mPid <= 0) return;
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
    std::string const& url() const { return mUrl; }

private:
    pid_t mPid = -1;
    std::string mUrl;
};

size_t LinesIn(std::string const& file) {
    std::ifstream in(file);
    size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

class Playthrough : public ::testing::Test {
protected:
    void SetUp() override {
        mHome.emplace("qmplaythrough.");
        ASSERT_TRUE(mHome->made());
        mRoot = mHome->path();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("TINDERLOFT_DEMO_FRAMES");
    }
    void TearDown() override { mHome.reset(); }

    // Runs the game in a child process on the data under the resource folder; the report says
    // "OK" or which step failed.
    std::string Run(std::string const& resources, std::function<void(Steps&)> script, int seconds) {
        std::string reportFile = mRoot + "/report.txt";
        fs::remove(reportFile);
        pid_t child = fork();
        if (child == 0) RunGameChild(std::move(script), resources, reportFile);
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return "the game did not end within " + std::to_string(seconds) + " s, in step \"" +
                       FileText(reportFile + ".step") + "\"\n--- the end of the game's log:\n" +
                       LogTail(reportFile + ".log", 40);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (char const* keep = std::getenv("PLAYTHROUGH_LOG")) fs::copy_file(reportFile + ".log", keep, fs::copy_options::overwrite_existing);
        std::string report = FileText(reportFile);
        if (report.empty()) report = "the game crashed (status " + std::to_string(status) + ")";
        if (report != "OK") return report + "\n--- the end of the game's log:\n" + LogTail(reportFile + ".log", 40);
        std::string problems = LogProblems(reportFile + ".log");
        return problems.empty() ? report : "the game's log names faults:\n" + problems;
    }

    std::optional<PrivateHome> mHome;
    std::string mRoot;
};

// --- the front end, screen by screen ---
// Dialog panels are 500 x 380 at (150, 110), with their bottom buttons centred at x 238, 400 and
// 562, y 454; the small popups are 420 x 220 at (190, 190).

TWindow* Child(char const* name) {
    TWindowManager* manager = Manager();
    TModalWindow* top = manager ? manager->GetTopModalWindow() : nullptr;
    return top ? top->GetChildWindow(name, -1) : nullptr;
}

bool Shown(char const* name) {
    TWindow* window = Child(name);
    return window && window->IsShown();
}

std::string TextOf(char const* name) {
    TText* text = GetCast<TText>(Child(name));
    return text ? std::string(text->GetText().c_str()) : std::string("<no text ") + name + ">";
}

TButton* ButtonOf(char const* name) { return GetCast<TButton>(Child(name)); }

bool ButtonOn(char const* name) {
    TButton* button = ButtonOf(name);
    return button && button->IsOn();
}

void UntilScreen(Steps& s, std::string const& name, std::string file) {
    Until(s, name, [file] { return TopModalName() == file.c_str(); });
}

void CheckText(Steps& s, std::string const& name, char const* window, std::string want) {
    Do(s, name, [window, want] { Check(TextOf(window) == want, std::string(window) + " reads \"" + TextOf(window) + "\""); });
}

// Typed text as the platform sends it: one text event per UTF-16 unit.
void TypeUnits(Steps& s, std::string const& name, std::u16string const& text) {
    for (char16_t unit : text) s.push_back(Replay::Text(name, 40, uint16_t(unit)));
}

// Presses on one point, moves to another in a few steps and lets go there.
void Drag(Steps& s, std::string const& name, int32_t x0, int32_t y, int32_t x1) {
    s.push_back(Replay::Move(name + " (point)", 120, x0, y));
    s.push_back(Replay::Press(name + " (press)", 60, x0, y));
    for (int i = 1; i <= 4; ++i) s.push_back(Replay::Move(name + " (drag)", 40, x0 + (x1 - x0) * i / 4, y));
    s.push_back(Replay::Release(name, 60, x1, y));
}

int Pref(char const* key) {
    TSettings* settings = TSettings::GetInstance();
    return settings ? settings->GetPrefs()->GetInt(key, -1, settings->GetCurrentUser()) : -1;
}

std::string const kTypedName = "Zo\xc3\xab <b>";  // "Zoe" with a diaeresis, and markup

void NameEntry(Steps& s) {
    UntilScreen(s, "the new player dialog opens", "scripts/newplayer.lua");
    Do(s, "OK waits for a name, and the first player has nothing to cancel to", [] {
        Check(!Shown("ok"), "OK shows before anything is typed");
        Check(!Child("cancel"), "a Cancel button at the first start");
    });
    s.push_back(Replay::Key("press Enter on the empty entry", 60, '\r', 36, true));
    s.push_back(Replay::Text("press Enter (its text)", 0, '\r'));
    Do(s, "Enter makes no player of the prompt", [] { Check(TSettings::GetInstance()->GetNumUsers() == 0, "a player was made"); });
    TypeUnits(s, "type spaces only", u"   ");
    Do(s, "a name of spaces shows no OK", [] { Check(!Shown("ok"), "OK shows for a blank name"); });
    s.push_back(Replay::Key("press Enter on the spaces", 60, '\r', 36, true));
    s.push_back(Replay::Text("press Enter on the spaces (its text)", 0, '\r'));
    Do(s, "Enter makes no player of spaces", [] { Check(TSettings::GetInstance()->GetNumUsers() == 0, "a blank player was made"); });
    TypeUnits(s, "rub the spaces out", u"\b\b\b");
    TypeUnits(s, "type letters the font cannot write", u"\u540d\U0001F600");
    Do(s, "they are refused with a word", [] {
        Check(Shown("badletter"), "no word says the letters were refused");
        Check(TextOf("nameentry").empty(), "the field reads \"" + TextOf("nameentry") + "\"");
        Check(!Shown("ok"), "OK shows for refused letters");
    });
    CheckFrame(s, "the refusal's word is drawn", [](TColor32 const* p, unsigned pitch) {
        Check(LowestInk(p, pitch, 210, 590, 306, 340) >= 0, "no ink where the word should be");
    });
    TypeUnits(s, "type a name with a letter outside ASCII and markup", u"Zo\u00eb <b>");
    Do(s, "OK shows once typed, and the word goes", [] {
        Check(Shown("ok"), "OK is hidden after typing");
        Check(!Shown("badletter"), "the refusal's word stays");
    });
    Click(s, "confirm the name", 400, 358);  // OK alone, in the middle
    UntilScreen(s, "the main menu opens", "scripts/mainmenu.lua");
    Do(s, "the player has the typed name", [] {
        Check(TSettings::GetInstance()->GetUserName(0) == kTypedName.c_str(),
              "the player is named \"" + std::string(TSettings::GetInstance()->GetUserName(0).c_str()) + "\"");
    });
}

void MainMenu(Steps& s) {
    // The name is shown as typed: its '<' escaped, so no markup applies.
    CheckText(s, "a new player is welcomed, markup shown as typed", "welcome", "Welcome, Zo\xc3\xab \\<b>!");
    Do(s, "without a saved game the column closes up", [] {
        Check(!Child("load_game"), "a Continue button without a saved game");
        Check(Child("changeplayer") && Child("changeplayer")->GetRect().top == 212, "Change Player is not below New Game");
    });
    s.push_back(Replay::Move("point at the title", 200, 400, 60));
    Until(s, "the title's hint shows", [] { return TextOf("tooltip") == "Point and click your way home"; }, 3000);
    s.push_back(Replay::Move("leave the title", 200, 700, 500));
    MovesWithoutInput(s, "the menu's sparks");
}

void ChangePlayers(Steps& s) {
    Click(s, "open the players", 170, 234);
    UntilScreen(s, "the players open", "scripts/chooseplayer.lua");
    CheckText(s, "the name shows without a '#'", "label0", "Zo\xc3\xab \\<b>");
    Click(s, "add a player", 238, 454);
    UntilScreen(s, "the new player dialog opens over the players", "scripts/newplayer.lua");
    TypeUnits(s, "type the first player's name again", u"Zo\u00eb <b>");
    Click(s, "confirm the name in use", 310, 358);
    Until(s, "the name is refused", [] { return TopModalName() == "scripts/newplayer.lua" && Shown("nameinuse"); }, 3000);
    TypeUnits(s, "rub the name out", u"\b\b\b\b\b\b\b");
    Do(s, "editing the name takes the word away", [] { Check(!Shown("nameinuse"), "the word stays while editing"); });
    Type(s, "type the second name", "Bo");
    Click(s, "confirm the second name", 310, 358);
    UntilScreen(s, "back at the players", "scripts/chooseplayer.lua");
    Do(s, "the new player is current and lit alone", [] {
        Check(TSettings::GetInstance()->GetCurrentUser() == 1, "the new player is not current");
        Check(ButtonOn("button1") && !ButtonOn("button0"), "not only the new player's button is lit");
    });
    Click(s, "select the first player", 280, 196);
    Do(s, "one button is lit", [] { Check(ButtonOn("button0") && !ButtonOn("button1"), "both buttons are lit"); });
    Click(s, "select the second player", 520, 196);
    Click(s, "delete the selected player", 400, 454);
    UntilScreen(s, "deleting asks first", "scripts/confirm.lua");
    Do(s, "the question names the player once, as typed, and says the awards go too", [] {
        Check(TextOf("body") == "Bo will be removed, with the saved game and the awards.", "the question reads \"" + TextOf("body") + "\"");
    });
    CheckFrame(s, "the delete question", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 200, 250, 600, 330, {50, 25, 60}, 40) > 200, "no question written");
    });
    Click(s, "do not delete", 490, 368);
    UntilScreen(s, "back at the players after no", "scripts/chooseplayer.lua");
    Do(s, "no deletes nobody", [] { Check(TSettings::GetInstance()->GetNumUsers() == 2, "a player went"); });
    Click(s, "delete again", 400, 454);
    UntilScreen(s, "deleting asks again", "scripts/confirm.lua");
    Click(s, "yes, delete", 310, 368);
    UntilScreen(s, "back at the players after yes", "scripts/chooseplayer.lua");
    Do(s, "the second player is gone", [] {
        Check(TSettings::GetInstance()->GetNumUsers() == 1, "not one player left");
        Check(!Shown("button1"), "the deleted player's button shows");
    });
    Click(s, "select the remaining player", 280, 196);
    Click(s, "OK", 562, 454);
    UntilScreen(s, "back at the menu from the players", "scripts/mainmenu.lua");
    Do(s, "OK made the selected player current", [] {
        Check(TSettings::GetInstance()->GetCurrentUserName() == kTypedName.c_str(), "another player is current");
    });
}

// Sliders run from x 360 to 620 on the screen; the knob is 24 wide.
constexpr int kSliderLeft = 360, kSliderWidth = 260;
int SliderX(float value) { return kSliderLeft + int(float(kSliderWidth - 24) * value) + 12; }

void SetOptions(Steps& s) {
    Click(s, "open the options", 170, 286);
    UntilScreen(s, "the options open", "scripts/options.lua");
    CheckFrame(s, "the options show thin rails inside the panel", [](TColor32 const* p, unsigned pitch) {
        // Below the last slider, above the switches, the panel's own paper.
        Check(CountNear(p, pitch, 360, 372, 620, 384, {250, 240, 220}, 12) > 2500, "something covers the panel below the sliders");
        Check(CountNear(p, pitch, 360, 186, 620, 198, {120, 60, 120}, 30) > 300, "no rail for the first slider");
        Check(CountNear(p, pitch, 0, 0, 800, 30, {40, 30, 80}, 30) > 10000, "no menu sky around the panel");
    });
    Drag(s, "drag the music level down", SliderX(0.75f), 231, kSliderLeft + kSliderWidth / 4);
    Click(s, "mute at once after the drag", 440, 404);
    Do(s, "the first click after the drag counts", [] { Check(ButtonOn("mutebox"), "mute is not on"); });
    Click(s, "unmute", 440, 404);
    Drag(s, "drag the walk speed up", SliderX(0.0f), 311, kSliderLeft + kSliderWidth + 20);
    Click(s, "OK saves", 562, 454);
    UntilScreen(s, "back at the menu from the options", "scripts/mainmenu.lua");
    Do(s, "the levels are saved and the walk speed applies", [] {
        Check(std::abs(Pref("musiclevel") - 250) <= 10, "music level " + std::to_string(Pref("musiclevel")));
        Check(Pref("walkspeed") == 1000, "walk speed " + std::to_string(Pref("walkspeed")));
        Check(Pref("soundoff") == 0, "still muted");
        Check(TSettings::GetInstance()->GetRangedWalkSpeed() == 3.0f, "the walk speed does not apply");
    });
}

void OptionsAfterARestart(Steps& s) {
    UntilScreen(s, "the menu opens after the restart", "scripts/mainmenu.lua");
    Do(s, "remember the saved music level", [] { gSavedLevel = Pref("musiclevel"); });
    Click(s, "open the options again", 170, 338);  // below Continue
    UntilScreen(s, "the options open again", "scripts/options.lua");
    Do(s, "the sliders show the saved levels", [] {
        TSlider* music = GetCast<TSlider>(Child("musiclevelslider"));
        TSlider* walk = GetCast<TSlider>(Child("walkspeedslider"));
        Check(music && std::abs(music->GetValue() * 1000 - float(gSavedLevel)) < 1, "the music slider forgot its level");
        Check(walk && walk->GetValue() == 1.0f, "the walk slider forgot its level");
    });
    Click(s, "OK without changes", 562, 454);
    UntilScreen(s, "back at the menu", "scripts/mainmenu.lua");
    Do(s, "saving unchanged keeps the levels", [] {
        Check(Pref("musiclevel") == gSavedLevel, "the music level moved to " + std::to_string(Pref("musiclevel")));
        Check(Pref("walkspeed") == 1000, "the walk speed moved");
    });
}

// Before any score: the table says it is empty, and a game of one mode offers no other modes.
void EmptyHiscores(Steps& s) {
    Click(s, "open the hiscores before any score", 410, 286);
    UntilScreen(s, "the empty hiscores open", "scripts/hiscores.lua");
    CheckText(s, "the adventure's mode", "gamemode", "Adventure");
    Do(s, "the empty table says so, with no modes to browse", [] {
        Check(!Shown("name1"), "a row in an empty table");
        Check(Shown("noscores") && TextOf("noscores") == "No scores yet", "an empty table says nothing");
        Check(!Shown("gamemodeleft") && !Shown("gamemoderight"), "mode arrows in a game of one mode");
        Check(!Shown("submit"), "Submit with nothing to send");
    });
    Click(s, "close the empty hiscores", 562, 454);
    UntilScreen(s, "back at the menu from the empty hiscores", "scripts/mainmenu.lua");
}

void BrowseAwards(Steps& s) {
    Click(s, "open the awards", 410, 182);
    UntilScreen(s, "the awards open", "scripts/awards.lua");
    CheckText(s, "the first award's title", "item_title", "Under the Hare");
    CheckText(s, "its teaser while not earned", "item_body", "Grandmother left a note somewhere outside.");
    Do(s, "the first award offers only Next", [] { Check(!Shown("go_left") && Shown("go_right"), "Previous shows, or Next not"); });
    CheckFrame(s, "an award not earned is a grey medal", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 350, 170, 450, 270, {235, 190, 40}, 30) < 50, "a gold medal for an award not earned");
        Check(CountNear(p, pitch, 350, 170, 450, 270, {150, 150, 150}, 40) > 1500, "no grey medal");
    });
    Do(s, "earn the ending", [] { gGamestate.EarnAward("award_end"); });
    // Every place belongs to this story: a title of its own on each of the twelve.
    for (int i = 1; i < 12; ++i) {
        Click(s, "next award", 400, 454);
        Do(s, "award " + std::to_string(i + 1) + " is of this story", [i] {
            Check(TextOf("item_title") != "Not in this story" && TextOf("item_title") != "An award",
                  "place " + std::to_string(i + 1) + " reads \"" + TextOf("item_title") + "\"");
            Check(TextOf("item_place") == std::to_string(i + 1) + " / 12", "place reads " + TextOf("item_place"));
        });
        if (i == 7) {
            CheckText(s, "the ending's award once earned", "item_body", "You opened the garden gate and went home.");
            CheckFrame(s, "an earned award is its gold medal", [](TColor32 const* p, unsigned pitch) {
                Check(CountNear(p, pitch, 350, 170, 450, 270, {235, 190, 40}, 30) > 1000, "no gold medal for an earned award");
            });
        }
    }
    Do(s, "the last award offers only Previous", [] { Check(Shown("go_left") && !Shown("go_right"), "Next shows, or Previous not"); });
    Click(s, "close the awards", 562, 454);
    UntilScreen(s, "back at the menu from the awards", "scripts/mainmenu.lua");
}

void PauseToTheMenu(Steps& s, std::string const& from) {
    PressEscape(s, "press Escape", 300);
    UntilScreen(s, "the pause screen opens", "scripts/pause.lua");
    Until(s, "no label of the room shows through it", [] { return !MainScene()->GetFloatText(); }, 2000);
    Click(s, "back to the menu", 400, 358);
    UntilScreen(s, "back at the menu from " + from, "scripts/mainmenu.lua");
}

// The first new game starts at once; with its save present, Continue shows and another new
// game asks before it would replace the save.
void NewGameOverASave(Steps& s) {
    Click(s, "start the first game", 170, 182);
    Until(s, "the lane loads without a question", [] { return InScene("lane") && Actor("hero"); });
    PauseToTheMenu(s, "the lane");
    Do(s, "Continue shows with the saved game", [] {
        Check(lf_IsSavedGamePresent() && Shown("load_game"), "no Continue with a saved game");
        Check(Child("changeplayer")->GetRect().top == 264, "Change Player is not below Continue");
    });
    Click(s, "a new game over the saved one", 170, 182);
    UntilScreen(s, "a new game asks first", "scripts/confirm.lua");
    Click(s, "keep the saved game", 490, 368);
    UntilScreen(s, "back at the menu, nothing started", "scripts/mainmenu.lua");
    Do(s, "the saved game is kept", [] { Check(lf_IsSavedGamePresent() && !g_pGame, "the saved game went or a game runs"); });
}

// With a saved game the left column is New Game, Continue, Change Player, Options, Choose Scene.
// The rooms stand in one column in the middle of the panel; a fresh game over the saved one
// asks first, as New Game does.
void ChooseAndStartAScene(Steps& s) {
    Click(s, "open the scenes", 170, 390);
    UntilScreen(s, "the scenes open", "scripts/choosescene.lua");
    CheckText(s, "the fourth scene's name", "label3", "The Garden");
    Do(s, "the six rooms stand in two columns in the middle, no close-up among them", [] {
        for (int i = 0; i < 6; ++i) Check(Shown(("button" + std::to_string(i)).c_str()), "room " + std::to_string(i) + " is hidden");
        TRect first, last;
        Child("button0")->GetWindowRect(&first);
        Child("button5")->GetWindowRect(&last);
        Check(first.left == 150 + 20 && last.left == 150 + 260, "not two columns");
        Check(first.top - 110 - 96 == 316 - (last.bottom - 110), "the columns are not in the middle of their space");
    });
    Click(s, "choose the garden", 520, 316);
    Do(s, "the garden is chosen alone", [] { Check(ButtonOn("button3") && !ButtonOn("button0"), "the choice does not show"); });
    Click(s, "play there", 238, 454);
    UntilScreen(s, "a fresh game over the saved one asks first", "scripts/confirm.lua");
    Click(s, "yes, start afresh", 310, 368);
    Until(s, "the garden starts", [] { return InScene("garden") && Actor("hero"); });
    PauseToTheMenu(s, "the garden");
}

void ScoresAndASubmission(Steps& s) {
    Do(s, "a finished adventure's score", [] {
        TSettings::GetInstance()->SetCurrentGameMode(1);
        gGamestate.SetScore(640);
    });
    Click(s, "open the hiscores", 410, 286);
    UntilScreen(s, "the hiscores open", "scripts/hiscores.lua");
    CheckText(s, "the adventure's mode", "gamemode", "Adventure");
    CheckText(s, "the player's row", "name1", "Zo\xc3\xab \\<b>");
    CheckText(s, "the score", "score1", "640");
    Do(s, "the screen's buttons", [] {
        Check(Shown("submit") && !Shown("noscores"), "no submit button, or the table says it is empty");
        TWindow* panel = Child("leftpanel");
        TRect r;
        if (panel) panel->GetWindowRect(&r);
        Check(panel && r.left >= 150 && r.right <= 650, "the local panel is outside the dialog");
    });
    CheckFrame(s, "the hiscores show the row inside the dialog", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 150, 110, 650, 490, {50, 25, 60}, 40) > 400, "no ink in the dialog");
        // "1.", "Zoë <b>" and "640" have no descenders: on one line, their ink ends on one row.
        int rank = LowestInk(p, pitch, 245, 281, 226, 258), name = LowestInk(p, pitch, 307, 467, 226, 258),
            score = LowestInk(p, pitch, 467, 545, 226, 258);
        Check(rank > 0 && std::abs(rank - name) <= 1 && std::abs(score - name) <= 1,
              "the row's ink ends at y " + std::to_string(rank) + ", " + std::to_string(name) + ", " + std::to_string(score));
    });
    Click(s, "submit the score", 238, 454);
    UntilScreen(s, "the submission opens", "scripts/submit.lua");
    Do(s, "the form shows its fields and no connecting", [] {
        Check(Shown("nameedit_field") && Shown("accountedit_field"), "no fields");
        Check(!Shown("submitconnect"), "connecting shows from the start");
        // The player's own name is offered only when the server can take it (no accents).
        Check(TextOf("nameedit").empty() && !Shown("submittoserver"), "the form offers a name the server refuses");
    });
    CheckFrame(s, "the submission's fields show as white boxes", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 330, 210, 630, 246, {255, 255, 255}, 4) > 8000, "no name field");
        Check(CountNear(p, pitch, 330, 306, 630, 342, {255, 255, 255}, 4) > 8000, "no password field");
    });
    Type(s, "type the name to submit", "Zoe");
    Click(s, "send", 238, 454);
    UntilScreen(s, "the submission closes", "scripts/hiscores.lua");
    Until(s, "the server's list shows", [] { return TextOf("name1") == "Far" && Shown("congratulations"); }, 10000);
    Click(s, "back to this computer", 400, 454);
    CheckText(s, "the local table again", "name1", "Zo\xc3\xab \\<b>");
    Click(s, "close the hiscores", 562, 454);
    UntilScreen(s, "back at the menu from the hiscores", "scripts/mainmenu.lua");
}

// Without a score server there is nothing to send to: the score shows, the Submit button not.
void ScoresWithoutAServer(Steps& s) {
    Click(s, "open the hiscores", 410, 286);
    UntilScreen(s, "the hiscores open", "scripts/hiscores.lua");
    Do(s, "the score shows without a Submit button", [] {
        Check(TextOf("score1") == "640", "score1 reads \"" + TextOf("score1") + "\"");
        Check(!Shown("submit"), "a Submit button without a score server");
    });
    Click(s, "close the hiscores", 562, 454);
    UntilScreen(s, "back at the menu", "scripts/mainmenu.lua");
}

void MoreGamesAndCredits(Steps& s) {
    Click(s, "open more games", 410, 338);
    UntilScreen(s, "more games opens", "scripts/xsell.lua");
    Do(s, "the cross-sell file's texts show", [] {
        Check(TextOf("descrip1").find("There are no other games yet") != std::string::npos, "no description");
        Check(TextOf("centertext1") == "The next story is on its way.", "no centre text");
    });
    Do(s, "no browser can be started", [] { qmSetBrowserOpener("/nonexistent/xdg-open"); });
    Click(s, "open the website", 238, 454);
    UntilScreen(s, "the address is shown instead", "scripts/ok.lua");
    Do(s, "the message gives the address", [] {
        Check(TextOf("body").find("https://www.tinderloft.example/") != std::string::npos, "no address in the message");
    });
    Click(s, "close the message", 400, 374);
    UntilScreen(s, "back at more games", "scripts/xsell.lua");
    Click(s, "close more games", 562, 454);
    UntilScreen(s, "back at the menu from more games", "scripts/mainmenu.lua");
    Click(s, "open the credits", 410, 234);
    UntilScreen(s, "the credits open", "scripts/credits.lua");
    CheckFrame(s, "the first line shows in the header colour", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 30, 90, 770, 130, {255, 224, 128}, 40) > 100, "no header-coloured first line");
        Check(CountNear(p, pitch, 30, 90, 770, 510, {30, 20, 50}, 4) > 250000, "the sky shows through the credits");
    });
    Click(s, "close the credits", 700, 558);
    UntilScreen(s, "back at the menu from the credits", "scripts/mainmenu.lua");
}


// The loose data tree, and the build's packed one (the archive beside the game).
std::string const kLooseTree = QM_PROJECT_DIR;
std::string const kPackedTree = std::string(QM_TOOLS_BIN_DIR) + "/../src";

// The whole adventure in two runs, the shortest way at the default walk speed: the first creates
// the player and plays from the lane through the hall, the kitchen, the garden and the pond to
// the honey, and closes the window in the garden; the second resumes there and plays on
// through the kite, the fishing game, the raven, the letter and the lock, reads the diary, and
// goes on to the workshop and the gate. The first runs on the loose files, the second on the
// archive. The game runs on a clock six times as fast as the wall's, so its ten minutes and
// more fit the test.
TEST_F(Playthrough, TheWholeStoryFromTheLaneToTheGate) {
    gFastClock = true;
    ASSERT_TRUE(fs::exists(kPackedTree + "/assets/tinderloft.qmp"));
    ASSERT_EQ(Run(kLooseTree, [](Steps& s) {
        CreatePlayerAndStart(s);
        StartNewGame(s);
        TheLane(s);
        TheHallFirst(s);
        TheKitchen(s);
        PauseAndResume(s);
        TheGardenFirst(s);
        ThePondFirst(s);
        TheTorchAndTheHoney(s);
        CloseAndConfirm(s);
    }, 140), "OK");
    ASSERT_EQ(Run(kPackedTree, [](Steps& s) {
        ResumeInTheGarden(s);
        TheHoneyToNell(s);
        TheKiteAndTheFish(s);
        TheRavenAndTheLetter(s);
        TheDiary(s);
        TheWorkshopAndTheEnd(s);
        QuitFromTheMenu(s);
    }, 150), "OK");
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
    // The drag presses at 0.18 s, moves from 0.22 s and lets go at 0.4 s.
    EXPECT_LT(heard.PeakBetween("paused slider", 0.2, "paused slider", 0.38), -80) << "the paused slider is heard while it moves";
    EXPECT_GT(heard.PeakBetween("paused slider", 0.38, "paused slider end", 0), -30) << "the paused slider's sample is not heard on release";
    EXPECT_LT(heard.PeakBetween("muted in the pause", 0.15, "muted game", 0), -80) << "a sound came through the mute";
}

// The front end in two runs on one home: the first uses every screen (players, options,
// scenes, awards, hiscores with a submission to a server on 127.0.0.1, more games, credits);
// the second sees the options it saved and, with no server set, no Submit button.
TEST_F(Playthrough, EveryFrontEndScreenDoesItsJob) {
    std::string submissions = mRoot + "/submissions.txt";
    ServerProcess server([submissions](TestHttpServer::Request const& r) {
        if (r.body.find("action=submit") != std::string::npos) {
            std::ofstream(submissions, std::ios::app) << "submit\n";
            return TestHttpServer::Reply{"<hiscore><score/></hiscore>"};
        }
        if (r.body.find("action=tables") != std::string::npos)
            return TestHttpServer::Reply{"<hiscore><tables><table table=\"t1\" name=\"All time\"/></tables></hiscore>"};
        return TestHttpServer::Reply{"<hiscore><scores><score name=\"Far\" score=\"900\" rank=\"1\" anonymous=\"true\"/>"
                                     "<score name=\"Zoe\" score=\"640\" rank=\"2\" anonymous=\"true\"/></scores></hiscore>"};
    });
    ASSERT_EQ(Run(kLooseTree, [&server](Steps& s) {
        TPlatform::SetConfig(TQmHiscores::kServerAddressKey, server.url().c_str());
        NameEntry(s);
        MainMenu(s);
        ChangePlayers(s);
        SetOptions(s);
        EmptyHiscores(s);
        BrowseAwards(s);
        NewGameOverASave(s);
        ChooseAndStartAScene(s);
        ScoresAndASubmission(s);
        MoreGamesAndCredits(s);
        QuitFromTheMenu(s);
    }, 110), "OK");
    EXPECT_EQ(LinesIn(submissions), 1u);
    ASSERT_EQ(Run(kLooseTree, [](Steps& s) {
        OptionsAfterARestart(s);
        ScoresWithoutAServer(s);
        QuitFromTheMenu(s);
    }, 55), "OK");
}

// A front-end screen whose script cannot open (cut, empty, garbage, another kind of file) shows
// the error dialog instead of a black screen: past a broken menu OK ends the game, past a
// broken sub-screen it leads back to the menu.
TEST_F(Playthrough, AScreenThatCannotOpenShowsTheErrorAndLeavesAWayOut) {
    std::string tree = mRoot + "/tree";
    fs::create_directories(tree);
    fs::copy(std::string(QM_PROJECT_DIR) + "/assets", tree + "/assets", fs::copy_options::recursive);
    auto replace = [&](char const* script, std::string const& bytes) {
        std::ofstream(tree + "/assets/scripts/" + script, std::ios::binary | std::ios::trunc) << bytes;
    };
    std::string const menu = FileText(tree + "/assets/scripts/mainmenu.lua");
    auto errorShown = [](Steps& s) {
        Until(s, "the error dialog opens", [] { return TopModalName() == "scripts/ok.lua"; });
        Do(s, "it names the script", [] {
            Check(TextOf("body").find("assets/scripts/") != std::string::npos, "no script named: " + TextOf("body"));
        });
        Click(s, "press OK", 400, 373);
    };
    std::pair<char const*, std::string> const damages[] = {
        {"cut", menu.substr(0, menu.size() / 2)},
        {"empty", ""},
        {"garbage", "}}} no script at all {{{"},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (auto const& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        fs::remove_all(mRoot + "/data");
        replace("mainmenu.lua", bytes);
        EXPECT_EQ(Run(tree, [&](Steps& s) {
            CreatePlayerAndStart(s, false);
            errorShown(s);
        }, 40), "OK");
    }
    // With the error dialog's own script broken too, the built-in message says it.
    std::string const ok = FileText(tree + "/assets/scripts/ok.lua");
    replace("ok.lua", "");
    EXPECT_EQ(Run(tree, [&](Steps& s) {
        Until(s, "the built-in message opens", [] { return Child("builtinmessage") != nullptr; });
        Do(s, "it names the script", [] {
            Check(TextOf("body").find("assets/scripts/mainmenu.lua") != std::string::npos, "no script named: " + TextOf("body"));
        });
        Click(s, "press its OK", 400, 390);
    }, 40), "OK");
    replace("ok.lua", ok);
    replace("mainmenu.lua", menu);
    replace("options.lua", "}}}");
    EXPECT_EQ(Run(tree, [&](Steps& s) {
        Until(s, "the main menu opens", [] { return TopModalName() == "scripts/mainmenu.lua"; });
        Click(s, "open the options", 166, 284);
        errorShown(s);
        Until(s, "the main menu is back", [] { return TopModalName() == "scripts/mainmenu.lua"; });
        QuitFromTheMenu(s);
    }, 40), "OK");
}

}  // namespace
