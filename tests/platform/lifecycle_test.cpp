// The engine entry: start-up order and values, the game's callback, quit, teardown order and
// an exception that escapes the game.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platformfixture.h"
#include "soundmanager.h"
#include "task.h"
#include "tasklist.h"

namespace {

// What the callback and destructors observe is copied here, because the platform and its
// configuration are gone by the time Run returns and the test can check them.
struct Seen {
    std::string commandLine, memoryMax, textureMemoryMax, downloadUrl, stringTest, cheatCode,
        computerId, gameName, version, utf8ModeInit;
    bool sameInstance = false, soundStarted = false;
    std::vector<int32_t> events;
    std::vector<std::string> taskDestroyed;
};
Seen gSeen;

// The fallback text lets a test tell a key that is not set from one set to an empty value.
std::string Config(char const* key) { return TPlatform::GetConfig(key, "<unset>").c_str(); }

// Notes what of the platform still exists when it is deleted.
class WatchTask : public TTask {
public:
    explicit WatchTask(char const* name) : mName(name) {}
    ~WatchTask() override {
        // The instance is looked up at the moment of deletion and may be null, so it is tested
        // before the sound manager is asked for. A task deleted early gives "task platform sound
        // memorymax=100000000".
        TPlatform* p = TPlatform::GetInstance();
        gSeen.taskDestroyed.push_back(mName + (p ? " platform" : " no-platform") +
                                      (p && p->GetSoundManager() ? " sound" : "") +
                                      " memorymax=" + Config("memorymax"));
    }
    bool DoTask() override { return true; }

private:
    std::string mName;
};

void ObservingMain(TPlatform* platform, char const* commandLine) {
    gSeen.commandLine = commandLine;
    gSeen.sameInstance = platform == TPlatform::GetInstance();
    gSeen.memoryMax = Config("memorymax");
    gSeen.textureMemoryMax = Config("texturememorymax");
    gSeen.downloadUrl = Config("downloadurl");
    gSeen.stringTest = Config("stringtest");
    gSeen.cheatCode = Config("cheatcode");
    gSeen.computerId = Config("computerid");
    gSeen.gameName = Config("gamename");
    gSeen.version = Config("version");
    gSeen.utf8ModeInit = Config("utf8modeinit");
    // Both conditions are needed: a sound manager may exist without having been initialised.
    gSeen.soundStarted = platform->GetSoundManager() && platform->GetSoundManager()->IsInitialised();
    // The platform takes over both objects, so the test does not delete them. They go into
    // different lists, whose teardown times the destructors record.
    platform->AdoptTask(new WatchTask("task"));
    platform->AdoptTextureRefreshListener(new WatchTask("listener"));
}

class Lifecycle : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // gSeen is global and would otherwise still hold the events and destructor notes of the
        // test before.
        gSeen = Seen();
    }
};

TEST_F(Lifecycle, StartUpSetsTheConfigurationAndCallsTheGameOnce) {
    // Start-up copies the value utf8mode has at this point into utf8modeinit, so it must be set
    // before Run.
    TPlatform::SetConfig("utf8mode", "1");
    TPlatform::SetConfig("gamename", "from-main");
    Run({"-url=http://example.test/x", "--stringtest", "--cheat=ABC"}, ObservingMain);
    // The arguments are joined with a space after each, the last one included, and the program's
    // name is left out.
    EXPECT_EQ(gSeen.commandLine, "-url=http://example.test/x --stringtest --cheat=ABC ");
    EXPECT_TRUE(gSeen.sameInstance);
    EXPECT_EQ(gSeen.memoryMax, "100000000");
    EXPECT_EQ(gSeen.textureMemoryMax, "100000000");
    EXPECT_EQ(gSeen.downloadUrl, "http://example.test/x");
    EXPECT_EQ(gSeen.stringTest, "1");
    EXPECT_EQ(gSeen.cheatCode, "ABC");
    EXPECT_EQ(gSeen.computerId.size(), 16u);
    EXPECT_EQ(gSeen.gameName, "test_platform");  // the program's name replaces main's value
    EXPECT_EQ(gSeen.version, "1.0");
    EXPECT_EQ(gSeen.utf8ModeInit, "1");
    EXPECT_TRUE(gSeen.soundStarted);
}

