/*
 * Packs small archives and registers memory files, then reads them back through TFile to pin down
 * naming, precedence, seeking, text mode and the handling of damaged tables. The archive tests
 * share one order: write the archive, call TFile::ScanForResources, then open entries by resource
 * name, because a scan is what makes the entries known. The scanned archives are kept in the
 * static TFlatFile::mFlatFiles, so loops that build several trees shut the file system down before
 * each new one. ReadAll returns "<no file>" for a name that cannot be opened, which lets missing
 * entries be compared like contents.
 */
#include <cstring>

#include "file_fixture.h"
#include "files/flatfile.h"
#include "files/qmfile.h"

TEST_F(FileSystemTest, ArchiveEntriesReadBackWholeBySeekAndByLine) {
    std::string big(5000, 'x');
    // 7 is odd, so the pattern runs through all 256 byte values before it repeats, carriage
    // returns, newlines and zeros included. Any conversion or cut in a binary read would change
    // the result.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    PackEntries("assets/data.qmp", {{"Images/Logo.PNG", big},
                                    {"text.txt", "one\r\ntwo\nthree"},
                                    {"ten.bin", "0123456789"}});
    TFile::ScanForResources();

    // The entry was packed as Images/Logo.PNG, so this also checks that names are found regardless
    // of case.
    EXPECT_EQ(ReadAll("images/logo.png"), big);
    EXPECT_EQ(ReadAll("text.txt"), "one\r\ntwo\nthree");
    EXPECT_EQ(ReadAll("text.txt", kFileReadText), "one\ntwo\nthree");

    TFile file;
    ASSERT_TRUE(file.Open("ten.bin", kFileRead));
    // Zero-filled so that the six bytes read below are followed by a terminator for EXPECT_STREQ.
    char buffer[16] = {};
    file.Seek(20, kSeekStart);
    EXPECT_EQ(file.Tell(), 10);
    file.Seek(-4, kSeekStart);  // before the start is clamped to the end as well
    EXPECT_EQ(file.Tell(), 10);
    file.Seek(4, kSeekStart);
    EXPECT_EQ(file.Read(buffer, 16), 6u);  // cut at the entry's end
    EXPECT_STREQ(buffer, "456789");
    EXPECT_TRUE(file.AtEOF());
    file.Seek(-1, kSeekEnd);
    EXPECT_FALSE(file.AtEOF());
    EXPECT_EQ(file.Read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], '9');

    TFile* lines = qm_open("text.txt", kFileReadText);
    ASSERT_NE(lines, nullptr);
    std::vector<std::string> got;
    // qm_gets returns the end of the text it stored, not its start, and null when nothing is left.
    // The length is end - buffer: 4 for "one\n", whose newline is kept.
    while (char* end = qm_gets(lines, buffer, sizeof buffer))
        got.emplace_back(buffer, end - buffer);
    qm_close(lines);
    EXPECT_EQ(got, (std::vector<std::string>{"one\n", "two\n", "three"}));
}

TEST_F(FileSystemTest, TextModeReadCountsStoredBytes) {
    PackEntries("assets/data.qmp", {{"crlf.txt", "a\r\nb"}});
    TFile::ScanForResources();
    TFile file;
    ASSERT_TRUE(file.Open("crlf.txt", kFileReadText));
    char buffer[8];
    // Read returns the 3 characters delivered, while Tell below moves by the 4 stored bytes, the
    // dropped carriage return included. A position can't be worked out from Read's results in text
    // mode.
    EXPECT_EQ(file.Read(buffer, 8), 3u);
    EXPECT_EQ(std::string(buffer, 3), "a\nb");
    EXPECT_EQ(file.Tell(), 4);
}

