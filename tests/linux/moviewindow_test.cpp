// The movie host on the real platform: the web view's window over an SDL game window on an X
// server of the test's own (with openbox on it where a test needs a window manager), the movie
// player the build puts beside the game, movies from the project's movie maker and one written
// here that shows what the strings file told it. The temporary folder's path holds a blank, "#"
// and "&", which the page's addresses must carry.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform.h"
#include "events/event.h"
#include "files/stringtable.h"
#include "foundation/quillmark.h"
#include "graphics/framerenderer.h"
#include "linux/platformdata.h"
#include "online/flashhost.h"
#include "online/flashplayer.h"
#include "online/swfwriter.h"
#include "windowmanagerprocess.h"
#include "windows/windowmanager.h"
#include "xvfbserver.h"
#include "xwindows.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One server for the whole program: GTK keeps its display connection to the end.
TXvfbServer& Server() {
    static TXvfbServer server;
    return server;
}

// The environment variable that makes a child run of this program play a movie on a damaged
// player; its value names the damage.
char const kDamagedPlayerVariable[] = "QM_TEST_DAMAGED_PLAYER";

// A movie of three frames that adds "#musicvolume=" and the value it was given to the end
// page's address, so the address it finishes on tells the test what it read.
std::string VolumeProbe() {
    swf::TSwfWriter movie(6, 800, 600, 12);
    movie.Background(swf::TColor{40, 20, 60});
    swf::TSwfShape square;
    square.Begin(swf::TColor{240, 140, 60}, swf::TColor{0, 0, 0}, 40);
    square.Rectangle(4000, 3000, 8000, 6000);
    movie.Place(1, movie.DefineShape(square), swf::TPlacement{});
    swf::TSwfActions tell;
    tell.Get("_level0");
    tell.Push("endurl");
    tell.Get("_level0");
    tell.Member("endurl");
    tell.Push("#musicvolume=");
    tell.Op(swf::kActionAdd2);
    tell.Get("_global");
    tell.Member("musicvolume");
    tell.Op(swf::kActionAdd2);
    tell.Op(swf::kActionSetMember);
    movie.Action(tell);
    for (int i = 0; i < 3; ++i) movie.ShowFrame();
    return movie.Finish();
}

// The resident memory of this program's web view processes, in MB.
struct TWebMemory {
    double web = 0;      // the processes that show pages
    double network = 0;  // the processes that fetch for them
    double Total() const { return web + network; }
};

// This program's children whose names begin with the text, with their process ids.
std::vector<std::pair<pid_t, std::string>> Children() {
    std::vector<std::pair<pid_t, std::string>> children;
    for (auto const& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        int parent = 0;
        char state = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2 || parent != getpid()) continue;
        children.emplace_back(std::stoi(entry.path().filename().string()), line.substr(open + 1, close - open - 1));
    }
    return children;
}

