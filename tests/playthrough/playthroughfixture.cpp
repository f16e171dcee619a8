// The play-through's shared steps and its fixture: the child process that runs the game on the
// replayed steps, and the report it leaves.
#include "playthroughfixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "actors/girl.h"
#include "engine/platform.h"
#include "foundation/quillmark.h"
#include "foundation/timer.h"
#include "graphics/renderer.h"
#include "scene/game.h"
#include "scene/scene.h"
#include "sound/soundmanager.h"
#include "startup/gamemain.h"
#include "text/textgraphic.h"
#include "util/zrlog.h"
#include "widgets/text.h"
#include "windows/modalwindow.h"
#include "windows/windowmanager.h"

namespace playthrough {

namespace {

// Wall milliseconds are multiplied by this for the game's timer when gFastClock is set: 100 ms of
// real time count as 600 ms.
constexpr double kClockRate = 6.0;
// The start is taken at the first call, so the count begins near 0. The steady clock keeps it from
// jumping when the system time is changed.
uint64_t FastClockMs() {
    static auto const start = std::chrono::steady_clock::now();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Empty as long as no step has failed. RunGameChild turns an empty report into "OK" at the end, so
// a failure must leave some text here.
std::string gReport;
FILE* gLog = nullptr;

// The game's own log goes to a file beside the report; a failure shows its end.
void LogToFile(char const* message) {
    // The name is cut at the newline because MovieStarted compares whole strings: "MOVIE intro\n"
    // is stored as "intro".
    if (std::strncmp(message, "MOVIE ", 6) == 0) gMovies.push_back(std::string(message + 6, std::strcspn(message + 6, "\n")));
    if (gLog) std::fputs(message, gLog);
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
        // A longer line is cut by snprintf at 199 characters, which costs only the end of that
        // actor's line.
        char line[200];
        std::snprintf(line, sizeof line, "\n  %s at (%.0f, %.0f) going to (%.0f, %.0f), mode %d, waits 0x%x", actor->GetNameC(),
                      actor->GetPosition().x, actor->GetPosition().y, actor->GetFinalTarget().x,
                      actor->GetFinalTarget().y, int(actor->GetMode()), unsigned(actor->GetResumeMask()));
        out += line;
    }
    return out;
}

// The texture being captured, handed from the capture step to the reading step. There is one for
// all captures, so a capture must be read and released before the next one starts.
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
            // The pitch counts pixels, not bytes, since it steps a TColor32 pointer. It may exceed
            // 800, so a row cannot be assumed to start at y * 800.
            TColor32 c = pixels[size_t(y) * pitch + x];
            char rgb[3] = {char(c.Red()), char(c.Green()), char(c.Blue())};
            out.write(rgb, 3);
        }
}

// Writes the replay's step to the file whenever it changes: should the game hang, the parent
// reads there where it stopped.
void NoteTheStep(std::string const& file) {
    // This is called at each reading of the replay's clock, so the last name is kept and the file
    // is rewritten only on a change. gReplay is set after the replay is constructed; until then
    // nothing is written.
    static std::string noted;
    if (!gReplay || gReplay->CurrentStep() == noted) return;
    noted = gReplay->CurrentStep();
    std::ofstream(file, std::ios::trunc) << noted;
}

// The child: runs the game once on the replayed steps, writes the report and exits.
[[noreturn]] void RunGameChild(std::function<void(Steps&)> script, std::string const& resources,
                               std::string const& reportFile) {
    // From here relative paths resolve under the data folder, so reportFile has to be absolute for
    // the parent to find the report, log and step files.
    fs::current_path(resources);
    Steps steps;
    // The script runs in the child before the game starts. It can therefore still set environment
    // variables and globals, as RecordTheRun does for the sound driver, and none of that reaches
    // the parent or a later run.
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
            // An empty step name means that all went well, and the report then stays empty. The
            // exit codes given to the platform do not reach the parent, which judges by the
            // report's text.
            if (!step.empty())
                gReport = "step \"" + step + "\" failed: " + reason + " (top window \"" + TopModalName().c_str() +
                          "\", scene \"" + (MainScene() ? MainScene()->GetName().c_str() : "") + "\", focus \"" +
                          (Manager() && Manager()->GetFocus() ? Manager()->GetFocus()->GetName().c_str() : "") + "\")" +
                          ActorStates();
            ended = true;
            if (TPlatform* platform = TPlatform::GetInstance()) platform->Exit(step.empty() ? 0 : 1);
        });
    // The replay, the clock and the log observer are all in place before TinderloftInit, so
    // start-up already runs under them.
    gReplay = &replay;
    TSystemEventSource::Install(&replay);
    if (gFastClock) qmSetTimerSource([] { return uint32_t(kClockRate * double(FastClockMs())); });
    gLog = std::fopen((reportFile + ".log").c_str(), "w");
    if (gLog) {
        // Line buffering puts each finished line in the file at once. A crash or the parent's
        // SIGKILL flushes nothing, and LogTail would otherwise miss the lines that matter most.
        setvbuf(gLog, nullptr, _IOLBF, 0);
        // The duplicated descriptor shares the file offset with gLog, so the two writers follow
        // each other instead of overwriting.
        dup2(fileno(gLog), STDERR_FILENO);  // the engine's debug lines and script errors too
    }
    zrSetLogObserver(LogToFile);
    char name[] = "tinderloft";
    char* argv[] = {name, nullptr};
    TinderloftInit();
    QuillmarkExec(1, argv, Main, false);
    // Catches a game that quits by itself while steps are left: no step failed, yet the script was
    // not played to its end.
    if (gReport.empty() && !replay.Done()) gReport = "the game ended during step \"" + replay.CurrentStep() + "\"";
    if (gLog) std::fclose(gLog);
    // The temporary stream is closed at the end of this statement. That matters because _Exit
    // below runs no destructors and flushes no buffers.
    std::ofstream(reportFile) << (gReport.empty() ? "OK" : gReport);
    // The child is a copy of the test process, so it must not return into the test runner or run
    // its exit handlers.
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
    // The comparison guards the unsigned subtraction: with 40 lines wanted, 100 kept lines start
    // at 60, while 30 start at 0 instead of wrapping around.
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) tail += all[i] + "\n";
    return tail;
}

