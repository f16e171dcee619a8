/*
 * Tests the file layer from name lookup up to reading and writing, inside the private folder that
 * the fixture makes for each test. Most tests write files to disk, call ScanForResources to fill
 * the static resource map, and then go through TFile or the qm_ functions, which resolve names
 * through that map or through a folder prefix. The line-reading tests run once for each of three
 * back ends, disk, archive and memory, and expect the same answers from all of them.
 */
#include <sys/stat.h>

#include <cstring>

#include "file_fixture.h"
#include "engine/platform.h"
#include "files/qmfile.h"

namespace {

// Converts to std::string so that a failed comparison prints readable text; an empty result means
// the name has no location.
std::string Translate(std::string const& name, bool mustExist) {
    return TFile::TranslateResource(name.c_str(), mustExist).c_str();
}

}  // namespace

TEST_F(FileSystemTest, ResourceNamesTranslateToLocations) {
    WriteFile("assets/strings.xml", "<a/>");
    WriteFile("assets/Images/Logo.PNG", "png");
    WriteFile("assets/.svn/entries", "x");
    WriteFile(mRoot + "/user/prefs.dat", "p");
    WriteFile(mRoot + "/user/Saves/Slot1.dat", "s");
    // Files written after this call are not in the map, so each test creates its assets first.
    TFile::ScanForResources();
    std::string user = mRoot + "/user";

    // With mustExist false, a prefixed name gets a location even if no file is there, as for the
    // desktop folder, which does not exist here. Names without a prefix and names after "::" still
    // come back empty when nothing is found.
    struct Case {
        std::string name;
        bool mustExist;
        std::string location;
    } const cases[] = {
        {"strings.xml", true, "assets/strings.xml"},
        {"Strings.XML", true, "assets/strings.xml"},
        {"assets/strings.xml", true, "assets/strings.xml"},
        {"ASSETS\\strings.xml", true, "assets/strings.xml"},
        {"images/logo.png", true, "assets/Images/Logo.PNG"},  // found lower-case, kept as on disk
        {".svn/entries", true, ""},
        {"user:prefs.dat", true, user + "/prefs.dat"},
        {"user:saves/slot1.dat", true, user + "/Saves/Slot1.dat"},
        {"user:missing.dat", true, ""},
        {"common:shared.dat", false, mRoot + "/common/shared.dat"},
        {"desktop:shot.png", false, mRoot + "/desktop/shot.png"},
        {"::assets/strings.xml", false, "assets/strings.xml"},
        {"::assets/none.xml", false, ""},
        {"nothing.txt", true, ""},
        {"nothing.txt", false, ""},
        {"user:a/../b.dat", false, user + "/a/../b.dat"},  // stays inside the folder
        {"user:../x", false, ""},
        {"common:a/../../x", false, ""},
        {"::../../etc/passwd", false, ""},
        {"::/etc/hostname", false, ""},
        {"::" + user + "/prefs.dat", true, ""},  // an existing file, but an absolute path
        {"assets/user:../x", false, ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Translate(c.name, c.mustExist), c.location) << c.name;
    // A refusal and a plain miss both return an empty location; only the message on stderr tells
    // them apart.
    for (char const* refused : {"::../x", "::/etc/hostname"}) {
        testing::internal::CaptureStderr();
        Translate(refused, false);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(std::string("refused ") + refused +
                                                              ", its path leaves its folder"),
                  std::string::npos) << refused;
    }
}

// The cases fit a running depth: a name adds one, ".." takes one away, "." and empty parts change
// nothing, and dropping below zero at any point refuses the name. So "a/..b/../.." goes 1, 2, 1, 0
// and passes, while "../a/a" is refused although it ends above zero.
TEST_F(FileSystemTest, PathCheckCountsEveryPartOfTheName) {
    auto repeated = [](std::string const& part, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += part;
        return out;
    };
    int const deep = 50000;  // names of about 100 KB and more
    struct Case {
        std::string rest;
        bool refused;
    } const cases[] = {
        {"", false},
        {"a/..", false},
        {"a/./../b", false},
        {"./../x", true},
        {"a//..//..", true},
        {"a/../..", true},
        {"..", true},
        {".../x", false},  // three dots are a name
        {"a/..b/../..", false},
        {"a/../", false},
        {repeated("a/", deep) + repeated("../", deep) + "x", false},
        {repeated("a/", deep) + repeated("../", deep + 1) + "x", true},
        {"../" + repeated("a/", deep), true},
        {repeated("./", deep) + "..", true},
        {std::string(100000, 'n'), false},
    };
    for (auto const& c : cases) {
        // With mustExist false a missing file still gets a location, so an empty answer here can
        // only mean refusal.
        std::string name = "user:" + c.rest;
        EXPECT_EQ(Translate(name, false).empty(), c.refused) << name.substr(0, 40);
    }
}

