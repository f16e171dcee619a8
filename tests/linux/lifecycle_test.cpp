// The engine entry: start-up order and values, the game's callback, quit, teardown order and
// an exception that escapes the game.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/file.h"
#include "platformfixture.h"
#include "graphics/systemcursor.h"
#include "linux/platformdata.h"
#include "sound/soundmanager.h"
#include "files/stringtable.h"
#include "foundation/task.h"
#include "foundation/tasklist.h"

namespace {

// What the game's callback saw, copied while the platform was alive. The tests read it after Run
// has returned, when the platform and its configuration are gone.
struct Seen {
    std::string commandLine, memoryMax, textureMemoryMax, downloadUrl, stringTest, cheatCode,
        computerId, gameName, version, utf8ModeInit;
    std::string userDir, commonDir, desktopDir, utf8Mode, publisher;
    bool sameInstance = false, soundStarted = false, cursorRegistered = false, earlyView = false;
    std::string title, extra, mine;
    std::vector<int32_t> events;
    std::vector<std::string> taskDestroyed;
};
Seen gSeen;
std::string const kGame = TPlatformData::kBundleName;

// The default tells an absent key, "<unset>", from a key that holds empty text.
std::string Config(char const* key) { return TPlatform::GetConfig(key, "<unset>").c_str(); }

// Notes what of the platform still exists when it is deleted.
class WatchTask : public TTask {
public:
    explicit WatchTask(char const* name) : mName(name) {}
    // The destructor does the recording, since the moment of deletion is what the tests ask about.
    // With the platform and its sound manager alive it notes, for example, "task platform sound
    // memorymax=100000000"; with the platform gone the sound manager is not asked for.
    ~WatchTask() override {
        TPlatform* p = TPlatform::GetInstance();
        gSeen.taskDestroyed.push_back(mName + (p ? " platform" : " no-platform") +
                                      (p && p->GetSoundManager() ? " sound" : "") +
                                      " memorymax=" + Config("memorymax"));
    }
    bool DoTask() override { return true; }

private:
    std::string mName;
};

// Stands in for the game's main function: it copies the state into gSeen and returns at once,
// which lets teardown begin.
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
    gSeen.userDir = TFile::mUserDir.c_str();
    gSeen.commonDir = TFile::mCommonDir.c_str();
    gSeen.desktopDir = TFile::mDesktopDir.c_str();
    gSeen.utf8Mode = Config("utf8mode");
    gSeen.publisher = Config("publisher");
    gSeen.earlyView = TFile::mEarlyView;
    gSeen.cursorRegistered = TFile::Exists("__systemcursor__.png");
    // Without a string table the three texts stay empty, which differs from the "#####" of a label
    // that was not found.
    if (TStringTable* table = platform->GetStringTable()) {
        gSeen.title = table->GetString("windowtitle").c_str();
        gSeen.extra = table->GetString("extra").c_str();
        gSeen.mine = table->GetString("mine").c_str();
    }
    gSeen.soundStarted = platform->GetSoundManager() && platform->GetSoundManager()->IsInitialised();
    // The platform takes over both objects. They go into two different lists, so their entries in
    // taskDestroyed show when each list is emptied.
    platform->AdoptTask(new WatchTask("task"));
    platform->AdoptTextureRefreshListener(new WatchTask("listener"));
}

class Lifecycle : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // gSeen and mEarlyView outlive a test. Left alone, taskDestroyed would keep growing and an
        // early view switched on by a settings file would still be on in the next test.
        gSeen = Seen();
        TFile::mEarlyView = false;
    }
    // Call it before Run, because the file is read during start-up.
    void WriteSettings(std::string const& body) {
        std::filesystem::create_directories(mRoot + "/assets");
        std::ofstream(mRoot + "/assets/settings.xml") << body;
    }
};

TEST_F(Lifecycle, StartUpSetsTheConfigurationAndCallsTheGameOnce) {
    // Set before Run, as a program's main would do. Start-up copies utf8mode to utf8modeinit,
    // while gamename is replaced.
    TPlatform::SetConfig("utf8mode", "1");
    TPlatform::SetConfig("gamename", "from-main");
    Run({"-url=http://example.test/x", "--stringtest", "--cheat=ABC"}, ObservingMain);
    // A blank follows each argument, the last one too, hence the blank at the end.
    EXPECT_EQ(gSeen.commandLine, "-url=http://example.test/x --stringtest --cheat=ABC ");
    EXPECT_TRUE(gSeen.sameInstance);
    EXPECT_EQ(gSeen.memoryMax, "100000000");
    EXPECT_EQ(gSeen.textureMemoryMax, "100000000");
    EXPECT_EQ(gSeen.downloadUrl, "http://example.test/x");
    EXPECT_EQ(gSeen.stringTest, "1");
    EXPECT_EQ(gSeen.cheatCode, "ABC");
    EXPECT_EQ(gSeen.computerId.size(), 16u);
    // The game's compiled-in name replaces main's value; the executable's name plays no part.
    EXPECT_EQ(gSeen.gameName, kGame);
    // Were the two names equal, the check above could not tell which of them was used.
    EXPECT_NE(kGame, "test_platform");
    EXPECT_EQ(gSeen.version, "1.0");
    EXPECT_EQ(gSeen.utf8ModeInit, "1");
    EXPECT_TRUE(gSeen.soundStarted);
}

