// The real program, started as a child process: the resource folder that TINDERLOFT_RESOURCES
// names, the signals that end it, and the game as `make install` puts it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform.h"
#include "files/encryptionkey.h"
#include "files/file.h"
#include "files/prefs.h"
#include "tempfolder.h"
#include "windowmanagerprocess.h"
#include "xvfbserver.h"
#include "xwindows.h"

namespace {

namespace fs = std::filesystem;

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder.emplace("qmprogram");
        ASSERT_TRUE(mFolder->made());
        mRoot = mFolder->path();
    }
    void TearDown() override {
        if (mChild > 0) {
            kill(mChild, SIGKILL);
            waitpid(mChild, nullptr, 0);
        }
        mFolder.reset();
    }

    // Starts the game with a private home, headless unless the environment names a video
    // driver (the first of a name counts), its standard error in a file.
    void Start(std::vector<std::string> environment, std::string program = QM_GAME_BINARY) {
        mChild = Spawn(program, std::move(environment), "stderr.txt");
        ASSERT_GE(mChild, 0);
    }

    pid_t Spawn(std::string program, std::vector<std::string> environment, std::string const& logName) {
        environment.push_back("HOME=" + mRoot);
        environment.push_back("XDG_DATA_HOME=" + mRoot + "/data");
        environment.push_back("SDL_VIDEODRIVER=offscreen");
        environment.push_back("SDL_AUDIODRIVER=dummy");
        environment.push_back("ALSOFT_DRIVERS=null");
        pid_t child = fork();
        if (child == 0) {
            FILE* log = std::fopen((mRoot + "/" + logName).c_str(), "w");
            if (log) dup2(fileno(log), STDERR_FILENO);
            std::vector<char*> env;
            for (std::string& e : environment) env.push_back(e.data());
            env.push_back(nullptr);
            char* argv[] = {program.data(), nullptr};
            execve(program.c_str(), argv, env.data());
            std::_Exit(127);
        }
        return child;
    }

    std::string Log(std::string const& logName = "stderr.txt") const {
        std::ifstream in(mRoot + "/" + logName);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Waits for the child to end; false when it is still running after the time.
    bool Wait(int seconds, int* status) { return WaitFor(&mChild, seconds, status); }

    static bool WaitFor(pid_t* child, int seconds, int* status) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(*child, status, WNOHANG) == *child) {
                *child = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    bool WaitForLog(std::string const& text, int seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Runs qmplayer to add a player in the same home; its exit status, its standard error in
    // *log.
    int AddPlayer(char const* name, std::string* log) {
        std::string file = mRoot + "/qmplayer.txt";
        pid_t child = fork();
        if (child == 0) {
            FILE* out = std::fopen(file.c_str(), "w");
            if (out) dup2(fileno(out), STDERR_FILENO);
            setenv("HOME", mRoot.c_str(), 1);
            setenv("XDG_DATA_HOME", (mRoot + "/data").c_str(), 1);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            char program[] = QM_PLAYER_BINARY;
            std::string player = name;
            char* argv[] = {program, player.data(), nullptr};
            execv(program, argv);
            std::_Exit(127);
        }
        int status = -1;
        waitpid(child, &status, 0);
        std::ifstream in(file);
        *log = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return status;
    }

    // The player names the stored preferences hold, read as the game reads them.
    std::set<std::string> PlayerNames() {
        TFile::mUserDir = (mRoot + "/data/ginnet-row").c_str();
        std::ofstream(mRoot + "/install.txt");  // empty: the store adopts the key saved last
        TFile::mResourceMap[str("install.txt")] = (mRoot + "/install.txt").c_str();
        TPlatform::SetConfig(TPlatform::kEncryptionKey, BuildEncryptionKey());
        std::set<std::string> names;
        {
            TPrefs prefs(false);
            for (int user = 0; user < prefs.GetNumUsers(); ++user) names.insert(prefs.GetStr("name", "", user).c_str());
        }
        TFile::ShutDownFileSystem();
        TFile::mUserDir = str();
        return names;
    }

    std::optional<TempFolder> mFolder;
    std::string mRoot;
    pid_t mChild = -1;
};

// A second copy of the game on the same user folder is refused before it writes anything, so
// the players that two copies add never overwrite each other's.
TEST_F(Program, ASecondCopyIsRefusedAndNothingIsLost) {
    std::string log;
    ASSERT_EQ(AddPlayer("Ann", &log), 0) << log;
    Start({"TINDERLOFT_DEMO_FRAMES=1000000000"});
    ASSERT_TRUE(WaitForLog("version", 60)) << Log();
    int refused = AddPlayer("Bob", &log);
    EXPECT_TRUE(WIFEXITED(refused) && WEXITSTATUS(refused) == 1) << log;
    EXPECT_NE(log.find("The game is already running"), std::string::npos) << log;
    EXPECT_EQ(log.find("version"), std::string::npos) << "the second copy started\n" << log;
    kill(mChild, SIGTERM);
    int status = 0;
    ASSERT_TRUE(Wait(30, &status)) << Log();
    EXPECT_EQ(PlayerNames(), (std::set<std::string>{"Ann"}));
    ASSERT_EQ(AddPlayer("Bob", &log), 0) << log;
    EXPECT_EQ(PlayerNames(), (std::set<std::string>{"Ann", "Bob"}));
}

// A "running.lock" that is no file the game can lock (a folder of that name) would let every
// copy run without the lock: the start is refused, saying why, before anything is written.
TEST_F(Program, ALockThatIsNoFileRefusesTheStartSayingWhy) {
    std::string log;
    ASSERT_EQ(AddPlayer("Ann", &log), 0) << log;
    std::string const lock = mRoot + "/data/ginnet-row/running.lock";
    fs::remove(lock);
    fs::create_directories(lock);
    int refused = AddPlayer("Bob", &log);
    EXPECT_TRUE(WIFEXITED(refused) && WEXITSTATUS(refused) == 1) << log;
    EXPECT_NE(log.find("running.lock\nkeeps a second copy of the game from running, but it is not\na file"),
              std::string::npos)
        << log;
    EXPECT_EQ(PlayerNames(), (std::set<std::string>{"Ann"}));
    fs::remove(lock);
    ASSERT_EQ(AddPlayer("Bob", &log), 0) << log;
    EXPECT_EQ(PlayerNames(), (std::set<std::string>{"Ann", "Bob"}));
}

bool OnPath(char const* program) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        if (access((path.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The game's window as the window manager has it, once it is shown with the focus; false
// when it is not within the time.
constexpr char kGameTitle[] = "Tinderloft: The Garden Key";

bool WaitForTheGameWindow(std::string const& display, int seconds, TXClient* client) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (qmFindClientTitled(display.c_str(), kGameTitle, client) && client->viewable && client->active) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A second copy started on the desktop while the first plays full screen says on standard
// error why it stops and shows no window: the first keeps the screen and the focus (a
// full-screen game that loses the focus minimises itself).
TEST_F(Program, ASecondCopyOnTheDesktopLeavesTheFirstsWindowAsItWas) {
    TXvfbServer server;
    if (!server.IsRunning()) GTEST_SKIP() << server.Why();
    if (!OnPath("openbox")) GTEST_SKIP() << "openbox is not installed (apt-get install openbox)";
    TWindowManagerProcess openbox(server.Display());
    std::string log;
    ASSERT_EQ(AddPlayer("Ann", &log), 0) << log;
    std::vector<std::string> const desktop{"DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11"};
    std::vector<std::string> first = desktop;
    first.push_back("TINDERLOFT_DEMO_FRAMES=1000000000");
    Start(first);
    TXClient before, after;
    ASSERT_TRUE(WaitForTheGameWindow(server.Display(), 60, &before)) << Log();
    pid_t second = Spawn(QM_GAME_BINARY, desktop, "second.txt");
    ASSERT_GE(second, 0);
    int status = 0;
    bool const ended = WaitFor(&second, 30, &status);
    if (!ended) {
        kill(second, SIGKILL);
        waitpid(second, nullptr, 0);
    }
    EXPECT_TRUE(ended) << "the refused copy waits on a window of its own\n" << Log("second.txt");
    EXPECT_NE(Log("second.txt").find("The game is already running"), std::string::npos) << Log("second.txt");
    std::this_thread::sleep_for(std::chrono::seconds(1));  // what the window manager would do, it has done
    ASSERT_TRUE(qmFindClientTitled(server.Display().c_str(), kGameTitle, &after)) << Log();
    EXPECT_TRUE(after.viewable && !after.iconic) << "the first copy's window was minimised";
    EXPECT_TRUE(after.active) << "the first copy lost the focus";
    EXPECT_EQ(after.area.width, before.area.width);
    EXPECT_EQ(after.area.height, before.area.height);
}

// A copy of the data tree whose main loop script names itself in the log: the program runs on
// it only when the variable wins over the data beside the executable.
TEST_F(Program, TinderloftResourcesWinsOverTheExecutablesFolder) {
    std::string resources = mRoot + "/chosen";
    fs::create_directories(resources);
    fs::copy(std::string(QM_PROJECT_DIR) + "/assets", resources + "/assets", fs::copy_options::recursive);
    std::ofstream(resources + "/assets/scripts/mainloop.lua") << "error('the chosen data tree runs')\n";
    Start({"TINDERLOFT_RESOURCES=" + resources, "TINDERLOFT_DEMO_FRAMES=20"});
    int status = 0;
    ASSERT_TRUE(Wait(60, &status)) << Log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
    EXPECT_NE(Log().find("the chosen data tree runs"), std::string::npos) << Log();
}

// Installed under a staging folder as a package build does, the game finds its data where it
// was installed (it runs in that folder) and starts on it; the desktop's files are in place.
TEST_F(Program, InstalledGameStartsOnItsInstalledData) {
    std::string stage = mRoot + "/stage";
    std::string command = "DESTDIR='" + stage + "' '" QM_CMAKE "' --install '" QM_BUILD_DIR "' --prefix /usr > '" +
                          mRoot + "/install.txt' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (char const* file : {"games/tinderloft", "share/games/tinderloft/assets/tinderloft.qmp",
                             "share/games/tinderloft/assets/settings.xml",
                             "share/applications/example.tinderloft.GardenKey.desktop",
                             "share/icons/hicolor/256x256/apps/tinderloft.png",
                             "share/icons/hicolor/scalable/apps/tinderloft.svg",
                             "share/metainfo/example.tinderloft.GardenKey.metainfo.xml"})
        EXPECT_TRUE(fs::exists(stage + "/usr/" + file)) << file << " is not installed";
    Start({"TINDERLOFT_DEMO_FRAMES=1000000000"}, stage + "/usr/games/tinderloft");
    ASSERT_TRUE(WaitForLog("version", 60)) << Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the menu is up
    std::error_code error;
    fs::path folder = fs::read_symlink("/proc/" + std::to_string(mChild) + "/cwd", error);
    EXPECT_EQ(folder, fs::canonical(stage + "/usr/share/games/tinderloft")) << error.message();
    kill(mChild, SIGTERM);
    int status = 0;
    ASSERT_TRUE(Wait(30, &status)) << Log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
    EXPECT_EQ(Log().find("cannot be read"), std::string::npos) << Log();
}

// A damaged settings file names itself in the log, and the game still starts.
TEST_F(Program, DamagedSettingsFileNamesItself) {
    std::string resources = mRoot + "/chosen";
    fs::create_directories(resources);
    fs::copy(std::string(QM_PROJECT_DIR) + "/assets", resources + "/assets", fs::copy_options::recursive);
    std::string settings = resources + "/assets/settings.xml";
    std::ifstream in(settings);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::string const& damaged : {whole.substr(0, whole.size() / 2), std::string("\x89PNG garbage"), std::string()}) {
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << damaged;
        fs::remove(mRoot + "/stderr.txt");
        Start({"TINDERLOFT_RESOURCES=" + resources, "TINDERLOFT_DEMO_FRAMES=20"});
        int status = 0;
        ASSERT_TRUE(Wait(60, &status)) << Log();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
        EXPECT_NE(Log().find("assets/settings.xml is damaged"), std::string::npos) << Log();
    }
}

// Each signal that ends a program ends the game through its quit path: a normal exit with the
// player's file written, not "Leave the game?" over a game that goes on.
TEST_F(Program, EndingSignalsEndTheGameThroughItsQuitPath) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        fs::remove_all(mRoot + "/data");
        fs::remove(mRoot + "/stderr.txt");
        Start({"TINDERLOFT_DEMO_FRAMES=1000000000"});
        ASSERT_TRUE(WaitForLog("version", 60)) << Log();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the menu is up
        kill(mChild, signal);
        int status = 0;
        ASSERT_TRUE(Wait(30, &status)) << strsignal(signal) << " did not end the game\n" << Log();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << strsignal(signal) << "\n" << Log();
        EXPECT_TRUE(fs::exists(mRoot + "/data/ginnet-row/prefs.dat")) << strsignal(signal);
    }
}