// TranslateResource has a side effect: asked for a file that need not exist, it records the name
// in the map. An entry there is thus no proof of a file, and Exists and Open have to look at the
// disk.
TEST_F(FileSystemTest, MissingUserFileEntersTheMapOnlyWhenItNeedNotExist) {
    EXPECT_FALSE(TFile::Exists("user:missing.dat"));
    EXPECT_EQ(TFile::mResourceMap.count("user:missing.dat"), 0u);
    EXPECT_EQ(Translate("user:missing.dat", false), mRoot + "/user/missing.dat");
    EXPECT_EQ(TFile::mResourceMap.count("user:missing.dat"), 1u);
    // The map now knows the name, but there is still no such file.
    EXPECT_FALSE(TFile::Exists("user:missing.dat"));
    TFile file;
    EXPECT_FALSE(file.Open("user:missing.dat", kFileRead));
}

TEST_F(FileSystemTest, ExistsOnlyForFiles) {
    WriteFile("assets/images/a.png", "a");
    TFile::ScanForResources();
    EXPECT_TRUE(TFile::Exists("images/a.png"));
    EXPECT_TRUE(TFile::Exists("::assets/images/a.png"));
    // A folder is on disk but does not count as a file.
    EXPECT_FALSE(TFile::Exists("::assets/images"));
    EXPECT_FALSE(TFile::Exists("images/b.png"));
    TFile::mUserDir = str();
    EXPECT_FALSE(TFile::Exists("user:prefs.dat"));  // no user folder: the prefix is absent
}

TEST_F(FileSystemTest, ExclusionListKeepsNamesOut) {
    WriteFile("assets/shown.txt", "a");
    WriteFile("assets/Hidden.TXT", "b");
    WriteFile("assets/debug/tool.lua", "c");
    // The list is read from the working folder, not from the assets. Its names may be separated by
    // tabs, spaces or line ends and match whatever their case, so "hidden.txt" keeps out
    // Hidden.TXT.
    WriteFile("final.txt", "hidden.txt\tdebug\r\nearly.txt");
    WriteFile("earlyview.txt", "shown.txt");
    TFile::ScanForResources();
    EXPECT_TRUE(TFile::Exists("shown.txt"));
    EXPECT_FALSE(TFile::Exists("hidden.txt"));
    EXPECT_FALSE(TFile::Exists("debug/tool.lua"));  // an excluded folder is not scanned

    // The flag says whether names are added to the ignored set or taken out of it. The result is
    // true only when the text held "-*", which drops everything gathered so far: x.txt goes, as do
    // the earlier names, and y.txt, which follows it, stays.
    EXPECT_FALSE(TFile::InternalAddFileMask("a.txt b.txt", true));
    EXPECT_TRUE(TFile::mIgnoredFiles.count("b.txt"));
    EXPECT_FALSE(TFile::InternalAddFileMask("B.TXT", false));
    EXPECT_FALSE(TFile::mIgnoredFiles.count("b.txt"));
    EXPECT_TRUE(TFile::InternalAddFileMask("x.txt -* y.txt", true));
    EXPECT_EQ(TFile::mIgnoredFiles, (std::set<str>{"y.txt"}));

    // Both sets still hold the first scan's results and have to be emptied, or hidden.txt would
    // stay excluded. With mEarlyView set, earlyview.txt takes the place of final.txt.
    TFile::mIgnoredFiles.clear();
    TFile::mResourceMap.clear();
    TFile::mEarlyView = true;
    TFile::ScanForResources();
    EXPECT_FALSE(TFile::Exists("shown.txt"));
    EXPECT_TRUE(TFile::Exists("hidden.txt"));
}

