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
#include "world/tgamestate.h"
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

// Clicks an actor a little above its feet.
void ClickActor(Steps& steps, std::string const& name, char const* actor, float lift) {
    ClickWorld(steps, name, [actor, lift] {
        tGirl* girl = Actor(actor);
        return girl ? girl->GetPosition() - tVector2<float>(0, lift) : tVector2<float>(-1000, -1000);
    });
}

void Type(Steps& steps, std::string const& name, std::string const& text) {
    for (char c : text) {
        steps.push_back(Replay::Key(name, 40, uint8_t(c), 0, true));
        steps.push_back(Replay::Text(name, 0, uint16_t(uint8_t(c))));
        steps.push_back(Replay::Key(name, 20, uint8_t(c), 0, false));
    }
}

void Until(Steps& steps, std::string const& name, std::function<bool()> condition, unsigned timeoutMs = 20000) {
    steps.push_back(Replay::Until(name, std::move(condition), timeoutMs));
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

// --- what is heard ---
// A run can record what reaches the speakers through the audio library's wave-file driver,
// chosen before the game opens its sound device. Marks note when the steps happened, on the
// clock of the child, which the recording's first sound (the music that starts with the
// first screen) ties to the recording's own time.

std::string gMarksFile;
std::chrono::steady_clock::time_point gRunStart;

void RecordTheRun(std::string const& folder) {
    std::string conf = folder + "/alsoft.conf";
    std::ofstream(conf) << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                        << "[wave]\nfile = " << folder << "/heard.wav\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    gMarksFile = folder + "/marks.txt";
    std::ofstream(gMarksFile, std::ios::trunc);
    gRunStart = std::chrono::steady_clock::now();
}

void Mark(Steps& s, std::string const& name) {
    Do(s, "mark " + name, [name] {
        double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - gRunStart).count();
        std::ofstream(gMarksFile, std::ios::app) << name << "|" << at << "\n";
    });
}

// Notes a value the game has at that step (beside the marks, under the name).
void Note(Steps& s, std::string const& name, std::function<double()> value) {
    Do(s, "note " + name, [name, value] { std::ofstream(gMarksFile, std::ios::app) << name << "|" << value() << "\n"; });
}

void Wait(Steps& s, std::string const& name, unsigned ms) { s.push_back(Replay::Do(name, [] {}, ms)); }