// The lines of the game's whole log (its standard error and the debug observer) that name a
// fault of the data: a missing string, a Lua error, a sound that is not there.
std::string LogProblems(std::string const& file) {
    static char const* const kFaults[] = {"Missing string", "Lua error", "No valid sound file found",
                                          "Sound asset not found", "Couldn't get"};
    // A line is listed once even if it names several faults. A log that cannot be opened gives the
    // same empty result as one without faults.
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

}  // namespace

// Points at a local of RunGameChild, which never returns, so it stays valid until the child exits.
// In the parent it is null.
Replay* gReplay = nullptr;
std::vector<std::string> gMovies;

// Read by Until while the steps are being built and by RunGameChild right after the script.
// Setting it from inside a step is too late for both.
bool gFastClock = false;

bool MovieStarted(char const* name) { return std::find(gMovies.begin(), gMovies.end(), name) != gMovies.end(); }

TWindowManager* Manager() {
    TPlatform* platform = TPlatform::GetInstance();
    return platform ? platform->GetWindowManager() : nullptr;
}

// Without a window manager or a modal window the name is empty, so waiting conditions can poll
// this from the very start of the game.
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

// Does not leave the caller: the rest of a step's code still runs after a failed check, so a step
// that cannot go on must return by itself.
void Check(bool ok, std::string const& what) {
    if (!ok && gReplay) gReplay->Fail(what);
}

// --- input ---

Replay::Step At(std::string name, int32_t kind, std::function<bool(TSystemEvent&)> where, unsigned delayMs) {
    // Move only supplies the name and the delay here; its kind is replaced, and the callback gets
    // the event by reference to fill in the rest, such as a point known only at run time.
    Replay::Step step = Replay::Move(std::move(name), delayMs, 0, 0);
    step.event.kind = kind;
    step.makeEvent = std::move(where);
    return step;
}

void Click(Steps& steps, std::string const& name, int32_t x, int32_t y) {
    steps.push_back(Replay::Move(name + " (point)", 120, x, y));
    steps.push_back(Replay::Press(name, 60, x, y));
    steps.push_back(Replay::Release(name + " (release)", 60, x, y));
}

// Each character takes 60 ms, so "Ava" takes 180 ms. The cast to uint8_t keeps a byte above 127
// from being sign-extended: 0xE9 would become 0xFFE9. Bytes are sent singly, so a multi-byte
// character would arrive as several.
void Type(Steps& steps, std::string const& name, std::string const& text) {
    for (char c : text) {
        steps.push_back(Replay::Key(name, 40, uint8_t(c), 0, true));
        steps.push_back(Replay::Text(name, 0, uint16_t(uint8_t(c))));
        steps.push_back(Replay::Key(name, 20, uint8_t(c), 0, false));
    }
}

void Until(Steps& steps, std::string const& name, std::function<bool()> condition, unsigned timeoutMs) {
    // The default 20000 ms becomes 80000 ms on the fast clock. The limit given to Playthrough::Run
    // is not stretched and has to cover the longer waits.
    steps.push_back(Replay::Until(name, std::move(condition), gFastClock ? 4 * timeoutMs : timeoutMs));
}

void Do(Steps& steps, std::string const& name, std::function<void()> action) {
    steps.push_back(Replay::Do(name, std::move(action)));
}

// --- frames read back ---