TEST_F(FileSystemTest, LaterArchiveWinsAndLooseFileBeatsEveryArchive) {
    PackEntries("assets/a.qmp", {{"x.png", "from a"}, {"y.png", "archived"}, {"z.png", "za"}});
    PackEntries("assets/b.qmp", {{"x.png", "from b"}});
    WriteFile("assets/y.png", "loose");
    TFile::ScanForResources();
    EXPECT_EQ(ReadAll("x.png"), "from b");
    EXPECT_EQ(ReadAll("y.png"), "loose");
    EXPECT_EQ(ReadAll("z.png"), "za");
    str location = TFile::TranslateResource("x.png", true);
    int index = -1;
    // An archived entry translates to a location that starts with @ and the archive's index in
    // mFlatFiles. ASSERT stops the test if that form is missing, before index is used while still
    // -1.
    ASSERT_EQ(sscanf(location.c_str(), "@%d:", &index), 1);
    EXPECT_EQ(TFlatFile::mFlatFiles.at(index).name, str("::assets/b.qmp"));
    // Archive entries are read-only.
    TFile file;
    EXPECT_FALSE(file.Open("x.png", kFileWrite));
}

// A damaged table keeps the entries read before the damage whose data lie inside the file; an
// entry pointing outside is skipped; one log line names the archive.
TEST_F(FileSystemTest, DamagedArchivesKeepTheirWholeEntries) {
    // Packed outside assets, so the scan does not pick it up; it only supplies the bytes that the
    // cases damage.
    PackEntries(mRoot + "/good.qmp", {{"first.txt", "1111"}, {"second.txt", "22"}});
    std::string good = ReadFile(mRoot + "/good.qmp");
    // Table: magic (4), count (4), then "first.txt" entry: 1 + 9 + 4 + 4 bytes.
    size_t firstOffsetAt = 8 + 1 + 9;
    // Returns a copy of the good archive with the four bytes at `at` replaced. The count sits at
    // 4, the first entry's offset at 8 + 1 + 9 = 18 and its length at 22. memcpy is used because
    // 18 and 22 are not multiples of four.
    auto withInt = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    // archive tells whether the file is taken up as an archive at all, first and second whether
    // those entries can be read, logged whether the damage line appears. A cut at 20 falls inside
    // the offset field at 18 to 21, so no entry is complete. 0xfffffff0 is -16 as a signed value.
    // 0x7fffffff plus any positive offset exceeds a signed 32-bit sum, and the entry must still be
    // skipped. A negative count gives an archive with no entries and no log line.
    struct Case {
        char const* what;
        std::string bytes;
        bool archive, first, second, logged;
    } const cases[] = {
        {"empty file", "", false, false, false, false},
        {"wrong magic", "QMPX" + good.substr(4), false, false, false, false},
        {"cut in the first entry", good.substr(0, 20), true, false, false, true},
        {"cut in the data", good.substr(0, good.size() - 1), true, true, false, true},
        {"count beyond the file", withInt(4, 0x10000000), true, true, true, true},
        {"negative offset", withInt(firstOffsetAt, 0xfffffff0), true, false, true, true},
        {"offset past the end", withInt(firstOffsetAt, static_cast<uint32_t>(good.size())), true, false, true, true},
        {"length past the end", withInt(firstOffsetAt + 4, 0x7fffffff), true, false, true, true},
        {"negative count", withInt(4, 0xffffffff), true, false, false, false},
    };
    for (auto const& c : cases) {
        // The previous case's archive and names must be dropped first, or its entries could answer
        // for this one.
        TFile::ShutDownFileSystem();
        std::filesystem::remove_all("assets");
        WriteFile("assets/bad.qmp", c.bytes);
        // Counted after the shutdown and before the scan, so the difference is what this scan
        // added.
        size_t archives = TFlatFile::mFlatFiles.size();
        testing::internal::CaptureStderr();
        TFile::ScanForResources();
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(TFlatFile::mFlatFiles.size(), archives + (c.archive ? 1 : 0)) << c.what;
        EXPECT_EQ(ReadAll("first.txt"), c.first ? "1111" : "<no file>") << c.what;
        EXPECT_EQ(ReadAll("second.txt"), c.second ? "22" : "<no file>") << c.what;
        size_t line = log.find("damaged archive table in ::assets/bad.qmp");
        EXPECT_EQ(line != std::string::npos, c.logged) << c.what << ": " << log;
        // A second "damaged" after the first would mean one line per bad entry instead of one per
        // archive.
        if (line != std::string::npos) {
            EXPECT_EQ(log.find("damaged", line + 1), std::string::npos) << c.what;
        }
        EXPECT_TRUE(TFile::Exists("bad.qmp")) << c.what;  // still a loose file
    }
}