TEST_F(Lifecycle, BareCheatOptionGivesAnEmptyCode) {
    Run({"--cheat"}, ObservingMain);
    // Without an equals sign the key is still set, but to an empty value; a missing key would read
    // "<unset>".
    EXPECT_EQ(gSeen.cheatCode, "");
    EXPECT_EQ(gSeen.utf8ModeInit, "");
}

TEST_F(Lifecycle, StartUpAndTeardownRunInOrder) {
    Run({}, ObservingMain);
    std::vector<std::string> expected = {
        "data:begin", "data:scan", "data:end", "platform:begin", "platform:settings",
        "platform:folders", "platform:scan", "platform:strings", "platform:end", "exec:main",
        "exec:main returned", "teardown:window manager", "teardown:tasks", "teardown:sound",
        "teardown:renderer", "teardown:game state", "data:destroy", "teardown:config",
        "teardown:files", "teardown:end"};
    // The whole trace is compared, so an added, missing or moved stage fails the test. Tasks go
    // before sound and renderer, which lets a task's destructor still reach the sound manager.
    EXPECT_EQ(Trace(), expected);
    // The platform task list goes while the platform and its sound still exist; the
    // texture-refresh list goes last, after the configuration map was emptied.
    EXPECT_EQ(gSeen.taskDestroyed,
              (std::vector<std::string>{"task platform sound memorymax=100000000",
                                        "listener no-platform memorymax=<unset>"}));
    EXPECT_EQ(TPlatform::GetInstance(), nullptr);
}

TEST_F(Lifecycle, FoldersUseTheProgramNameUnlessFixed) {
    TPlatform::SetConfig("gamename", "mygame");
    TPlatform::SetConfig("publisher", "Someone");
    Run({}, ObservingMain);
    struct stat st;
    // The folder carries the program's name although gamename was set beforehand, and the
    // publisher is no part of this path.
    EXPECT_EQ(stat((mRoot + "/data/test_platform/common").c_str(), &st), 0);
    EXPECT_NE(stat((mRoot + "/data/mygame").c_str(), &st), 0);

    // The name has to be set again because the first run replaced it and its teardown emptied the
    // configuration. With the second key set, the folders follow this name instead.
    TPlatform::SetConfig("gamename", "mygame");
    TPlatform::SetConfig("mac_fix_common_and_user_dirs", "1");
    Run({}, ObservingMain);
    EXPECT_EQ(stat((mRoot + "/data/mygame/common").c_str(), &st), 0);
    // The mask removes the file type bits and leaves the permissions: access for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

void ExitingMain(TPlatform* platform, char const*) {
    TEvent e;
    platform->GetEvent(&e);  // let the queue fill from nothing
    platform->Exit(5);
    // Reading on past the quit event shows whether it is delivered again; the first read after
    // Exit must already return it.
    for (int i = 0; i < 3; ++i) {
        platform->GetEvent(&e);
        gSeen.events.push_back(e.type);
    }
}

TEST_F(Lifecycle, ExitGivesExactlyOneQuitEvent) {
    Run({}, ExitingMain);
    ASSERT_EQ(gSeen.events.size(), 3u);
    EXPECT_EQ(gSeen.events[0], TEvent::kQuit);
    EXPECT_NE(gSeen.events[1], TEvent::kQuit);
    EXPECT_NE(gSeen.events[2], TEvent::kQuit);
}

void ThrowingMain(TPlatform* platform, char const*) {
    // The task is adopted before the throw so that teardown has something to delete, which shows
    // that it ran with platform and sound still present.
    platform->AdoptTask(new WatchTask("task"));
    throw std::runtime_error("game failed");
}

TEST_F(Lifecycle, EscapingExceptionIsReportedAndTeardownStillRuns) {
    // Capturing has to begin before Run, since the report is written while Run handles the
    // exception.
    testing::internal::CaptureStderr();
    Run({}, ThrowingMain);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unhandled exception\n"), std::string::npos);
    EXPECT_EQ(Trace().back(), "teardown:end");
    EXPECT_NE(std::find(Trace().begin(), Trace().end(), "teardown:sound"), Trace().end());
    // One entry is expected, as this callback adopts no texture-refresh listener.
    EXPECT_EQ(gSeen.taskDestroyed, (std::vector<std::string>{"task platform sound memorymax=100000000"}));
    EXPECT_EQ(TPlatform::GetInstance(), nullptr);
    EXPECT_EQ(Config("memorymax"), "<unset>");
}

}  // namespace