void CheckFrame(Steps& steps, std::string const& name, std::function<void(TColor32 const*, unsigned)> check) {
    // Capturing takes three steps because the game must draw a frame between the request and the
    // reading. Invalidating the screen forces that frame; on a still screen the wait could
    // otherwise run out.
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
        // Saved after the check, which does not stop the step when it fails, so the picture of a
        // failing frame is written too.
        SaveFrameForInspection(name, pixels, pitch);
        gFrame->Unlock();
        gFrame.reset();
    });
}

// The slot is written when the steps run, long after this function has returned, so it must
// outlive the step list. If the game draws nothing within the waiting time, the step fails.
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
        // Rows are copied without their padding, giving 480000 packed pixels. The same index is
        // then the same screen point in both frames, whatever their pitches.
        for (int y = 0; y < 600; ++y) slot->insert(slot->end(), pixels + size_t(y) * pitch, pixels + size_t(y) * pitch + 800);
        gFrame->Unlock();
        gFrame.reset();
    });
}

void MovesWithoutInput(Steps& steps, std::string const& what) {
    // Static because the steps fill and compare them after this function has returned. Several
    // calls may share them, since steps run in order and each capture clears its slot first.
    static std::vector<TColor32> first, second;
    UnpromptedFrame(steps, what + ": a frame comes without input", &first);
    steps.push_back(Replay::Do(what + ": time passes", [] {}, 600));
    UnpromptedFrame(steps, what + ": another frame comes without input", &second);
    Do(steps, what + ": the frames differ", [what] {
        size_t changed = 0;
        // Only red and green are compared, so a change in blue alone does not count. At least 21
        // pixels must differ.
        for (size_t i = 0; i < first.size() && i < second.size(); ++i)
            if (first[i].Red() != second[i].Red() || first[i].Green() != second[i].Green()) ++changed;
        Check(changed > 20, what + ": nothing moved in 600 ms without input");
    });
}

// The tolerance holds per channel and includes its ends: kMenuButton with 30 accepts red 120 to
// 180, green 50 to 110 and blue 130 to 190.
bool Near(TColor32 c, Rgb want, int tolerance) {
    return std::abs(int(c.Red()) - want.r) <= tolerance && std::abs(int(c.Green()) - want.g) <= tolerance &&
           std::abs(int(c.Blue()) - want.b) <= tolerance;
}

// The right and bottom edges are excluded, so x 64 to 276 and y 164 to 200 cover 212 * 36 = 7632
// pixels. An empty box or one off the screen counts 0.
int CountNear(TColor32 const* pixels, unsigned pitch, int x0, int y0, int x1, int y1, Rgb want, int tolerance) {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, 600); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, 800); ++x)
            if (Near(pixels[size_t(y) * pitch + x], want, tolerance)) ++count;
    return count;
}

// Scans upwards from y1 - 1 one row at a time and stops at the first row with a single matching
// pixel.
int LowestInk(TColor32 const* pixels, unsigned pitch, int x0, int x1, int y0, int y1) {
    for (int y = y1 - 1; y >= y0; --y)
        if (CountNear(pixels, pitch, x0, y, x1, y + 1, {50, 25, 60}, 40) > 0) return y;
    return -1;
}