TEST_F(FileSystemTest, ArchiveShrunkAfterTheScanReadsWhatIsThere) {
    PackEntries("assets/data.qmp", {{"entry.bin", "abcdef"}});
    TFile::ScanForResources();
    std::string bytes = ReadFile("assets/data.qmp");
    // The entry's six bytes end the archive, so dropping two leaves "abcd" while the scanned table
    // still says six.
    WriteFile("assets/data.qmp", bytes.substr(0, bytes.size() - 2));
    TFile file;
    ASSERT_TRUE(file.Open("entry.bin", kFileRead));
    char buffer[8];
    EXPECT_EQ(file.Read(buffer, 8), 4u);  // the bytes really read, not the table's length
    EXPECT_TRUE(file.AtEOF());
}

// A rebuild renames a new archive over the one a running game scanned; the game goes on reading
// its entries from the archive it scanned, not from the new one at the old table's offsets
// (where a script came out as other bytes and failed to compile).
TEST_F(FileSystemTest, ArchiveReplacedAfterTheScanIsStillReadAsScanned) {
    std::string const script = "MakeDialog {\n    Panel(420, 220, \"gfx/popup_bg\", {}),\n}\n";
    PackEntries("assets/data.qmp", {{"gfx/a.png", "picture"}, {"scripts/pause.lua", script}});
    TFile::ScanForResources();
    // The longer picture and the extra entry move the script, and its added first line changes its
    // length, so the old table fits nothing here. No second scan follows: the reads below still
    // use the first one.
    PackEntries("assets/data.qmp", {{"gfx/a.png", std::string(300, 'p')}, {"gfx/b.png", "more"},
                                    {"scripts/pause.lua", "-- other\n" + script}});
    EXPECT_EQ(ReadAll("scripts/pause.lua"), script);
    EXPECT_EQ(ReadAll("scripts/pause.lua", kFileReadText), script);
    EXPECT_EQ(ReadAll("gfx/a.png"), "picture");
}

TEST_F(FileSystemTest, MemoryFilesReadAndUnregister) {
    static char data[] = "a\r\nbc";
    // The size 5 leaves out the string's terminator: a, carriage return, newline, b, c.
    TFile::AddMemoryFile("Built/In.DAT", data, 5);
    EXPECT_TRUE(TFile::Exists("built/in.dat"));
    EXPECT_EQ(TFile::TranslateResource("built/in.dat", true)[0], '&');
    TFile file;
    ASSERT_TRUE(file.Open("built/in.dat", kFileRead));
    char buffer[16];
    // Skips "a\r\n", which leaves the two bytes "bc" for the 16 asked for.
    file.Seek(3, kSeekStart);
    EXPECT_EQ(file.Read(buffer, 16), 2u);
    EXPECT_TRUE(file.AtEOF());
    file.Seek(0, kSeekStart);
    file.Unget();  // at the start there is nothing to step back over
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(ReadAll("built/in.dat", kFileReadText), "a\nbc");
    EXPECT_FALSE(file.Open("built/in.dat", kFileWrite));
    // Null data removes the name again, whatever case it is given in.
    TFile::AddMemoryFile("BUILT/IN.DAT", nullptr, 0);
    EXPECT_FALSE(TFile::Exists("built/in.dat"));
}