TEST_F(Lifecycle, BareCheatOptionGivesAnEmptyCode) {
    Run({"--cheat"}, ObservingMain);
    // Empty rather than "<unset>": the option without a value still sets the key.
    EXPECT_EQ(gSeen.cheatCode, "");
    // No utf8mode was set before this run, yet the key exists: start-up writes the copy even when
    // there is nothing to copy.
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
    // Compares the whole trace, so a step that is missing, added or out of place fails the test.
    // Tasks go before the sound and the renderer, and the configuration goes after the game state.
    EXPECT_EQ(Trace(), expected);
    // The platform task list goes while the platform and its sound still exist; the
    // texture-refresh list goes last, after the configuration map was emptied.
    EXPECT_EQ(gSeen.taskDestroyed,
              (std::vector<std::string>{"task platform sound memorymax=100000000",
                                        "listener no-platform memorymax=<unset>"}));
    EXPECT_EQ(TPlatform::GetInstance(), nullptr);
}

TEST_F(Lifecycle, FoldersUseTheGamesOwnNameUnlessFixed) {
    TPlatform::SetConfig("gamename", "mygame");
    TPlatform::SetConfig("publisher", "Someone");
    Run({}, ObservingMain);
    struct stat st;
    // Zero from stat means the folder exists. The name set above is ignored in this run, so the
    // next check expects no mygame folder.
    EXPECT_EQ(stat((mRoot + "/data/" + kGame + "/common").c_str(), &st), 0);
    EXPECT_NE(stat((mRoot + "/data/mygame").c_str(), &st), 0);

    // Set again because the teardown of the first run emptied the configuration.
    TPlatform::SetConfig("gamename", "mygame");
    TPlatform::SetConfig("mac_fix_common_and_user_dirs", "1");
    Run({}, ObservingMain);
    EXPECT_EQ(stat((mRoot + "/data/mygame/common").c_str(), &st), 0);
    // st was filled by the stat just above. The mask keeps the permission bits, and 0700 leaves
    // the folder to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

void ExitingMain(TPlatform* platform, char const*) {
    TEvent e;
    platform->GetEvent(&e);  // let the queue fill from nothing
    platform->Exit(5);
    // Three polls: the first must give the quit event, and the other two show that it is not given
    // again.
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
    // Adopted before the throw, so its deletion shows that the task list is still emptied after an
    // exception.
    platform->AdoptTask(new WatchTask("task"));
    throw std::runtime_error("game failed");
}

TEST_F(Lifecycle, EscapingExceptionIsReportedAndTeardownStillRuns) {
    // Capture has to start before Run, since the message is written while Run is under way.
    testing::internal::CaptureStderr();
    Run({}, ThrowingMain);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unhandled exception\n"), std::string::npos);
    EXPECT_EQ(Trace().back(), "teardown:end");
    EXPECT_NE(std::find(Trace().begin(), Trace().end(), "teardown:sound"), Trace().end());
    // The same text as after a normal return: the platform and its sound were still alive when the
    // task was deleted. There is no listener entry because ThrowingMain adopts none.
    EXPECT_EQ(gSeen.taskDestroyed, (std::vector<std::string>{"task platform sound memorymax=100000000"}));
    EXPECT_EQ(TPlatform::GetInstance(), nullptr);
    // The configuration is emptied on this path too, so a later run does not inherit values from
    // the failed one.
    EXPECT_EQ(Config("memorymax"), "<unset>");
}

}  // namespace

