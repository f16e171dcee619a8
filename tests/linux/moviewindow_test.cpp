// The movie host on the real platform: the web view's window over an SDL game window on an X
// server of the test's own, the movie player the build puts beside the game, movies from the
// project's movie maker and one written here that shows what the strings file told it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform.h"
#include "events/event.h"
#include "files/stringtable.h"
#include "foundation/quillmark.h"
#include "linux/platformdata.h"
#include "online/flashhost.h"
#include "online/flashplayer.h"
#include "online/swfwriter.h"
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
    TXArea gameArea;   // the game window's drawing area before the movie
    TXArea movieArea;  // where the movie window was last seen
    bool movieSeen = false;
    std::vector<bool> pointsLit;  // the screen's points the movie was ever seen at
};

// Points near the screen's corners and its centre, which a movie of the screen's aspect that
// fills the screen covers.
std::vector<std::pair<int, int>> ScreenPoints(TXArea const& screen) {
    int const right = screen.width - 8, bottom = screen.height - 8;
    return {{8, 8}, {right, 8}, {8, bottom}, {right, bottom}, {screen.width / 2, screen.height / 2}};
}

bool IsLit(uint32_t rgb) { return ((rgb >> 16) & 0xff) > 16 || ((rgb >> 8) & 0xff) > 16 || (rgb & 0xff) > 16; }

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

// What the test asks of the running engine, and what it saw.
struct TScript {
    std::string movie;
    bool closeMidway = false;
    bool fullscreen = false;
    bool killPageMidway = false;  // the web process that shows the page dies, as in a crash
    int pagesKilled = 0;
    TPlay play;
} gScript;

bool gMoviePlayed = false;  // a movie window was opened in this program

SDL_Window* GameWindow(TPlatform* platform) { return platform->GetData()->mWindow.GetSdlWindow(); }

bool IsShown(TPlatform* platform) { return (SDL_GetWindowFlags(GameWindow(platform)) & SDL_WINDOW_SHOWN) != 0; }

// Presses the close button of the movie window: the mapped window other than the game's that
// carries the game's title.
bool CloseMovieWindow(TPlatform* platform) { return qmCloseOtherWindowsTitledAs(GameWindow(platform)); }

// Kills the web view's web processes (this program's children of that name) as a crash would
// end them; how many it killed.
int KillWebProcesses() {
    int killed = 0;
    for (auto const& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string name = line.substr(open + 1, close - open - 1);
        int parent = 0;
        char state = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
        if (parent != getpid() || name.rfind("WebKitWebProces", 0) != 0) continue;
        if (kill(std::stoi(entry.path().filename().string()), SIGKILL) == 0) ++killed;
    }
    return killed;
}

// Plays the movie as the game's loop does: a poll of the host every turn of the event poll.
void PlayMain(TPlatform* platform, char const*) {
    platform->SetDisplay(800, 600, gScript.fullscreen);
    platform->SetWindowTitle("Movie test");
    std::string volumes = "<Workbook><Worksheet><Table><Row><Cell><Data>LABEL</Data></Cell><Cell><Data>TEXT</Data>"
                          "</Cell></Row><Row><Cell><Data>FLASH_musicvolume</Data></Cell><Cell><Data>42</Data></Cell>"
                          "</Row></Table></Worksheet></Workbook>";
    platform->GetStringTable()->MergeRows(volumes.c_str(), volumes.size());
    TWindowManager* manager = TWindowManager::GetInstance();
    TPlay& play = gScript.play;
    auto start = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    {
        TFlashHost host(gScript.movie.c_str());
        play.active = host.IsActive();
        gMoviePlayed |= play.active;
        SDL_GetWindowPosition(GameWindow(platform), &play.gameArea.x, &play.gameArea.y);
        SDL_GetWindowSize(GameWindow(platform), &play.gameArea.width, &play.gameArea.height);
        if (play.active && host.Start(false, true, true)) {
            bool asked = false;
            double looked = 0;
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
            }
            play.location = host.GetLastLocation().c_str();
        }
    }
    play.seconds = seconds();
    play.shownAfter = IsShown(platform);
    play.drawingBackAfter = !manager->GetDrawingDisabled();
    play.activeThroughout &= platform->IsForeground();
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
        gFaultyPlay.failed = player->HasFailed();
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
        fs::create_directories(mRoot + "/tmp");
        setenv("TMPDIR", (mRoot + "/tmp").c_str(), 1);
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
        for (auto const& entry : fs::directory_iterator(mRoot + "/tmp"))
            if (entry.path().filename().string().rfind("qmflash", 0) == 0) return false;
        return true;
    }

    std::string mRoot;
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
// aspect, is scaled to fill it: it shows at the screen's corners as at its centre.
TEST_F(MovieWindowTest, FullScreenMovieFillsTheScreen) {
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
// volume it read appended.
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
}

TEST_F(MovieWindowTest, MissingMovieGivesAnInvalidHostAtOnce) {
    TPlay play = Play("movies/none.swf");
    EXPECT_FALSE(play.active);
    EXPECT_LT(play.seconds, 1);
    EXPECT_TRUE(play.shownAfter) << "the game window never went away";
}
