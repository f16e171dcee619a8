// The play-through: the real game on the real data in assets/, driven only by timed input
// events through the platform's event poll (the replay source), from creating a player to the
// end of the adventure. It checks as it goes the scenes, the bag, the awards, the saved game
// and three frames read back from the screen; a failure names its step.
//
// Each run of the game is a child process with a fresh program state; both runs share one
// private home, so the second resumes the game the first saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "actors/girl.h"
#include "engine/platform.h"
#include "events/replayeventsource.h"
#include "files/file.h"
#include "foundation/quillmark.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "scene/game.h"
#include "scene/scene.h"
#include "startup/gamemain.h"
#include "util/zrlog.h"
#include "windows/modalwindow.h"
#include "windows/windowmanager.h"
#include "world/tgamestate.h"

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

Replay* gReplay = nullptr;
std::string gReport;
FILE* gLog = nullptr;

// The game's own log goes to a file beside the report; a failure shows its end.
void LogToFile(char const* message) {
    if (gLog) std::fputs(message, gLog);
}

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

// --- the two runs ---

void CreatePlayerAndStart(Steps& s) {
    Until(s, "the new player dialog opens", [] { return TopModalName() == "scripts/newplayer.lua"; });
    Type(s, "type the player's name", "Ava");
    Click(s, "confirm the name", 310, 358);
    Until(s, "the main menu opens", [] { return TopModalName() == "scripts/mainmenu.lua"; });
    CheckFrame(s, "the menu shows its buttons on its sky", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 64, 164, 276, 200, kMenuButton, 30) > 3000, "no new-game button at (60, 160)");
        Check(CountNear(p, pitch, 0, 0, 800, 30, {40, 30, 80}, 30) > 10000, "no night sky along the top");
    });
}

void StartNewGame(Steps& s) {
    Click(s, "new game", 170, 182);
    Until(s, "the hall loads", [] { return InScene("hall") && Actor("hero"); });
}

void PauseAndResume(Steps& s) {
    s.push_back(Replay::Key("press Escape", 100, TEvent::kEscape, 53, true));
    s.push_back(Replay::Text("press Escape (its text)", 0, TEvent::kEscape));
    s.push_back(Replay::Key("release Escape", 40, TEvent::kEscape, 53, false));
    Until(s, "the pause screen opens", [] { return TopModalName() == "scripts/pause.lua"; });
    Click(s, "resume the game", 400, 258);
    Until(s, "the game goes on", [] { return TopModalName() == "gametop"; });
}

void WalkTalkAndOpenTheDoor(Steps& s) {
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
    ClickActor(s, "talk to the keeper", "keeper", 60);
    Until(s, "the keeper offers a choice",
          [] { return MainScene()->IsConversationMode() && !MainScene()->IsChoiceDone(); }, 30000);
    CheckFrame(s, "the choice list is on screen", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 200, 200, 600, 400, {255, 255, 255}, 20) > 200, "no white lines mid-screen");
    });
    Click(s, "choose where the key is", 400, 290);
    Until(s, "the keeper speaks", [] { return Actor("keeper")->TestFlag(AFLAG_TALKING); }, 10000);
    CheckFrame(s, "the keeper speaks in a bubble", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 0, 0, 800, 500, {255, 255, 250}, 6) > 8000, "no speech bubble");
    });
    Until(s, "the keeper answers about the key", [] { return gGamestate.Get("asked_key") == 1; }, 30000);
    Until(s, "the conversation ends", [] { return Actor("hero")->GetMode() == MODE::FOLLOWCLICKS; }, 30000);
    ClickActor(s, "pick up the key", "key", 0);
    Until(s, "the key is in the bag", [] { return gGamestate.GetInventory(BAG_INV)->CheckInventory("key"); });
    for (int i = 0; i < 4; ++i) {  // the camera follows the hero along the hall
        ClickWorld(s, "walk towards the door", [] {
            return tVector2<float>(std::min(1400.f, MainScene()->GetCameraPosition().x + 760), 480);
        });
        UntilHeroStands(s, "the hero walks right");
    }
    CheckFrame(s, "the key shows in the bag", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 140, 520, 204, 584, {235, 190, 40}, 30) > 150, "no golden key in the first icon");
    });
    Click(s, "take the key from the bag", 172, 552);
    Until(s, "the key is in use", [] { return gGamestate.GetInvUsage() == "key"; }, 5000);
    ClickActor(s, "use the key on the door", "door", 100);
    Until(s, "the garden loads", [] { return InScene("garden") && Actor("hero"); }, 30000);
    Do(s, "the game was saved in the garden", [] {
        Check(gGamestate.GetCurrentScene() == "garden", "the current scene is not the garden");
        Check(!gGamestate.GetInventory(BAG_INV)->CheckInventory("key"), "the key is still in the bag");
        str prefs = TFile::TranslateResource("user:prefs.dat", true);
        Check(!prefs.empty() && fs::exists(prefs.c_str()), "no user:prefs.dat");
    });
    Until(s, "the garden has faded in", [] { return MainScene()->IsFadeDone(); }, 10000);
    CheckFrame(s, "the garden shows its sky and lawn", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 0, 0, 800, 40, kGardenSky, 30) > 20000, "no sky");
        Check(CountNear(p, pitch, 0, 420, 800, 500, kGardenLawn, 40) > 20000, "no lawn");
    });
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