// The folders the movie host made in the temporary folder.
int HostFolders(std::string const& temp) {
    int count = 0;
    for (auto const& entry : fs::directory_iterator(temp))
        count += entry.path().filename().string().rfind("qmflash", 0) == 0;
    return count;
}

// The game as a player meets it on an X server of the test's own: a player made, the game
// started with its temporary folder in the home, New Game clicked until a movie starts (the host
// makes its folder) or the log says movies are skipped. False, saying why in mWhy, when neither
// came.
class ProgramOnX : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        if (!mServer.IsRunning()) GTEST_SKIP() << "no X server for the movie: " << mServer.Why();
        mTemp = mRoot + "/tmp";
        fs::create_directories(mTemp);
    }
    void TearDown() override {
        unsetenv("DISPLAY");
        Program::TearDown();
    }
    bool StartNewGame(std::string program = QM_GAME_BINARY) {
        if (AddPlayer("Wren", &mWhy) != 0) return false;
        // For this program's own look at the screen (the player made above needs none).
        setenv("DISPLAY", mServer.Display().c_str(), 1);
        Start({"DISPLAY=" + mServer.Display(), "SDL_VIDEODRIVER=x11", "TMPDIR=" + mTemp}, program);
        mWhy = "the game did not start";
        if (!WaitForLog("version", 60)) return false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline) {
            if (HostFolders(mTemp) > 0 || Log().find("movies are skipped") != std::string::npos) return true;
            TXArea game;
            if (qmFindWindowTitled("Tinderloft: The Garden Key", &game))
                qmClickAt(game.x + 170 * game.width / 800, game.y + 182 * game.height / 600);  // New Game
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        mWhy = "no movie started";
        return false;
    }

    TXvfbServer mServer;
    std::string mTemp;
    std::string mWhy;
};