std::string FileText(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string gMarksFile;

// Appends "name|seconds" and closes the file each time. The reader splits at the first bar, so a
// name must not contain one. Without a sound manager the time is -1, which Recording::Valid
// rejects.
void Mark(Steps& s, std::string const& name) {
    Do(s, "mark " + name, [name] {
        TSoundManager* sound = TSoundManager::GetInstance();
        std::ofstream(gMarksFile, std::ios::app) << name << "|" << (sound ? sound->GetOutputTime() : -1) << "\n";
    });
}

void CreatePlayerAndStart(Steps& s, bool menuOpens) {
    Until(s, "the new player dialog opens", [] { return TopModalName() == "scripts/newplayer.lua"; });
    Type(s, "type the player's name", "Ava");
    Click(s, "confirm the name", 400, 358);  // OK alone, in the middle
    if (!menuOpens) return;
    Until(s, "the main menu opens", [] { return TopModalName() == "scripts/mainmenu.lua"; });
    CheckFrame(s, "the menu shows its buttons on its sky", [](TColor32 const* p, unsigned pitch) {
        // The box holds 7632 pixels, so well under half need the button's colour, which leaves
        // room for its label and edges.
        Check(CountNear(p, pitch, 64, 164, 276, 200, kMenuButton, 30) > 3000, "no new-game button at (60, 160)");
        Check(CountNear(p, pitch, 0, 0, 800, 30, {40, 30, 80}, 30) > 10000, "no night sky along the top");
    });
}

void PressEscape(Steps& s, std::string const& name, unsigned delayMs) {
    s.push_back(Replay::Key(name, delayMs, TEvent::kEscape, 53, true));
    s.push_back(Replay::Text(name + " (its text)", 0, TEvent::kEscape));
    s.push_back(Replay::Key(name + " (release)", 40, TEvent::kEscape, 53, false));
}

// Asks to quit by a window close event instead of a menu button, so it also works during the game.
// Both ways lead to the same confirmation.
void CloseAndConfirm(Steps& s) {
    s.push_back(Replay::Close("close the window", 100));
    Until(s, "the quit confirmation opens", [] { return TopModalName() == "quitconfirm"; });
    Click(s, "confirm quitting", 310, 358);
}

void QuitFromTheMenu(Steps& s) {
    Click(s, "quit from the menu", 410, 390);
    Until(s, "the quit confirmation opens", [] { return TopModalName() == "quitconfirm"; });
    Click(s, "confirm quitting", 310, 358);
}

TWindow* Child(char const* name) {
    TWindowManager* manager = Manager();
    TModalWindow* top = manager ? manager->GetTopModalWindow() : nullptr;
    return top ? top->GetChildWindow(name, -1) : nullptr;
}

bool Shown(char const* name) {
    TWindow* window = Child(name);
    return window && window->IsShown();
}

// A missing text gives a marker with the window's name instead of an empty string, so a failed
// comparison shows which window was wanted.
std::string TextOf(char const* name) {
    TText* text = GetCast<TText>(Child(name));
    return text ? std::string(text->GetText().c_str()) : std::string("<no text ") + name + ">";
}

void UntilScreen(Steps& s, std::string const& name, std::string file) {
    Until(s, name, [file] { return TopModalName() == file.c_str(); });
}

void Drag(Steps& s, std::string const& name, int32_t x0, int32_t y, int32_t x1) {
    s.push_back(Replay::Move(name + " (point)", 120, x0, y));
    s.push_back(Replay::Press(name + " (press)", 60, x0, y));
    // Multiplying before dividing makes the fourth move land exactly on x1. From 549 to 395 the
    // moves go to 511, 472, 434 and 395. The release comes 400 ms after the drag's start.
    for (int i = 1; i <= 4; ++i) s.push_back(Replay::Move(name + " (drag)", 40, x0 + (x1 - x0) * i / 4, y));
    s.push_back(Replay::Release(name, 60, x1, y));
}

// Gives the knob's centre. The knob's left edge travels 260 - 24 = 236 pixels and 12 is half its
// width: 0 gives 372, 0.75 gives 549 and 1 gives 608.
int SliderX(float value) { return kSliderLeft + int(float(kSliderWidth - 24) * value) + 12; }

std::string const kLooseTree = QM_PROJECT_DIR;
std::string const kPackedTree = std::string(QM_TOOLS_BIN_DIR) + "/../src";

void Playthrough::SetUp() {
    mHome.emplace("qmplaythrough.");
    ASSERT_TRUE(mHome->made());
    mRoot = mHome->path();
    // Set in the parent and inherited by each child, replacing values from the caller's
    // environment. A script can still override them for its own run.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("TINDERLOFT_DEMO_FRAMES");
}

std::string Playthrough::Run(std::string const& resources, std::function<void(Steps&)> script, int seconds) {
    std::string reportFile = mRoot + "/report.txt";
    // Runs of one test share this path. A report left by an earlier run would let a later crash
    // pass as "OK".
    fs::remove(reportFile);
    pid_t child = fork();
    // RunGameChild never returns, so everything below runs in the parent only.
    if (child == 0) RunGameChild(std::move(script), resources, reportFile);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Waits for the killed child to be gone, so that it leaves no zombie and its files no
            // longer change when they are read.
            waitpid(child, &status, 0);
            return "the game did not end within " + std::to_string(seconds) + " s, in step \"" +
                   FileText(reportFile + ".step") + "\"\n--- the end of the game's log:\n" +
                   LogTail(reportFile + ".log", 40);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Copied whether the run passed or failed, but not after a timeout, which has returned above.
    // A later run overwrites the copy.
    if (char const* keep = std::getenv("PLAYTHROUGH_LOG")) fs::copy_file(reportFile + ".log", keep, fs::copy_options::overwrite_existing);
    std::string report = FileText(reportFile);
    // The child writes "OK" or a failure text at its end, so an empty report means it never got
    // there. The number is the raw wait status, not an exit code.
    if (report.empty()) report = "the game crashed (status " + std::to_string(status) + ")";
    if (report != "OK") return report + "\n--- the end of the game's log:\n" + LogTail(reportFile + ".log", 40);
    // Finishing all steps is not enough: a fault named in the log also fails the run, since
    // callers compare the result with "OK".
    std::string problems = LogProblems(reportFile + ".log");
    return problems.empty() ? report : "the game's log names faults:\n" + problems;
}


}  // namespace playthrough