double ResidentMB(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

TWebMemory WebMemory() {
    TWebMemory memory;
    for (auto const& [pid, name] : Children()) {
        if (name.rfind("WebKitWebProces", 0) == 0) memory.web += ResidentMB(pid);
        if (name.rfind("WebKitNetworkPr", 0) == 0) memory.network += ResidentMB(pid);
    }
    return memory;
}

// Kills the web view's web processes as a crash would end them; how many it killed.
int KillWebProcesses() {
    int killed = 0;
    for (auto const& [pid, name] : Children())
        if (name.rfind("WebKitWebProces", 0) == 0 && kill(pid, SIGKILL) == 0) ++killed;
    return killed;
}

struct TPlay {
    bool active = false;
    bool ended = false;
    bool hiddenWhilePlaying = true;
    bool drawingOffWhilePlaying = true;
    bool activeThroughout = true;  // the game never took itself for inactive
    bool closeRequested = false;
    bool shownAfter = false;
    bool drawingBackAfter = false;
    double seconds = 0;
    std::string location;
    TXArea gameArea;       // the game window's drawing area before the movie
    TXArea gameAreaAfter;  // and after it
    TXArea movieArea;      // where the movie window was last seen
    bool movieSeen = false;
    std::vector<bool> pointsLit;  // the screen's points the movie was ever seen at
    double firstFrameSeconds = -1;  // from the start to the first frame seen over the game
    bool whiteSeen = false;         // a wholly white picture over the game at any time
    bool cursorFlagBefore = false, cursorFlagAfter = false;  // the game's own cursor
    bool pointerSeenAfter = false;  // over the game's picture after the movie
    TWebMemory memoryBefore, memoryDuring, memoryAfter;  // during: the most seen
};

// Points near the screen's corners and its centre, which a movie of the screen's aspect that
// fills the screen covers.
std::vector<std::pair<int, int>> ScreenPoints(TXArea const& screen) {
    int const right = screen.width - 8, bottom = screen.height - 8;
    return {{8, 8}, {right, 8}, {8, bottom}, {right, bottom}, {screen.width / 2, screen.height / 2}};
}

bool IsLit(uint32_t rgb) { return ((rgb >> 16) & 0xff) > 16 || ((rgb >> 8) & 0xff) > 16 || (rgb & 0xff) > 16; }
bool IsWhite(uint32_t rgb) { return ((rgb >> 16) & 0xff) > 235 && ((rgb >> 8) & 0xff) > 235 && (rgb & 0xff) > 235; }

// Where the movie window is and which of the screen's points show the movie.
void LookAtScreen(SDL_Window* game, TPlay& play) {
    play.movieSeen |= qmFindOtherWindowTitledAs(game, &play.movieArea);
    TXArea screen;
    if (!qmScreenSize(&screen)) return;
    auto points = ScreenPoints(screen);
    play.pointsLit.resize(points.size(), false);
    for (size_t i = 0; i < points.size(); ++i) {
        uint32_t rgb = 0;
        if (qmScreenPixel(points[i].first, points[i].second, &rgb) && IsLit(rgb)) play.pointsLit[i] = true;
    }
}

// The picture over the game's drawing area, every eighth pixel: white, black or a movie frame.
void WatchPicture(TPlay& play, double seconds) {
    std::vector<uint32_t> pixels = qmScreenPixels(play.gameArea);
    size_t samples = 0, lit = 0, white = 0;
    for (size_t i = 0; i < pixels.size(); i += 8 * 8 + 3, ++samples) {
        lit += IsLit(pixels[i]);
        white += IsWhite(pixels[i]);
    }
    if (samples == 0) return;
    if (white * 10 > samples * 9) play.whiteSeen = true;
    if (play.firstFrameSeconds < 0 && lit * 20 > samples && white * 10 <= samples * 9) play.firstFrameSeconds = seconds;
}

// What the test asks of the running engine, and what it saw.
struct TScript {
    std::string movie;
    bool closeMidway = false;
    bool fullscreen = false;
    bool windowAfterFullscreen = false;  // the game went from full screen to a window first
    bool killPageMidway = false;  // the web process that shows the page dies, as in a crash
    bool watchPicture = false;    // look for the first frame and for white ones
    bool lookAtPointer = false;   // after the movie
    bool weighMemory = false;
    int pagesKilled = 0;
    TPlay play;
} gScript;

bool gMoviePlayed = false;  // a movie window was opened in this program

SDL_Window* GameWindow(TPlatform* platform) { return platform->GetData()->mWindow.GetSdlWindow(); }

bool IsShown(TPlatform* platform) { return (SDL_GetWindowFlags(GameWindow(platform)) & SDL_WINDOW_SHOWN) != 0; }

// Presses the close button of the movie window: the mapped window other than the game's that
// carries the game's title.
bool CloseMovieWindow(TPlatform* platform) { return qmCloseOtherWindowsTitledAs(GameWindow(platform)); }

// Runs the event poll for a while, as the game's loop would between frames.
void PollFor(TPlatform* platform, double seconds) {
    auto until = Clock::now() + std::chrono::duration<double>(seconds);
    TEvent event;
    while (Clock::now() < until) platform->GetEvent(&event);
}

// The pointer over the middle of the game's picture, one frame drawn: the player sees a pointer
// there when the X server shows one or the frame shows the game's own (any pixel near the
// pointer's tip that is not the frame's grey).
bool PointerSeenOverTheGame(TPlatform* platform, TXArea const& game) {
    TXArea tip{game.x + game.width / 2, game.y + game.height / 2, 16, 16};
    qmWarpPointer(tip.x + 1, tip.y + 1);
    PollFor(platform, 0.5);
    TFrameRenderer* renderer = TFrameRenderer::Get();
    if (renderer->BeginDraw(false)) {
        renderer->FillRect(TURect(0, 0, 800, 600), TColor(0.5f, 0.5f, 0.5f, 1));
        renderer->EndDraw(true);
    }
    PollFor(platform, 0.2);
    if (qmPointerImageIsVisible()) return true;
    for (uint32_t rgb : qmScreenPixels(tip)) {
        int const red = int((rgb >> 16) & 0xff);
        if (red < 100 || red > 156) return true;
    }
    return false;
}

// Plays the movie as the game's loop does: a poll of the host every turn of the event poll.
void PlayMain(TPlatform* platform, char const*) {
    platform->SetDisplay(800, 600, gScript.fullscreen || gScript.windowAfterFullscreen);
    platform->SetWindowTitle("Movie test");
    if (gScript.windowAfterFullscreen) {
        PollFor(platform, 0.3);
        platform->SetFullscreen(false);
    }
    std::string volumes = "<Workbook><Worksheet><Table><Row><Cell><Data>LABEL</Data></Cell><Cell><Data>TEXT</Data>"
                          "</Cell></Row><Row><Cell><Data>FLASH_musicvolume</Data></Cell><Cell><Data>42</Data></Cell>"
                          "</Row></Table></Worksheet></Workbook>";
    platform->GetStringTable()->MergeRows(volumes.c_str(), volumes.size());
    TWindowManager* manager = TWindowManager::GetInstance();
    TPlay& play = gScript.play;
    PollFor(platform, 0.3);  // a window manager frames and places the window
    qmWindowArea(GameWindow(platform), &play.gameArea);
    play.cursorFlagBefore = platform->GetData()->mCursorShown;
    if (gScript.weighMemory) play.memoryBefore = WebMemory();
    auto start = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    {
        TFlashHost host(gScript.movie.c_str());
        play.active = host.IsActive();
        gMoviePlayed |= play.active;
        if (play.active && host.Start(false, true, true)) {
            bool asked = false;
            double looked = 0, watched = 0, weighed = 0;
            TEvent event;
            while (seconds() < 60) {
                platform->GetEvent(&event);
                if (event.type == TEvent::kCloseRequest) {
                    play.closeRequested = true;
                    host.Stop();
                    break;
                }
                if (!host.IsPlaying()) {
                    play.ended = true;
                    break;
                }
                play.hiddenWhilePlaying &= !IsShown(platform);
                play.drawingOffWhilePlaying &= manager->GetDrawingDisabled();
                play.activeThroughout &= platform->IsForeground();
                if (gScript.closeMidway && !asked && seconds() > 2) asked = CloseMovieWindow(platform);
                if (gScript.killPageMidway && !gScript.pagesKilled && seconds() > 3)
                    gScript.pagesKilled = KillWebProcesses();
                if (seconds() > looked + 0.25) {
                    looked = seconds();
                    LookAtScreen(GameWindow(platform), play);
                }
                if (gScript.watchPicture && seconds() > watched + 0.03) {
                    watched = seconds();
                    WatchPicture(play, watched);
                }
                if (gScript.weighMemory && seconds() > weighed + 0.5) {
                    weighed = seconds();
                    TWebMemory now = WebMemory();
                    if (now.Total() > play.memoryDuring.Total()) play.memoryDuring = now;
                }
            }
            play.location = host.GetLastLocation().c_str();
        }
    }
    play.seconds = seconds();
    play.shownAfter = IsShown(platform);
    play.drawingBackAfter = !manager->GetDrawingDisabled();
    play.activeThroughout &= platform->IsForeground();
    PollFor(platform, 0.5);
    qmWindowArea(GameWindow(platform), &play.gameAreaAfter);
    play.cursorFlagAfter = platform->GetData()->mCursorShown;
    if (gScript.weighMemory) play.memoryAfter = WebMemory();
    if (gScript.lookAtPointer) play.pointerSeenAfter = PointerSeenOverTheGame(platform, play.gameAreaAfter);
}

// A page for the platform's player itself whose script stops on the fault the movie player's
// WebAssembly code can stop on, as often as it is told to, and then goes to "#shown". The
// window's name, kept across the page's loads, counts them after the run's own key.
std::string FaultyPage(int faults, int run) {
    std::string key = "run" + std::to_string(run) + ":";
    return "<html><body><script>var key = '" + key + "';"
           "var n = window.name.indexOf(key) === 0 ? Number(window.name.slice(key.length)) : 0;"
           "window.name = key + (n + 1);"
           "if (n < " + std::to_string(faults) + ") setTimeout(function () {"
           " throw new WebAssembly.RuntimeError('a fault of the test'); }, 0);"
           " else location.hash = 'shown';</script></body></html>";
}

struct TFaultyPlay {
    bool opened = false;
    bool failed = false;
    std::string location;
} gFaultyPlay;

int gFaults = 0;
int gFaultyRuns = 0;

// Shows the faulty page in the platform's player until it gets to "#shown" or the player gives
// it up.
void FaultyPageMain(TPlatform* platform, char const*) {
    platform->SetDisplay(800, 600, false);
    platform->SetWindowTitle("Movie test");
    std::unique_ptr<TFlashPlayer> player = qmCreatePlatformFlashPlayer();
    gFaultyPlay.opened = player && player->Open();
    if (!gFaultyPlay.opened) return;
    player->LoadPage(str(FaultyPage(gFaults, ++gFaultyRuns).c_str()), str(("file://" + fs::current_path().string() + "/page.html").c_str()));
    auto start = Clock::now();
    TEvent event;
    while (Clock::now() - start < std::chrono::seconds(30)) {
        platform->GetEvent(&event);
        gFaultyPlay.location = player->GetLocation().c_str();
        gFaultyPlay.failed = !player->GetFailure().empty();
        if (gFaultyPlay.failed || gFaultyPlay.location.find("#shown") != std::string::npos) break;
        player->Refresh();
    }
    player->Close();
}

// Whether the web view's library is in this process.
bool IsWebKitLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libwebkit2gtk") != std::string::npos) return true;
    return false;
}