class Recording {
public:
    // The recording (16-bit stereo) as one channel, and the marks, moved onto its time.
    Recording(std::string const& folder, std::string const& firstSoundMark) {
        std::ifstream in(folder + "/heard.wav", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
                mShift = double(at) / kRate - Marked(firstSoundMark);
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
    bool Valid() const { return !mMono.empty() && mShift > -1; }
private:
    static constexpr size_t kRate = 44100;
    std::pair<size_t, size_t> Span(std::string const& from, double plus, std::string const& to, double toPlus) const {
        if (Marked(from) < 0 || Marked(to) < 0) return {0, 0};
        double a = Marked(from) + plus + mShift, b = Marked(to) + toPlus + mShift;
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
    double mShift = -2;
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

void CreatePlayerAndStart(Steps& s) {
    Until(s, "the new player dialog opens", [] { return TopModalName() == "scripts/newplayer.lua"; });
    Type(s, "type the player's name", "Ava");
    Click(s, "confirm the name", 400, 358);  // OK alone, in the middle
    Until(s, "the main menu opens", [] { return TopModalName() == "scripts/mainmenu.lua"; });
    CheckFrame(s, "the menu shows its buttons on its sky", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 64, 164, 276, 200, kMenuButton, 30) > 3000, "no new-game button at (60, 160)");
        Check(CountNear(p, pitch, 0, 0, 800, 30, {40, 30, 80}, 30) > 10000, "no night sky along the top");
    });
}

void StartNewGame(Steps& s) {
    Do(s, "no movie yet", [] { gMovies.clear(); });
    Click(s, "new game", 170, 182);
    Until(s, "the hall loads", [] { return InScene("hall") && Actor("hero"); });
    Until(s, "the intro plays", [] { return MovieStarted("movies/intro.swf"); });
    Until(s, "the intro has ended", [] { return !g_FlashMinder.IsActive(); }, 30000);
    MovesWithoutInput(s, "the hall's scenery");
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

void TakeFromTheBag(Steps& s, std::string const& what, char const* key) {
    Click(s, "take the " + what + " from the bag", kFirstIconX, kFirstIconY);
    Until(s, "the " + what + " is in use", [key] { return gGamestate.GetInvUsage() == key; }, 5000);
}

void TalkToTheKeeper(Steps& s) {
    ClickActor(s, "talk to the keeper", "keeper", 60);
    Until(s, "the keeper offers a choice",
          [] { return MainScene()->IsConversationMode() && !MainScene()->IsChoiceDone(); }, 30000);
}

// The HUD's goodbye button ends a conversation while its choice list is open: the keeper says
// goodbye and the hero is free again.
void EndTheTalkWithTheHUD(Steps& s) {
    TalkToTheKeeper(s);
    Until(s, "the goodbye button shows", [] { return HUDShows("bye"); }, 2000);
    Click(s, "press the goodbye button", kByeX, kByeY);
    Until(s, "the choice list goes away", [] { return MainScene()->IsChoiceDone(); }, 5000);
    Until(s, "the keeper says goodbye", [] { return Says("keeper", "keeper_bye"); }, 10000);
    Until(s, "the talk is over", [] { return Actor("hero")->GetMode() == MODE::FOLLOWCLICKS; }, 30000);
    Do(s, "nothing was asked", [] { Check(gGamestate.Get("asked_key") == 0, "the goodbye picked the key line"); });
}

void WalkTalkAndOpenTheDoor(Steps& s) {
    Until(s, "the hero says where she is going", [] { return Says("hero", "hero_intro"); }, 10000);
    ClickWorld(s, "walk along the hall", [] { return tVector2<float>(420, 480); });
    UntilHeroStands(s, "the hero arrives");
    PauseAndResume(s);
    CheckFrame(s, "the hero stands where the walk ended", [](TColor32 const* p, unsigned pitch) {
        tGirl* hero = Actor("hero");
        tVector2<float> at = hero->GetPosition() - MainScene()->GetCameraPosition();
        int x = int(at.x), y = int(at.y);
        Check(std::abs(hero->GetPosition().x - 420) < 3, "the hero did not reach x 420");
        Check(CountNear(p, pitch, x - 30, y - 80, x + 30, y - 10, kHeroDress, 40) > 500,
              "no hero's dress near " + std::to_string(x) + ", " + std::to_string(y));
    });
    EndTheTalkWithTheHUD(s);
    TalkToTheKeeper(s);
    CheckFrame(s, "the choice list is on its panel", [](TColor32 const* p, unsigned pitch) {
        // light lines on the overlay's dark panel (x 170..630, y 226..354)
        Check(CountNear(p, pitch, 180, 236, 620, 344, {44, 26, 52}, 30) > 20000, "no dark panel behind the choices");
        Check(CountNear(p, pitch, 180, 236, 620, 344, {255, 250, 240}, 40) > 150, "no light choice lines on the panel");
    });
    Click(s, "choose where the key is", 400, 280);
    Until(s, "the hero asks where the key is", [] { return Says("hero", "hero_askkey"); }, 5000);
    Until(s, "the keeper speaks", [] { return Actor("keeper")->TestFlag(AFLAG_TALKING); }, 10000);
    CheckFrame(s, "the keeper speaks in a bubble", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 0, 0, 800, 500, {255, 255, 250}, 6) > 8000, "no speech bubble");
    });
    Until(s, "the keeper answers about the key", [] { return gGamestate.Get("asked_key") == 1; }, 30000);
    Until(s, "the talk goes on with the lines not asked yet", [] {
        TTextGraphic* choice = MainScene()->GetChoiceText();
        str const lines = choice ? choice->GetText() : str();
        return MainScene()->IsConversationMode() && lines.find("Goodbye.") != str::npos &&
               lines.find("Where is the key?") == str::npos;
    }, 30000);
    Click(s, "choose goodbye", 400, 290);
    Until(s, "the hero says goodbye", [] { return Says("hero", "hero_goodbye"); }, 5000);
    Until(s, "the keeper answers goodbye", [] { return Says("keeper", "keeper_bye"); }, 10000);
    Until(s, "the conversation ends", [] { return Actor("hero")->GetMode() == MODE::FOLLOWCLICKS; }, 30000);
    ClickActor(s, "pick up the key", "key", 0);
    Until(s, "the key is in the bag", [] { return InBag("key"); });
    TakeFromTheBag(s, "key", "key");
    ClickActor(s, "hold the key out to the hero herself", "hero", 60);
    Until(s, "she says it does not work", [] { return Says("hero", "hero_nouse") && InBag("key"); }, 5000);
    TakeFromTheBag(s, "key", "key");
    ClickActor(s, "offer the key to the keeper", "keeper", 60);
    Until(s, "the keeper says the key is for the door", [] { return Says("keeper", "keeper_keepkey"); }, 20000);
    Do(s, "the key went back into the bag", [] {
        Check(InBag("key") && gGamestate.GetInvUsage().empty(), "the key is not back in the bag");
    });
    for (int i = 0; i < 4; ++i) {  // the camera follows the hero along the hall
        ClickWorld(s, "walk towards the door", [] {
            return tVector2<float>(std::min(1400.f, MainScene()->GetCameraPosition().x + 760), 480);
        });
        UntilHeroStands(s, "the hero walks right");
    }
    CheckFrame(s, "the key shows in the bag", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 140, 520, 204, 584, {235, 190, 40}, 30) > 150, "no golden key in the first icon");
    });
    ClickActor(s, "click the door with the key in the bag", "door", 100);
    Until(s, "the hero says to use the key", [] { return Says("hero", "hero_usekey"); }, 20000);
    TakeFromTheBag(s, "key", "key");
    ClickActor(s, "use the key on the door", "door", 100);
    Until(s, "the garden loads", [] { return InScene("garden") && Actor("hero"); }, 30000);
    Do(s, "the game was saved in the garden", [] {
        Check(gGamestate.GetCurrentScene() == "garden", "the current scene is not the garden");
        Check(!InBag("key"), "the key is still in the bag");
        str prefs = TFile::TranslateResource("user:prefs.dat", true);
        Check(!prefs.empty() && fs::exists(prefs.c_str()), "no user:prefs.dat");
    });
    Until(s, "the garden has faded in", [] { return MainScene()->IsFadeDone(); }, 10000);
    CheckFrame(s, "the garden shows its sky and lawn", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 0, 0, 800, 40, kGardenSky, 30) > 20000, "no sky");
        Check(CountNear(p, pitch, 0, 420, 800, 500, kGardenLawn, 40) > 20000, "no lawn");
        Check(CountNear(p, pitch, 556, 230, 644, 360, kIron, 12) > 1500, "no shut iron gate in the gateway");
        Check(CountNear(p, pitch, 0, 510, 800, 600, kHudBar, 4) > 60000, "the HUD bar is not opaque");
    });
}