void OpenTheLetterAndFinish(Steps& s) {
    ClickActor(s, "open the chest", "chest", 30);
    Until(s, "the letter close-up opens", [] { return CloseUp() && CloseUp()->GetName() == "letter"; });
    Until(s, "the letter has faded in", [] { return CloseUp() && CloseUp()->IsFadeDone(); }, 10000);
    CheckFrame(s, "the letter lies over the garden", [](TColor32 const* p, unsigned pitch) {
        Check(CountNear(p, pitch, 200, 100, 600, 500, {245, 230, 195}, 20) > 60000, "no letter paper mid-screen");
    });
    Click(s, "read the letter", 400, 300);
    Until(s, "the close-up closes", [] { return !CloseUp(); });
    Do(s, "the key award is earned", [] { Check(gGamestate.HasAward("award_key"), "no award_key"); });
    ClickActor(s, "open the gate", "gate", 60);
    Until(s, "the ending shows its popup", [] { return TopModalName() == "scripts/popup.lua"; }, 30000);
    Click(s, "close the popup", 400, 448);
    Until(s, "the hiscore screen opens", [] { return TopModalName() == "scripts/hiscores.lua"; });
    Do(s, "the ending award is earned", [] { Check(gGamestate.HasAward("award_end"), "no award_end"); });
    Click(s, "leave the hiscores", 550, 458);
    Until(s, "the credits roll", [] { return TopModalName() == "scripts/credits.lua"; });
    Click(s, "leave the credits", 700, 558);
    Until(s, "back at the main menu", [] { return TopModalName() == "scripts/mainmenu.lua"; });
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

class Playthrough : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qmplaythrough.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        setenv("HOME", mRoot.c_str(), 1);
        setenv("XDG_DATA_HOME", (mRoot + "/data").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("TINDERLOFT_DEMO_FRAMES");
    }
    void TearDown() override { fs::remove_all(mRoot); }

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
        if (report != "OK") report += "\n--- the end of the game's log:\n" + LogTail(reportFile + ".log", 40);
        return report;
    }

    std::string mRoot;
};

// Opens a screen from the main menu and closes it again with its own button.
void VisitScreen(Steps& s, char const* what, int32_t x, int32_t y, std::string file, int32_t closeX, int32_t closeY) {
    Click(s, std::string("open ") + what, x, y);
    Until(s, std::string("the ") + what + " screen opens", [file] { return TopModalName() == file.c_str(); });
    Click(s, std::string("close ") + what, closeX, closeY);
    Until(s, std::string("back from ") + what, [] { return TopModalName() == "scripts/mainmenu.lua"; });
}

void VisitEveryScreen(Steps& s) {
    Until(s, "the main menu opens", [] { return TopModalName() == "scripts/mainmenu.lua"; });
    VisitScreen(s, "players", 170, 286, "scripts/chooseplayer.lua", 550, 448);
    VisitScreen(s, "options", 170, 338, "scripts/options.lua", 550, 448);
    VisitScreen(s, "scenes", 170, 390, "scripts/choosescene.lua", 550, 448);
    VisitScreen(s, "awards", 410, 182, "scripts/awards.lua", 550, 448);
    VisitScreen(s, "credits", 410, 234, "scripts/credits.lua", 700, 558);
    VisitScreen(s, "more games", 410, 338, "scripts/xsell.lua", 550, 448);
    Click(s, "open hiscores", 410, 286);
    Until(s, "the hiscores screen opens", [] { return TopModalName() == "scripts/hiscores.lua"; });
    Click(s, "open the score submission", 250, 458);
    Until(s, "the submission opens", [] { return TopModalName() == "scripts/submit.lua"; });
    Click(s, "cancel the submission", 490, 368);
    Until(s, "back at the hiscores", [] { return TopModalName() == "scripts/hiscores.lua"; });
    Click(s, "close hiscores", 550, 458);
    Until(s, "back from hiscores", [] { return TopModalName() == "scripts/mainmenu.lua"; });
}

// The loose data tree, and the build's packed one (the archive beside the game).
std::string const kLooseTree = QM_PROJECT_DIR;
std::string const kPackedTree = std::string(QM_TOOLS_BIN_DIR) + "/../src";

// The whole adventure in two runs: the first creates the player, plays the hall and closes the
// window in the garden; the second resumes there, opens and closes the letter, ends the game
// and quits from the menu. The first runs on the loose files, the second on the archive.
TEST_F(Playthrough, FromANewPlayerToTheEndResumingInTheSecondRoom) {
    ASSERT_TRUE(fs::exists(kPackedTree + "/assets/tinderloft.qmp"));
    ASSERT_EQ(Run(kLooseTree, [](Steps& s) {
        CreatePlayerAndStart(s);
        StartNewGame(s);
        WalkTalkAndOpenTheDoor(s);
        CloseAndConfirm(s);
    }, 55), "OK");
    ASSERT_EQ(Run(kPackedTree, [](Steps& s) {
        ResumeInTheGarden(s);
        OpenTheLetterAndFinish(s);
        QuitFromTheMenu(s);
    }, 55), "OK");
}

// Every screen of the front end opens from the main menu and closes back to it.
TEST_F(Playthrough, EveryFrontEndScreenOpensFromTheMenu) {
    ASSERT_EQ(Run(kLooseTree, [](Steps& s) {
        Until(s, "the new player dialog opens", [] { return TopModalName() == "scripts/newplayer.lua"; });
        Type(s, "type the player's name", "Bo");
        Click(s, "confirm the name", 310, 358);
        VisitEveryScreen(s);
        QuitFromTheMenu(s);
    }, 55), "OK");
}

}  // namespace