std::string ReadFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The movie player's files as the build copies them, damaged as a broken install would be.
void CopyDamagedPlayer(std::string const& damage, fs::path const& folder) {
    fs::path const package = fs::path(QM_PROJECT_DIR) / "tools/flashplayer/node_modules/@ruffle-rs/ruffle";
    fs::create_directories(folder);
    for (auto const& entry : fs::directory_iterator(package)) {
        std::string const name = entry.path().filename().string();
        bool const wasm = entry.path().extension() == ".wasm";
        if ((wasm || entry.path().extension() == ".js") && !(wasm && damage == "no WebAssembly"))
            fs::copy_file(entry.path(), folder / name);
        if ((wasm && damage == "WebAssembly cut") || (name == "ruffle.js" && damage == "script cut"))
            fs::resize_file(folder / name, fs::file_size(folder / name) / 2);
    }
}

class MovieWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Server().IsRunning()) GTEST_SKIP() << "no X server for the movie window: " << Server().Why();
        char pattern[] = "/tmp/qmmovieXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        fs::create_directories(mRoot + "/assets/movies");
        for (char const* name : {"intro.swf", "outro.swf"})
            fs::copy_file(fs::path(QM_PROJECT_DIR) / "assets/movies" / name, mRoot + "/assets/movies/" + name);
        std::ofstream(mRoot + "/assets/movies/probe.swf", std::ios::binary) << VolumeProbe();
        mOldCwd = fs::current_path();
        fs::current_path(mRoot);
        setenv("HOME", mRoot.c_str(), 1);
        setenv("XDG_DATA_HOME", (mRoot + "/data").c_str(), 1);
        mTemp = mRoot + "/tmp #1 & more";
        fs::create_directories(mTemp);
        setenv("TMPDIR", mTemp.c_str(), 1);
        setenv("DISPLAY", Server().Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        gScript = TScript{};
    }
    void TearDown() override {
        if (mRoot.empty()) return;
        fs::current_path(mOldCwd);
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }
    TPlay const& Play(std::string const& movie, bool closeMidway = false, bool fullscreen = false,
                      bool killPageMidway = false) {
        gScript.movie = movie;
        gScript.closeMidway = closeMidway;
        gScript.fullscreen = fullscreen;
        gScript.killPageMidway = killPageMidway;
        std::string program = "test_linux";
        char* argv[] = {program.data(), nullptr};
        QuillmarkExec(1, argv, PlayMain, false);
        return gScript.play;
    }
    // Nothing of the host's is left in the temporary folder (the web view keeps files of its own).
    bool NoHostFolders() const {
        for (auto const& entry : fs::directory_iterator(mTemp))
            if (entry.path().filename().string().rfind("qmflash", 0) == 0) return false;
        return true;
    }
    // A window manager on the server, running once it has taken the screen; null with the test
    // skipped where there is none.
    std::unique_ptr<TWindowManagerProcess> StartWindowManager() {
        auto manager = std::make_unique<TWindowManagerProcess>(Server().Display());
        for (int i = 0; i < 100 && manager->IsRunning() && !qmHasWindowManager(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!manager->IsRunning() || !qmHasWindowManager()) return nullptr;
        return manager;
    }

    std::string mRoot;
    std::string mTemp;
    fs::path mOldCwd;
};

}  // namespace