// The HUD's return arrow takes the hero back to the hall as she left it (key gone, door open)
// and the open door takes her out again.
void GoBackToTheHallAndReturn(Steps& s) {
    Do(s, "the return arrow shows in the garden", [] { Check(HUDShows("return"), "no return arrow"); });
    Click(s, "press the return arrow", kReturnX, kReturnY);
    Until(s, "the hall loads", [] { return InScene("hall") && Actor("hero") && Actor("door"); }, 30000);
    Do(s, "the hall is as the hero left it", [] {
        Check(!Actor("key"), "the key lies on the floor again");
        Check(gGamestate.Get("door_open") == 1, "the door is shut in the game state");
        Check(Actor("hero")->GetPosition().x > 1300, "the hero does not come in by the door");
    });
    Until(s, "the hall has faded in", [] { return MainScene()->IsFadeDone(); }, 10000);
    Do(s, "the hall has no return arrow", [] { Check(!HUDShows("return"), "a return arrow in the hall"); });
    ClickActor(s, "go through the open door", "door", 100);
    Until(s, "the garden loads again", [] { return InScene("garden") && Actor("hero"); }, 30000);
    Until(s, "the garden has faded in again", [] { return MainScene()->IsFadeDone(); }, 10000);
}

void CloseAndConfirm(Steps& s) {
    s.push_back(Replay::Close("close the window", 100));
    Until(s, "the quit confirmation opens", [] { return TopModalName() == "quitconfirm"; });
    Click(s, "confirm quitting", 310, 358);
}