TEST_F(FileSystemTest, EmptyMemoryFileReadsNothing) {
    static char data[] = "";
    // Size 0 with a non-null pointer registers an empty file that can be opened; only the null
    // pointer above removes one.
    TFile::AddMemoryFile("empty.dat", data, 0);
    TFile file;
    ASSERT_TRUE(file.Open("empty.dat", kFileRead));
    // A null buffer is allowed when no bytes are asked for.
    EXPECT_EQ(file.Read(nullptr, 0), 0u);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_TRUE(file.AtEOF());
    EXPECT_EQ(ReadAll("empty.dat", kFileReadText), "");
}

// An entry taking over an archive's own resource name would make the archive open itself
// through itself: such an archive is refused, and nothing recurses.
TEST_F(FileSystemTest, ArchiveNamedByAnArchiveEntryIsRefused) {
    struct Case {
        char const* what;
        // Archives in the order they are packed, each with its entries as pairs of name and
        // content.
        std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> archives;
        char const* unreadable;
    } const cases[] = {
        {"entry naming its own archive",
         {{"assets/self.qmp", {{"::assets/self.qmp", "loop"}, {"inner.txt", "x"}}}},
         "inner.txt"},
        {"entry naming a later archive",
         {{"assets/a.qmp", {{"::assets/b.qmp", "not an archive"}}},
          {"assets/b.qmp", {{"inner.txt", "x"}}}},
         "inner.txt"},
    };
    for (auto const& c : cases) {
        TFile::ShutDownFileSystem();
        std::filesystem::remove_all("assets");
        std::filesystem::create_directories("assets");
        for (auto const& [archive, entries] : c.archives)
            PackEntries(archive, entries);
        TFile::ScanForResources();
        TFile file;
        // In the second case a.qmp's entry takes over the name ::assets/b.qmp, so opening b.qmp
        // would yield the text "not an archive", and inner.txt inside it must stay unreadable.
        // Endless recursion would crash here instead of failing the check.
        EXPECT_FALSE(file.Open(c.unreadable, kFileRead)) << c.what;
    }
}

TEST_F(FileSystemTest, UserFolderArchivesAreReadFromTheirOwnFolder) {
    // Nothing is packed into assets, so the entry can only come from the user folder.
    PackEntries(mRoot + "/user/extra.qmp", {{"bonus.txt", "bonus"}});
    TFile::ScanForResources();
    EXPECT_EQ(ReadAll("bonus.txt"), "bonus");
}

TEST_F(FileSystemTest, PackerTakesWholeFoldersUnderRelativeNames) {
    WriteFile(mRoot + "/tree/Sub/File.TXT", "deep");
    WriteFile(mRoot + "/tree/top.txt", "top");
    WriteFile(mRoot + "/single.bin", "one");
    // A folder argument contributes its files without the folder's own name, so tree/Sub/File.TXT
    // is found as sub/file.txt. A single file goes in under its bare name.
    Pack("assets/tree.qmp", {mRoot + "/tree", mRoot + "/single.bin"});
    TFile::ScanForResources();
    EXPECT_EQ(ReadAll("sub/file.txt"), "deep");
    EXPECT_EQ(ReadAll("top.txt"), "top");
    EXPECT_EQ(ReadAll("single.bin"), "one");
    std::string tool = std::string(QM_TOOLS_BIN_DIR) + "/qmpack";
    // The table stores a name's length in one byte, so 255 is the longest that fits and 256 must
    // be refused.
    std::string longName(256, 'n');
    std::string refused = "'" + tool + "' '" + mRoot + "/x.qmp' '" + longName + "=" + mRoot +
                          "/single.bin' 2>/dev/null";
    EXPECT_NE(std::system(refused.c_str()), 0);
    // A refused run must also leave no archive behind, which a later scan could pick up.
    EXPECT_FALSE(std::filesystem::exists(mRoot + "/x.qmp"));
}