// The cut-scenes made by the project's movie maker play to their end and stop on their own,
// exactly over the game window; the game window is away and no frame is drawn meanwhile, and
// both come back after.
TEST_F(MovieWindowTest, IntroAndOutroPlayToTheirEnd) {
    for (char const* movie : {"movies/intro.swf", "movies/outro.swf"}) {
        SCOPED_TRACE(movie);
        TPlay play = Play(movie);
        ASSERT_TRUE(play.active) << "no movie window (see the log line above)";
        EXPECT_TRUE(play.ended) << "still playing after " << play.seconds << " s at " << play.location;
        EXPECT_GT(play.seconds, 5) << "the movies last several seconds";
        EXPECT_TRUE(play.hiddenWhilePlaying);
        EXPECT_TRUE(play.drawingOffWhilePlaying);
        EXPECT_TRUE(play.shownAfter);
        EXPECT_TRUE(play.drawingBackAfter);
        EXPECT_TRUE(play.activeThroughout) << "the movie window's focus is the game's";
        ASSERT_TRUE(play.movieSeen);
        EXPECT_EQ(play.movieArea.x, play.gameArea.x) << "the movie window lies exactly over the game window";
        EXPECT_EQ(play.movieArea.y, play.gameArea.y);
        EXPECT_EQ(play.movieArea.width, play.gameArea.width);
        EXPECT_EQ(play.movieArea.height, play.gameArea.height);
    }
}