void ResumeInTheGarden(Steps& s) {
    Until(s, "the main menu opens for the returning player", [] { return TopModalName() == "scripts/mainmenu.lua"; });
    Click(s, "continue the saved game", 170, 234);
    Until(s, "the saved game resumes in the garden", [] { return InScene("garden") && Actor("hero"); });
}

// Whether a row of the hiscore screen on top shows the name with the score.
bool ScoreShown(char const* name, char const* score) {
    TWindowManager* manager = Manager();
    TModalWindow* top = manager ? manager->GetTopModalWindow() : nullptr;
    for (int i = 1; top && i <= 10; ++i) {
        TText* n = GetCast<TText>(top->GetChildWindow(str::getFormatted("name%d", i), -1));
        TText* v = GetCast<TText>(top->GetChildWindow(str::getFormatted("score%d", i), -1));
        if (n && v && n->IsShown() && n->GetText() == name && v->GetText() == score) return true;
    }
    return false;
}

void ReadTheLetter(Steps& s) {
    ClickActor(s, "try the gate first", "gate", 60);
    Until(s, "the hero says the gate will not move", [] { return Says("hero", "hero_gatelocked"); }, 20000);
    ClickActor(s, "open the chest", "chest", 30);
    Until(s, "the letter close-up opens", [] { return CloseUp() && CloseUp()->GetName() == "letter"; });
    Until(s, "the letter has faded in", [] { return CloseUp() && CloseUp()->IsFadeDone(); }, 10000);
    Until(s, "the letter, waiting for the click that closes it, shows the arrow",
          [] { return gCursorManager.GetCurrentCursor() == "cursor"; });
    CheckFrame(s, "the letter lies over the garden, above the HUD", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 200, 100, 600, 480, {245, 230, 195}, 20) > 60000, "no letter paper mid-screen");
        Check(CountNear(p, pitch, 150, 496, 650, 510, {245, 230, 195}, 20) == 0, "the paper runs on under the HUD");
        // the ink of the text stands on the paper's rules: above the rules of the four written
        // lines (the fourth rule is the blank line before the signature) a line of ink
        for (int rule : {121, 157, 193, 265})
            Check(CountNear(p, pitch, 200, rule - 12, 600, rule, {64, 31, 26}, 60) > 40,
                  "no written line above the rule at y " + std::to_string(rule));
    });
    Click(s, "read the letter", 400, 300);
    Until(s, "the close-up closes", [] { return !CloseUp(); });
    Until(s, "the hero tells what the letter says", [] { return Says("hero", "hero_letter"); }, 10000);
    Do(s, "the letter is read, no key yet", [] {
        Check(gGamestate.Get("letter_read") == 1, "letter_read is not set");
        Check(!InBag("gatekey"), "the gate key came with the letter");
    });
    Until(s, "the return arrow is back after the close-up", [] { return HUDShows("return"); }, 2000);
    Until(s, "the hero is free again", [] { return Actor("hero")->GetMode() == MODE::FOLLOWCLICKS; }, 30000);
    Do(s, "the pointer, moved over the wall to close the letter, names nothing", [] {
        Check(!MainScene()->GetHoverActor() && !MainScene()->GetFloatText(), "the chest's label stayed");
        Check(gCursorManager.GetCurrentCursor() == "cursor", "the pointer is not the arrow over the wall");
    });
}

