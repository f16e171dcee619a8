// The real program, started as a child process: the resource folder that TINDERLOFT_RESOURCES
// names, and the signals that end it.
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
#include <string>
#include <thread>
#include <vector>

#include "tempfolder.h"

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

    // Starts the game with a private home, headless, its standard error in a file.
    void Start(std::vector<std::string> environment) {
        environment.push_back("HOME=" + mRoot);
        environment.push_back("XDG_DATA_HOME=" + mRoot + "/data");
        environment.push_back("SDL_VIDEODRIVER=offscreen");
        environment.push_back("SDL_AUDIODRIVER=dummy");
        environment.push_back("ALSOFT_DRIVERS=null");
        mChild = fork();
        ASSERT_GE(mChild, 0);
        if (mChild == 0) {
            FILE* log = std::fopen((mRoot + "/stderr.txt").c_str(), "w");
            if (log) dup2(fileno(log), STDERR_FILENO);
            std::vector<char*> env;
            for (std::string& e : environment) env.push_back(e.data());
            env.push_back(nullptr);
            char program[] = QM_GAME_BINARY;
            char* argv[] = {program, nullptr};
            execve(program, argv, env.data());
            std::_Exit(127);
        }
    }

    std::string Log() const {
        std::ifstream in(mRoot + "/stderr.txt");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Waits for the child to end; false when it is still running after the time.
    bool Wait(int seconds, int* status) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(mChild, status, WNOHANG) == mChild) {
                mChild = -1;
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

    std::optional<TempFolder> mFolder;
    std::string mRoot;
    pid_t mChild = -1;
};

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

}  // namespace