// In full screen the movie window covers the whole screen, and the movie, of the screen's
// aspect, is scaled to fill it: it shows at the screen's corners as at its centre. Full screen
// takes a window manager; without one the game stays a window (see below).
TEST_F(MovieWindowTest, FullScreenMovieFillsTheScreen) {
    auto windowManager = StartWindowManager();
    if (!windowManager) GTEST_SKIP() << "no window manager to give the game the screen";
    TPlay play = Play("movies/intro.swf", false, true);
    ASSERT_TRUE(play.active);
    EXPECT_TRUE(play.ended) << play.location;
    ASSERT_TRUE(play.movieSeen);
    TXArea screen;
    ASSERT_TRUE(qmScreenSize(&screen));
    EXPECT_EQ(play.movieArea.x, 0);
    EXPECT_EQ(play.movieArea.y, 0);
    EXPECT_EQ(play.movieArea.width, screen.width);
    EXPECT_EQ(play.movieArea.height, screen.height);
    auto points = ScreenPoints(screen);
    ASSERT_EQ(play.pointsLit.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_TRUE(play.pointsLit[i]) << "no movie seen at " << points[i].first << "," << points[i].second;
}

// The movie window's drawing area lies exactly over the game's, and the game window comes back
// exactly where it was: in a window with and without a window manager, and in a game that asked
// for full screen where no window manager could give it (it stays a window).
TEST_F(MovieWindowTest, GameWindowStaysWhereItWas) {
    struct Case { char const* what; bool fullscreen; bool windowAfterFullscreen; };
    auto check = [this](Case c) {
        SCOPED_TRACE(c.what);
        gScript = TScript{};
        gScript.windowAfterFullscreen = c.windowAfterFullscreen;
        TPlay play = Play("movies/probe.swf", false, c.fullscreen);
        ASSERT_TRUE(play.active);
        EXPECT_TRUE(play.ended) << play.location;
        ASSERT_TRUE(play.movieSeen);
        auto area = [](TXArea const& a) {
            return std::to_string(a.width) + "x" + std::to_string(a.height) + "+" + std::to_string(a.x) + "+" +
                   std::to_string(a.y);
        };
        EXPECT_EQ(area(play.movieArea), area(play.gameArea)) << "the movie window over the game's drawing area";
        EXPECT_EQ(area(play.gameAreaAfter), area(play.gameArea)) << "the game window back where it was";
    };
    for (Case c : {Case{"a window", false, false}, Case{"full screen asked, no window manager", true, false}}) check(c);
    auto windowManager = StartWindowManager();
    if (!windowManager) GTEST_SKIP() << "no window manager for the framed window";
    for (Case c : {Case{"a window framed by a window manager", false, false},
                   Case{"a window after full screen, framed by a window manager", false, true}})
        check(c);
}

// The wait before the movie is black, never white, however the player starts; the time to the
// first frame is printed for the record (it is measured on a quiet machine, not tested here).
TEST_F(MovieWindowTest, FirstFrameComesAfterBlackOnly) {
    gScript.watchPicture = true;
    TPlay play = Play("movies/intro.swf");
    ASSERT_TRUE(play.active);
    EXPECT_TRUE(play.ended) << play.location;
    EXPECT_GE(play.firstFrameSeconds, 0) << "no frame of the movie was seen";
    EXPECT_FALSE(play.whiteSeen) << "a white picture showed over the game";
    std::printf("the first frame came %.2f s after the movie's start\n", play.firstFrameSeconds);
}

// After a movie the player sees the pointer over the game, as before it: the game's own cursor
// is as the game had it, and the pointer shows over the game's picture.
TEST_F(MovieWindowTest, PointerShowsOverTheGameAfterAMovie) {
    gScript.lookAtPointer = true;
    TPlay play = Play("movies/probe.swf");
    ASSERT_TRUE(play.active);
    EXPECT_TRUE(play.ended) << play.location;
    EXPECT_TRUE(play.cursorFlagBefore);
    EXPECT_EQ(play.cursorFlagAfter, play.cursorFlagBefore) << "the game's cursor is as the game set it";
    EXPECT_TRUE(play.pointerSeenAfter) << "no pointer over the game's picture";
}

// What the movie and its player held in the web view's processes is given back when the movie
// ends; the figures are printed for the record.
TEST_F(MovieWindowTest, MemoryIsGivenBackAfterAMovie) {
    gScript.weighMemory = true;
    TPlay play = Play("movies/intro.swf");
    ASSERT_TRUE(play.active);
    EXPECT_TRUE(play.ended) << play.location;
    std::printf("web view processes (web + network, MB): before %.0f + %.0f, during %.0f + %.0f, after %.0f + %.0f\n",
                play.memoryBefore.web, play.memoryBefore.network, play.memoryDuring.web, play.memoryDuring.network,
                play.memoryAfter.web, play.memoryAfter.network);
    EXPECT_GT(play.memoryDuring.web, 100) << "the movie's player is in the web process while it plays";
    EXPECT_LT(play.memoryAfter.web, play.memoryDuring.web / 4) << "the web process still holds the movie";
    EXPECT_LT(play.memoryAfter.Total(), play.memoryBefore.Total() + 100);
}

// The web view is loaded when the first movie plays, not before (in a test program that has
// played one already, run whole, only the after can be seen).
TEST_F(MovieWindowTest, WebViewIsLoadedOnlyWhenAMoviePlays) {
    if (!gMoviePlayed) {
        EXPECT_FALSE(IsWebKitLoaded()) << "the program links the web view";
        TPlay none = Play("movies/none.swf");
        EXPECT_FALSE(none.active);
        EXPECT_FALSE(IsWebKitLoaded()) << "a missing movie loads no web view";
    }
    TPlay play = Play("movies/probe.swf");
    ASSERT_TRUE(play.active);
    EXPECT_TRUE(IsWebKitLoaded());
}

// The strings file reaches the played movie: the probe finishes on the end page with the music
// volume it read appended. The page's addresses hold the temporary folder's "#" and "&".
TEST_F(MovieWindowTest, MovieReadsTheVolumeFromTheStringsFile) {
    TPlay play = Play("movies/probe.swf");
    ASSERT_TRUE(play.active);
    ASSERT_TRUE(play.ended) << play.location;
    EXPECT_NE(play.location.find("/end.html#musicvolume=42"), std::string::npos) << play.location;
    EXPECT_TRUE(NoHostFolders());
}

// The movie lives in the web view's web process: when that dies midway (it crashed), the page is
// shown again and the movie still plays to its end, rather than the game waiting on a dead page.
TEST_F(MovieWindowTest, MovieWhoseWebProcessDiesStillPlaysToItsEnd) {
    TPlay play = Play("movies/intro.swf", false, false, true);
    ASSERT_TRUE(play.active);
    ASSERT_GT(gScript.pagesKilled, 0) << "no web process of the movie window was found";
    EXPECT_TRUE(play.ended) << "still playing after " << play.seconds << " s at " << play.location;
    EXPECT_NE(play.location.find("/end.html"), std::string::npos) << play.location;
    EXPECT_TRUE(play.shownAfter);
    EXPECT_TRUE(play.drawingBackAfter);
}

// A page whose player stops on a fault of its WebAssembly code is shown again, up to three times;
// after that the player has failed, which ends the movie.
TEST_F(MovieWindowTest, PageWhosePlayerStopsOnAFaultIsShownAgain) {
    struct Case { int faults; bool shown; };
    for (Case c : {Case{1, true}, Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.faults);
        gFaults = c.faults;
        gFaultyPlay = TFaultyPlay{};
        std::string program = "test_linux";
        char* argv[] = {program.data(), nullptr};
        QuillmarkExec(1, argv, FaultyPageMain, false);
        ASSERT_TRUE(gFaultyPlay.opened) << "no movie window (see the log line above)";
        EXPECT_EQ(gFaultyPlay.location.find("#shown") != std::string::npos, c.shown) << gFaultyPlay.location;
        EXPECT_EQ(gFaultyPlay.failed, !c.shown);
    }
}

// The movie window's close button is the game's close request; the movie stops for it.
TEST_F(MovieWindowTest, CloseButtonOfTheMovieWindowIsACloseRequest) {
    TPlay play = Play("movies/intro.swf", true);
    ASSERT_TRUE(play.active);
    EXPECT_TRUE(play.closeRequested);
    EXPECT_FALSE(play.ended);
    EXPECT_LT(play.seconds, 6) << "stopped before its end";
    EXPECT_TRUE(play.shownAfter);
    EXPECT_TRUE(play.drawingBackAfter);
    EXPECT_EQ(play.cursorFlagAfter, play.cursorFlagBefore);
}

TEST_F(MovieWindowTest, MissingMovieGivesAnInvalidHostAtOnce) {
    TPlay play = Play("movies/none.swf");
    EXPECT_FALSE(play.active);
    EXPECT_LT(play.seconds, 1);
    EXPECT_TRUE(play.shownAfter) << "the game window never went away";
}

// A movie file the player could not show is not played: one line names it and says why, and the
// game goes on at once.
TEST_F(MovieWindowTest, DamagedMovieIsNotPlayed) {
    std::string const intro = ReadFile(mRoot + "/assets/movies/intro.swf");
    struct Case { char const* what; std::string bytes; char const* why; };
    for (Case const& c : {Case{"empty", "", "the file is empty"},
                          Case{"cut", intro.substr(0, intro.size() / 2), "the file is cut short"},
                          Case{"random", std::string(4000, '\x5a'), "the file is no movie"}}) {
        SCOPED_TRACE(c.what);
        std::ofstream(mRoot + "/assets/movies/damaged.swf", std::ios::binary | std::ios::trunc) << c.bytes;
        gScript = TScript{};
        testing::internal::CaptureStderr();
        TPlay play = Play("movies/damaged.swf");
        std::string const log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(play.active);
        EXPECT_LT(play.seconds, 1);
        EXPECT_NE(log.find(std::string("TFlashHost: movie movies/damaged.swf is not played: ") + c.why),
                  std::string::npos) << log;
    }
}

// A movie player whose files are damaged cannot start: the movie ends within its time-outs with
// one line naming the movie and why, and the game window comes back. The player's files are read
// once a run, so each damage is tried in a run of this program of its own.
TEST_F(MovieWindowTest, DamagedPlayerEndsTheMovie) {
    if (char const* damage = getenv(kDamagedPlayerVariable)) {
        CopyDamagedPlayer(damage, fs::path(mRoot) / "flashplayer");
        TPlay play = Play("movies/intro.swf");
        ASSERT_TRUE(play.active);
        EXPECT_TRUE(play.ended) << "still playing after " << play.seconds << " s at " << play.location;
        EXPECT_TRUE(play.shownAfter);
        EXPECT_TRUE(play.drawingBackAfter);
        return;
    }
    for (char const* damage : {"script cut", "WebAssembly cut", "no WebAssembly"}) {
        SCOPED_TRACE(damage);
        std::string const log = mRoot + "/child.txt";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FILE* out = std::fopen(log.c_str(), "w");
            if (out) dup2(fileno(out), STDERR_FILENO);
            setenv(kDamagedPlayerVariable, damage, 1);
            execl("/proc/self/exe", "test_linux", "--gtest_filter=MovieWindowTest.DamagedPlayerEndsTheMovie",
                  static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        int status = -1;
        auto deadline = Clock::now() + std::chrono::seconds(120);
        while (waitpid(child, &status, WNOHANG) != child) {
            if (Clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                ADD_FAILURE() << "the run with the damaged player did not end";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::string const text = ReadFile(log);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
        size_t const line = text.find("TFlashHost: movie movies/intro.swf ends: ");
        EXPECT_NE(line, std::string::npos) << text;
        EXPECT_EQ(text.find("TFlashHost: movie movies/intro.swf ends: ", line + 1), std::string::npos)
            << "one line, not one a poll";
    }
}