void FindTheGateKey(Steps& s) {
    ClickActor(s, "look under the chest's lid", "chest", 30);
    Until(s, "the gate key is in the bag", [] { return InBag("gatekey"); }, 20000);
    Do(s, "finding it earns the key award", [] {
        Check(gGamestate.HasAward("award_key"), "no award_key");
        Check(Actor("award_notice") != nullptr, "no award notice");
    });
    CheckFrame(s, "the award notice shows at the top", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 222, 14, 578, 74, {60, 35, 70}, 12) > 8000, "no notice strip at the top");
        Check(CountNear(p, pitch, 286, 16, 570, 72, {255, 250, 240}, 40) > 100, "no text on the notice");
    });
    Until(s, "the hero is free again", [] { return Actor("hero")->GetMode() == MODE::FOLLOWCLICKS; }, 30000);
    Until(s, "the notice goes away", [] { return Actor("award_notice") == nullptr; }, 10000);
}

void OpenTheGateAndFinish(Steps& s) {
    TakeFromTheBag(s, "gate key", "gatekey");
    ClickActor(s, "use the gate key on the gate", "gate", 60);
    Until(s, "the gate opens", [] { return gGamestate.Get("gate_open") == 1; }, 20000);
    CheckFrame(s, "the gateway stands open", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 570, 230, 630, 360, kIron, 12) < 100, "the gate's bars still fill the gateway");
    });
    Until(s, "the hero goes through the gateway",
          [] { return Actor("hero")->GetPosition().y < 310 && Actor("hero")->GetAlpha() < 0.01f; }, 30000);
    Until(s, "the ending shows its popup", [] { return TopModalName() == "scripts/popup.lua"; }, 30000);
    Do(s, "the outro played", [] { Check(MovieStarted("movies/outro.swf"), "no outro"); });
    Mark(s, "the ending's popup");
    Until(s, "the popup is pointed at with the arrow", [] { return gCursorManager.GetCurrentCursor() == "cursor"; });
    Click(s, "close the popup", 400, 448);
    Until(s, "the hiscore screen opens", [] { return TopModalName() == "scripts/hiscores.lua"; });
    Do(s, "the ending award is earned", [] { Check(gGamestate.HasAward("award_end"), "no award_end"); });
    Do(s, "the finished game's score shows, under the arrow", [] {
        Check(ScoreShown("Ava", "1000"), "no row of Ava with 1000");
        Check(gCursorManager.GetCurrentCursor() == "cursor", "the pointer is the last scene's cursor");
    });
    Click(s, "leave the hiscores", 550, 458);
    Until(s, "the credits roll", [] { return TopModalName() == "scripts/credits.lua"; });
    Click(s, "leave the credits", 700, 558);
    Until(s, "back at the main menu", [] { return TopModalName() == "scripts/mainmenu.lua"; });
    Mark(s, "the menu after the ending");
}

// A second game starts from the beginning although the player holds both awards: the story
// lives in the game state, and the gate stays shut without the key.
void SecondGameStartsAfresh(Steps& s) {
    StartNewGame(s);
    Do(s, "the new game has no story yet", [] {
        Check(gGamestate.HasAward("award_key") && gGamestate.HasAward("award_end"), "the player lost the awards");
        for (char const* done : {"door_open", "letter_read", "has_gatekey", "gate_open", "has_key"})
            Check(gGamestate.Get(done) == 0, std::string("the new game starts with ") + done);
        Check(Actor("key") != nullptr, "no key on the hall's floor");
        MainScene()->ChainTo(str("garden"));
    });
    Until(s, "the garden loads", [] { return InScene("garden") && Actor("hero") && Actor("gate"); }, 30000);
    Until(s, "the garden has faded in", [] { return MainScene()->IsFadeDone(); }, 10000);
    ClickActor(s, "try the gate", "gate", 60);
    Until(s, "the gate stays shut", [] { return Says("hero", "hero_gatelocked"); }, 20000);
    Do(s, "nothing opened", [] { Check(gGamestate.Get("gate_open") == 0, "the gate opened without the key"); });
}

void QuitFromTheMenu(Steps& s) {
    Click(s, "quit from the menu", 410, 390);
    Until(s, "the quit confirmation opens", [] { return TopModalName() == "quitconfirm"; });
    Click(s, "confirm quitting", 310, 358);
}