namespace {

TEST_F(Lifecycle, SettingsFileOverridesTheCommandLineButNotTheFolders) {
    // The values differ from those of the command line and the defaults, so each check shows which
    // source won. The second root element repeats memorymax with 7 to show that values outside
    // settings do not count.
    WriteSettings(
        "<?xml version=\"1.0\"?>\n<settings>\n  <memorymax>5</memorymax>\n"
        "  <downloadurl>http://settings.test/</downloadurl>\n  <stringtest>0</stringtest>\n"
        "  <utf8mode>1</utf8mode>\n  <gamename>fromsettings</gamename>\n"
        "  <publisher>Pub</publisher>\n  <mac_fix_common_and_user_dirs>1</mac_fix_common_and_user_dirs>\n"
        "  <earlyview>1</earlyview>\n</settings>\n<other><memorymax>7</memorymax></other>\n");
    Run({"-url=http://cmdline.test/", "--stringtest"}, ObservingMain);
    // Neither the default 100000000 nor the 7 from the other element.
    EXPECT_EQ(gSeen.memoryMax, "5");
    EXPECT_EQ(gSeen.downloadUrl, "http://settings.test/");
    // The option --stringtest alone gives 1, as the first test shows; the file's 0 replaces it.
    EXPECT_EQ(gSeen.stringTest, "0");
    EXPECT_EQ(gSeen.utf8Mode, "1");
    EXPECT_EQ(gSeen.utf8ModeInit, "");  // copied before the settings file was read
    EXPECT_EQ(gSeen.publisher, "Pub");
    // The file's gamename does not replace the compiled-in name.
    EXPECT_EQ(gSeen.gameName, kGame);
    EXPECT_TRUE(gSeen.earlyView);
    // The folders were chosen before the settings file was read.
    EXPECT_EQ(gSeen.userDir, mRoot + "/data/" + kGame);
    EXPECT_EQ(gSeen.commonDir, mRoot + "/data/" + kGame + "/common");
    // The folder used when no user-dirs file names another one.
    EXPECT_EQ(gSeen.desktopDir, mRoot + "/Desktop");
}

TEST_F(Lifecycle, DamagedOrMissingSettingsFileSetsNothing) {
    WriteSettings("<settings><memorymax>5</memorymax");  // cut short: start-up still completes
    Run({}, ObservingMain);
    EXPECT_EQ(Trace().back(), "teardown:end");
    EXPECT_EQ(gSeen.computerId.size(), 16u);
    std::filesystem::remove(mRoot + "/assets/settings.xml");
    // gSeen is not reset between the two runs, but ObservingMain assigns memoryMax anew, so the
    // value checked below belongs to this run.
    Run({}, ObservingMain);
    EXPECT_EQ(gSeen.memoryMax, "100000000");
}

TEST_F(Lifecycle, BuiltInCursorIsRegisteredAsAPng) {
    Run({}, ObservingMain);
    EXPECT_TRUE(gSeen.cursorRegistered);
    std::vector<unsigned char> const& png = qmSystemCursorPng();
    // Stops the test on a short buffer, before the next line reads bytes 1 to 3. A PNG file starts
    // with an 8-byte signature that has the letters PNG at those places.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

TEST_F(Lifecycle, DesktopFolderFollowsTheUserDirsFile) {
    std::filesystem::create_directories(mRoot + "/.config");
    // The expected path shows two things: the comment line is skipped, and $HOME in the quoted
    // value becomes mRoot.
    std::ofstream(mRoot + "/.config/user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    Run({}, ObservingMain);
    EXPECT_EQ(gSeen.desktopDir, mRoot + "/Schreibtisch");
}

}  // namespace

namespace {

// Builds the smallest sheet the tests need: a heading row with LABEL and TEXT, then one row with
// the given pair. The texts go in unescaped, so they must not contain characters such as & or <.
std::string Sheet(std::string const& label, std::string const& text) {
    auto cell = [](std::string const& v) { return "<Cell><Data ss:Type=\"String\">" + v + "</Data></Cell>"; };
    return "<Workbook><Worksheet><Table><Row>" + cell("LABEL") + cell("TEXT") + "</Row><Row>" +
           cell(label) + cell(text) + "</Row></Table></Worksheet></Workbook>";
}

TEST_F(Lifecycle, StringTablesLoadAndTheUsersMatchingFilesMerge) {
    std::filesystem::create_directories(mRoot + "/assets");
    std::ofstream(mRoot + "/assets/strings.xml") << Sheet("windowtitle", "Tinderloft");
    std::filesystem::create_directories(mRoot + "/data/" + kGame);
    // Both extra files lie in the user's folder and differ in how their names begin:
    // strings_extra.xml is merged, mystrings.xml is not.
    std::ofstream(mRoot + "/data/" + kGame + "/strings_extra.xml") << Sheet("extra", "merged");
    std::ofstream(mRoot + "/data/" + kGame + "/mystrings.xml") << Sheet("mine", "not merged");
    Run({}, ObservingMain);
    EXPECT_EQ(gSeen.title, "Tinderloft");
    EXPECT_EQ(gSeen.extra, "merged");
    // The table's answer for a label it does not have, so mystrings.xml was left out.
    EXPECT_EQ(gSeen.mine, "#####");
}

}  // namespace