// A movie playing when a signal ends the game (New Game's intro) is stopped and its host ended
// while the game still has its window and renderer: the game exits as through Quit, the
// sanitizers (in their build) report nothing, and the movie's private folder is gone.
TEST_F(ProgramOnX, SignalDuringAMovieEndsTheGameCleanly) {
    ASSERT_TRUE(StartNewGame()) << mWhy << "\n" << Log();
    ASSERT_GT(HostFolders(mTemp), 0) << "no movie started\n" << Log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(mChild, SIGTERM);
    int status = 0;
    ASSERT_TRUE(Wait(60, &status)) << "SIGTERM did not end the game\n" << Log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
    EXPECT_EQ(HostFolders(mTemp), 0) << "the movie's folder is left";
    for (char const* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"})
        EXPECT_EQ(Log().find(report), std::string::npos) << Log();
}

// A copy of the game outside the build folder, with nothing of the movie view beside it, never
// reaches into the build folder for the movie player or the movie view: it says once that
// movies are skipped and plays on without them.
TEST_F(ProgramOnX, CopyOutsideTheBuildUsesOnlyWhatLiesBesideIt) {
    std::string const copy = mRoot + "/copy";
    fs::create_directories(copy);
    fs::copy_file(QM_GAME_BINARY, copy + "/tinderloft");
    fs::create_directory_symlink(fs::path(QM_GAME_BINARY).parent_path() / "assets", copy + "/assets");
    ASSERT_TRUE(StartNewGame(copy + "/tinderloft")) << mWhy << "\n" << Log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::string const log = Log();
    size_t const line = log.find("TFlashHost: movies are skipped: ");
    EXPECT_NE(line, std::string::npos) << log;
    EXPECT_EQ(log.find("TFlashHost: movies are skipped: ", line + 1), std::string::npos) << "said once" << log;
    std::ifstream maps("/proc/" + std::to_string(mChild) + "/maps");
    std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_EQ(mapped.find("qmmovieview"), std::string::npos);
    EXPECT_EQ(mapped.find("libwebkit2gtk"), std::string::npos);
    EXPECT_EQ(HostFolders(mTemp), 0);
}

}  // namespace