// The child: runs the game once on the replayed steps, writes the report and exits.
[[noreturn]] void RunGameChild(std::function<void(Steps&)> script, std::string const& resources,
                               std::string const& reportFile) {
    fs::current_path(resources);
    Steps steps;
    script(steps);
    bool ended = false;
    Replay replay(
        std::move(steps), [] { return uint32_t(TPlatform::Timer()); },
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

std::string LogTail(std::string const& file, size_t lines) {
    std::ifstream in(file);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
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
                return "the game did not end within " + std::to_string(seconds) + " s";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::ifstream in(reportFile);
        std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    CheckText(s, "the first award's title", "item_title", "Key Finder");
    CheckText(s, "its teaser while not earned", "item_body", "Somebody left a message in the garden.");
    Do(s, "the first award offers only Next", [] { Check(!Shown("go_left") && Shown("go_right"), "Previous shows, or Next not"); });
    CheckFrame(s, "an award not earned is a grey medal", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 350, 170, 450, 270, {235, 190, 40}, 30) < 50, "a gold medal for an award not earned");
        Check(CountNear(p, pitch, 350, 170, 450, 270, {150, 150, 150}, 40) > 1500, "no grey medal");
    });
    Click(s, "next award", 400, 454);
    CheckText(s, "the second award", "item_title", "Home at Last");
    Do(s, "earn the second award", [] { gGamestate.EarnAward("award_end"); });
    Click(s, "back to the first award", 238, 454);
    Click(s, "and on to the second again", 400, 454);
    CheckText(s, "its text once earned", "item_body", "You opened the garden gate.");
    CheckFrame(s, "an earned award is its gold medal", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 350, 170, 450, 270, {235, 190, 40}, 30) > 1000, "no gold medal for an earned award");
    });
    Click(s, "next place", 400, 454);
    CheckText(s, "a place past the declared awards", "item_title", "Not in this story");
    CheckText(s, "its place among twelve", "item_place", "3 / 12");
    for (int i = 0; i < 10; ++i) Click(s, "browse on", 400, 454);
    CheckText(s, "browsing stops at the twelfth", "item_place", "12 / 12");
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

// The story's steps are saved as they happen: back at the menu and on again, the chest stands
// open, the gate key is in the bag and the hero stands where she found it. A label under the
// pointer does not show through the pause screen.
void ContinueAfterTheGateKey(Steps& s) {
    Do(s, "remember where the hero stands", [] { gHeroAt = Actor("hero")->GetPosition(); });
    s.push_back(Replay::Move("point at the chest", 120, 200, 390));  // the garden's camera stands at 0
    Until(s, "the chest's label shows", [] { return MainScene()->GetFloatText() != nullptr; }, 2000);
    PauseToTheMenu(s, "the garden");
    Click(s, "continue", 170, 234);
    Until(s, "the garden comes back", [] { return InScene("garden") && Actor("hero") && Actor("chest"); });
    Do(s, "as it was left", [] {
        Check(InBag("gatekey") && gGamestate.Get("letter_read") == 1, "the gate key or the letter is lost");
        tVector2<float> at = Actor("hero")->GetPosition();
        Check(std::abs(at.x - gHeroAt.x) < 2 && std::abs(at.y - gHeroAt.y) < 2, "the hero is not where she stood");
    });
}