TEST_F(FileSystemTest, WritingMakesPrivateFoldersAndReplacesTheFileOnClose) {
    // umask can only be read by setting it, so it is changed and put straight back.
    mode_t mask = umask(022);
    umask(mask);
    // With the user folder gone as well, opening for writing has to make two levels, and both must
    // end up with mode 0700.
    std::filesystem::remove_all(mRoot + "/user");
    {
        TFile file;
        ASSERT_TRUE(file.Open("user:saves/slot1.dat", kFileWrite));
        EXPECT_EQ(file.Write("new", 3), 3u);
        // Nothing replaces the target until the file is closed.
        EXPECT_FALSE(std::filesystem::exists(mRoot + "/user/saves/slot1.dat"));
    }
    // The destructor at the end of the block above closed the file, which is when the new content
    // takes its place.
    EXPECT_EQ(ReadFile(mRoot + "/user/saves/slot1.dat"), "new");
    struct stat info;
    ASSERT_EQ(stat((mRoot + "/user/saves").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((mRoot + "/user").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    mode_t after = umask(mask);
    EXPECT_EQ(after, mask);  // the process's file mask was left alone

    {
        TFile file;
        ASSERT_TRUE(file.Open("user:saves/slot1.dat", kFileAppend));
        file.Write("+", 1);
    }
    EXPECT_EQ(ReadAll("user:saves/slot1.dat"), "new+");
    // One entry in the folder means that no temporary file was left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mRoot + "/user/saves"), {}), 1);

    TFile refused;
    EXPECT_FALSE(refused.Open("user:../escape.dat", kFileWrite));
    // A name with neither a prefix nor an entry in the map has no location, so there is nowhere to
    // write it.
    EXPECT_FALSE(refused.Open("unknown.dat", kFileWrite));
    EXPECT_FALSE(std::filesystem::exists(mRoot + "/escape.dat"));
}

TEST_F(FileSystemTest, GetNextFileEnumeratesUnderAPrefix) {
    WriteFile(mRoot + "/user/Strings1.xml", "");
    WriteFile(mRoot + "/user/a.dat", "");
    WriteFile(mRoot + "/user/sub/b.dat", "");
    WriteFile(mRoot + "/common/c.dat", "");
    WriteFile("assets/images/x.png", "");
    WriteFile("assets/images/deep/y.png", "");
    TFile::ScanForResources();

    auto list = [](char const* prefix, bool recursive) {
        std::vector<std::string> names;
        str name;
        // The name is both cursor and result: empty, it starts the walk, and each call replaces it
        // with the next match, so it must be handed back unchanged.
        while (TFile::GetNextFile(prefix, &name, recursive))
            names.push_back(name.c_str());
        return names;
    };
    using V = std::vector<std::string>;
    // Names come back sorted, in lower case and with their prefix, whatever the case on disk. A
    // slash at the end of a folder prefix makes no difference.
    EXPECT_EQ(list("user:", false), (V{"user:a.dat", "user:strings1.xml"}));
    EXPECT_EQ(list("USER:", true), (V{"user:a.dat", "user:strings1.xml", "user:sub/b.dat"}));
    EXPECT_EQ(list("images", false), (V{"images/x.png"}));
    EXPECT_EQ(list("images/", true), (V{"images/deep/y.png", "images/x.png"}));
    EXPECT_EQ(list("sounds", true), V{});
}

// A TFile that was never opened gives harmless answers, and the qm_ functions accept a null
// handle. End of file is reported as true, so a loop that reads until then stops at once.
TEST_F(FileSystemTest, HandleWithoutBackEndAnswersSafely) {
    TFile file;
    char buffer[4];
    EXPECT_FALSE(file.IsValid());
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_EQ(file.Write(buffer, 4), 0u);
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_TRUE(file.AtEOF());
    EXPECT_EQ(qm_open("nothing.txt", kFileRead), nullptr);
    qm_close(nullptr);
    EXPECT_EQ(qm_getc(nullptr), -1);
    EXPECT_EQ(qm_gets(nullptr, buffer, 4), nullptr);
    EXPECT_TRUE(qm_eof(nullptr));
    EXPECT_TRUE(qm_error(nullptr));
}

// Line and byte reading, the same on disk files, archive entries and memory files.
class LineReadingTest : public FileSystemTest, public ::testing::WithParamInterface<int> {
protected:
    // These values index the names in BackEndName and must match the 0, 1, 2 passed to Values
    // below.
    enum { kDisk, kArchive, kMemory };

    // Registers the bytes as "data.txt" through the back end under test.
    void Provide(std::string const& bytes) {
        // A memory file is registered by pointer and length, so the bytes are held in the fixture,
        // where they outlive this call.
        mBytes = bytes;
        if (GetParam() == kDisk) {
            WriteFile("assets/data.txt", bytes);
            TFile::ScanForResources();
        } else if (GetParam() == kArchive) {
            PackEntries("assets/data.qmp", {{"data.txt", bytes}});
            TFile::ScanForResources();
        } else {
            // Registered with a capital and opened in other cases, as names are matched without
            // regard to case.
            TFile::AddMemoryFile("Data.txt", mBytes.data(), mBytes.size());
        }
    }

    std::string mBytes;
};

// The size includes the closing NUL, so a size of 3 splits "abcde" into "ab", "cd" and "e". A
// carriage return ends a line just as a line feed does, and the line end stays in the text.
TEST_P(LineReadingTest, GetsReturnsEveryLineAndThenNull) {
    struct Case {
        std::string bytes;
        int size;
        std::vector<std::string> lines;
    } const cases[] = {
        {"ab\n", 16, {"ab\n"}},
        {"ab\ncd", 16, {"ab\n", "cd"}},  // the last line needs no line end
        {"a\rb\n\n", 16, {"a\r", "b\n", "\n"}},
        {"abcde", 3, {"ab", "cd", "e"}},
        {"", 16, {}},
    };
    for (auto const& c : cases) {
        // Comes before Provide, which overwrites mBytes, the buffer that the previous case's
        // memory file was registered from.
        TFile::ShutDownFileSystem();
        Provide(c.bytes);
        TFile* file = qm_open("data.txt", kFileRead);
        ASSERT_NE(file, nullptr);
        std::vector<std::string> lines;
        char buffer[16];
        // The result points at the closing NUL, not at the start of the line, so the length is its
        // distance from the buffer.
        while (char* end = qm_gets(file, buffer, c.size)) {
            EXPECT_EQ(*end, '\0');
            lines.emplace_back(buffer, end - buffer);
            // Stops the test if null never comes, instead of looping forever.
            ASSERT_LT(lines.size(), 10u);
        }
        EXPECT_EQ(lines, c.lines) << c.bytes;
        qm_close(file);
    }
}

// Byte 0xff must arrive as 255, since -1 is kept for the end of the file, and a zero byte is data
// like any other. Reading past the end goes on returning -1 until a seek moves back.
TEST_P(LineReadingTest, GetcDeliversEveryByteThenMinusOne) {
    Provide(std::string("a\xff\0z", 4));
    TFile* file = qm_open("DATA.TXT", kFileRead);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(qm_getc(file), 'a');
    EXPECT_EQ(qm_getc(file), 255);
    qm_ungetc(file);
    EXPECT_EQ(qm_getc(file), 255);
    EXPECT_EQ(qm_getc(file), 0);
    EXPECT_EQ(qm_getc(file), 'z');
    EXPECT_EQ(qm_getc(file), -1);
    EXPECT_EQ(qm_getc(file), -1);
    EXPECT_TRUE(qm_eof(file));
    qm_seek(file, 1, kSeekStart);
    EXPECT_EQ(qm_tell(file), 1);
    EXPECT_EQ(qm_getc(file), 255);
    qm_close(file);
}

// The position after each step: 3 before the end of 10 is 7, and reading '7' moves it to 8; 2 back
// from there is 6, which reads '6'. In stdio 0 means the start, so these origins cannot be passed
// on to fseek unconverted.
TEST_P(LineReadingTest, SeeksUseTheEngineOrigins) {
    Provide("0123456789");
    TFile file;
    ASSERT_TRUE(file.Open("data.txt", kFileRead));
    EXPECT_EQ(file.Size(), 10u);
    char c;
    file.Seek(-3, kSeekEnd);
    file.Read(&c, 1);
    EXPECT_EQ(c, '7');
    file.Seek(-2, kSeekCurrent);  // origin 0 is the current position
    file.Read(&c, 1);
    EXPECT_EQ(c, '6');
    file.Seek(2, kSeekStart);
    EXPECT_EQ(file.Tell(), 2);
}

// The name becomes the suffix of each test, as in "/Disk", and gtest requires it to be unique and
// free of spaces.
std::string BackEndName(::testing::TestParamInfo<int> const& info) {
    static char const* const names[] = {"Disk", "Archive", "Memory"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LineReadingTest, ::testing::Values(0, 1, 2), BackEndName);

TEST_F(FileSystemTest, HostedBuildScansOnlyTheAssets) {
    WriteFile("assets/a.txt", "a");
    WriteFile(mRoot + "/user/u.txt", "u");
    TPlatform::SetConfig("activex", "1");
    TFile::ScanForResources();
    // Reset before the checks, because the fixture does not clear this setting and later tests in
    // the same process could see it.
    TPlatform::SetConfig("activex", "");
    EXPECT_EQ(TFile::mResourceMap.count("a.txt"), 1u);
    EXPECT_EQ(TFile::mResourceMap.count("user:u.txt"), 0u);
}