// The first new game starts at once; with its save present, Continue shows and another new
// game asks before it would replace the save.
void NewGameOverASave(Steps& s) {
    Click(s, "start the first game", 170, 182);
    Until(s, "the hall loads without a question", [] { return InScene("hall") && Actor("hero"); });
    PauseToTheMenu(s, "the hall");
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
    CheckText(s, "the second scene's name", "label1", "The Garden");
    Do(s, "the two rooms stand in one column in the middle", [] {
        TWindow* hall = Child("button0");
        TWindow* garden = Child("button1");
        Check(hall && garden && hall->IsShown() && garden->IsShown() && !Shown("button2"), "not the two rooms alone");
        if (!hall || !garden) return;
        TRect h, g;
        hall->GetWindowRect(&h);
        garden->GetWindowRect(&g);
        Check(h.left == 290 && g.left == 290 && g.top - h.top == 56, "the rooms are not one column at x 290");
        Check(h.top - 110 - 96 == 316 - (g.bottom - 110), "the column is not in the middle of its space");
    });
    Click(s, "choose the garden", 400, 344);
    Do(s, "the garden is chosen alone", [] { Check(ButtonOn("button1") && !ButtonOn("button0"), "the choice does not show"); });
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
        Check(TextOf("descrip1").find("A very short point-and-click adventure.") != std::string::npos, "no description");
        Check(TextOf("centertext1") == "More stories are on the way.", "no centre text");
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

// The whole adventure in two runs: the first creates the player, plays the hall, goes to the
// garden, back to the hall by the HUD's return arrow and out again, and closes the window in
// the garden; the second resumes there, reads the letter, finds the gate key under the chest's
// lid, opens the gate, goes through it to the end, then starts a second game, in which the gate
// stays shut, and closes the window. The first runs on the loose files, the second on the
// archive.
TEST_F(Playthrough, FromANewPlayerToTheEndResumingInTheSecondRoom) {
    ASSERT_TRUE(fs::exists(kPackedTree + "/assets/tinderloft.qmp"));
    ASSERT_EQ(Run(kLooseTree, [](Steps& s) {
        CreatePlayerAndStart(s);
        StartNewGame(s);
        WalkTalkAndOpenTheDoor(s);
        GoBackToTheHallAndReturn(s);
        CloseAndConfirm(s);
    }, 120), "OK");
    std::string folder = mRoot;
    ASSERT_EQ(Run(kPackedTree, [folder](Steps& s) {
        RecordTheRun(folder);
        UntilScreen(s, "the menu opens", "scripts/mainmenu.lua");
        Mark(s, "the first menu");
        ResumeInTheGarden(s);
        ReadTheLetter(s);
        FindTheGateKey(s);
        ContinueAfterTheGateKey(s);
        OpenTheGateAndFinish(s);
        SecondGameStartsAfresh(s);
        CloseAndConfirm(s);
    }, 120), "OK");
    // The ending's music plays on under its popup, the hiscores and the credits.
    Recording heard(folder, "the first menu");
    ASSERT_TRUE(heard.Valid()) << "nothing was recorded";
    auto [level, at] = heard.QuietestBetween("the ending's popup", 0, "the menu after the ending", -0.5);
    EXPECT_GT(level, -70) << "a gap in the ending's music " << at << " s after its popup showed";
}

// What a player hears in the front end, recorded: the music starts with the name entry of the
// first start and plays on under every screen the menu opens, the options' music slider is
// heard as it moves, Mute silences everything at once (the OK click too), fast typing does not
// pile its clicks up to full scale, and in the pause menu's options, where every sound of the
// game is paused, the music slider's own sample sounds at its new level.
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
    Until(s, "the hall loads", [] { return InScene("hall") && Actor("hero") && MainScene()->IsFadeDone(); });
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
    Recording heard(folder, "name entry");
    ASSERT_TRUE(heard.Valid()) << "nothing was recorded";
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
    EXPECT_NEAR(before, 20 * std::log10(0.75), 1.5) << "at 0.75";
    EXPECT_NEAR(low, 20 * std::log10(lowLevel), 1.5) << "at " << lowLevel;
    EXPECT_NEAR(high, 20 * std::log10(highLevel), 1.5) << "at " << highLevel;
    EXPECT_LT(heard.PeakBetween("muted", 0.15, "unmuting", 0), -80) << "a sound came through the mute";
    EXPECT_LT(heard.PeakBetween("typing", 0, "typing end", 0.3), -1.5) << "fast typing piles its clicks up";
    EXPECT_LT(heard.PeakBetween("paused options", 0.2, "paused slider", 0), -80) << "the paused game is heard";
    // The drag presses at 0.18 s, moves from 0.22 s and lets go at 0.4 s.
    EXPECT_GT(heard.PeakBetween("paused slider", 0.2, "paused slider", 0.38), -40) << "the paused slider is not heard as it moves";
    EXPECT_GT(heard.PeakBetween("paused slider", 0.38, "paused slider end", 0), -30) << "the paused slider's sample is not heard";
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

}  // namespace
