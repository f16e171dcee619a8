/*
 * Exercises the string table through spreadsheet XML built in memory or written to temporary
 * folders. Sheets pass through the row parser directly or through the file loaders, and the tests
 * then look labels up and compare the expanded text. "#####" is the result expected when a lookup
 * can't be resolved. The fixture points the static user and common folders of the file system at
 * fresh directories before each test and clears them afterwards, because that state outlives a
 * single test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "engine/platform.h"
#include "files/file.h"
#include "files/stringtable.h"
#include "privatehome.h"

namespace {
using Rows = std::vector<std::pair<std::string, std::string>>;

// The value goes in unescaped, so a row holding "&" or "<" must already be written with entities,
// as "a&amp;b" is below.
std::string cell(std::string const& value) {
    return "<Cell ss:StyleID=\"s1\"><Data ss:Type=\"String\">" + value + "</Data></Cell>";
}

// A sheet as the spreadsheet program saves it: a header row, then one row per label.
std::string sheet(Rows const& rows) {
    // The header row is parsed like any other, so LABEL ends up in the table as a label and counts
    // towards its size.
    std::string xml = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet ss:Name=\"Sheet1\"><Table>\n"
                      "<Row>" + cell("LABEL") + cell("TEXT") + "</Row>\n";
    for (auto const& [label, text] : rows) xml += "<Row ss:AutoFitHeight=\"0\">\n " + cell(label) + "\n " + cell(text) + "\n</Row>\n";
    return xml + "</Table></Worksheet></Workbook>\n";
}

// Packs text as a 12-byte header followed by a zlib stream: the tag "ZXML", then the packed and
// the unpacked length, four bytes each.
std::string zxml(std::string const& text) {
    // compressBound gives the worst case for the buffer; compress then overwrites packed with the
    // real size, and the later resize drops the unused tail.
    uLongf packed = compressBound(text.size());
    std::string out(12 + packed, '\0');
    compress(reinterpret_cast<Bytef*>(out.data() + 12), &packed,
             reinterpret_cast<Bytef const*>(text.data()), text.size());
    out.resize(12 + packed);
    uint32_t lengths[2] = {static_cast<uint32_t>(packed), static_cast<uint32_t>(text.size())};
    out.replace(0, 4, "ZXML");
    // Writes both lengths low byte first whatever the host's byte order. For i = 5 this is
    // lengths[1] >> 8, the second byte of the unpacked length, stored at offset 9.
    for (int i = 0; i < 8; ++i) out[4 + i] = static_cast<char>(lengths[i / 4] >> (8 * (i % 4)));
    return out;
}

class StringTableTest : public testing::Test {
protected:
    void SetUp() override {
        mHome.emplace("qm_strings_");
        ASSERT_TRUE(mHome->made());
        mDir = mHome->path();
        std::filesystem::create_directories(mDir + "/user");
        std::filesystem::create_directories(mDir + "/common");
        TFile::mUserDir = (mDir + "/user").c_str();
        TFile::mCommonDir = (mDir + "/common").c_str();
        TPlatform::SetConfig("stringtest", "");
    }
    void TearDown() override {
        // googletest runs this even when the assertion in SetUp fails, so nothing here may rely on
        // the folders having been created.
        TFile::ShutDownFileSystem();
        TFile::mUserDir = str();
        TFile::mCommonDir = str();
        TPlatform::SetConfig("stringtest", "");
        mHome.reset();
    }

    // Writes a file in the user folder and returns its resource name.
    str userFile(std::string const& name, std::string const& bytes) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a test can load it by the returned name.
        std::ofstream(mDir + "/user/" + name, std::ios::binary) << bytes;
        return str(("user:" + name).c_str());
    }

    void load(Rows const& rows) { mTable.MergeRows(sheet(rows).c_str(), sheet(rows).size()); }
    // Uses the array form of GetString, where the count passed limits which %n% are valid; an
    // empty vector passes a count of zero.
    std::string get(char const* label, std::vector<str> params) {
        return mTable.GetString(label, params.size(), params.data()).c_str();
    }

    std::optional<PrivateHome> mHome;
    std::string mDir;
    TStringTable mTable;
};
}  // namespace

TEST_F(StringTableTest, ExpandsParametersLabelsAndPercents) {
    load({{"greeting", "Hello %1%, you have %2% new items"},
          {"name", "Ann"},
          {"greeting2", "Hello %name%"},
          {"nested", "[%inner%]"},
          {"inner", "%1% and %name%"},
          {"percent", "100%%"},
          {"lone", "50% off"},
          {"trailing", "ends in %"},
          {"third", "a%3%b"},
          {"zero", "%0%"},
          {"broken", "ok %nosuchlabel% ok"},
          {"entities", "a&amp;b&#10;c &lt;x&gt;"}});
    // Parameters count from 1, so "%0%" fails, and so does "%3%" with two values. One unresolved
    // label spoils the whole result: "broken" yields "#####", not the text around the gap.
    struct { char const* label; std::vector<str> params; char const* expected; } const cases[] = {
        {"greeting", {"Ann", "3"}, "Hello Ann, you have 3 new items"},
        {"greeting2", {}, "Hello Ann"},
        {"nested", {"p"}, "[%1% and %name%]"},  // a label's text goes in unchanged
        {"percent", {}, "100%"},
        {"lone", {}, "50% off"},
        {"trailing", {}, "ends in %"},
        {"third", {"x", "y"}, "#####"},
        {"zero", {"x"}, "#####"},
        {"broken", {}, "#####"},
        {"missing", {}, "#####"},
        {"entities", {}, "a&b\nc <x>"},
    };
    for (auto const& c : cases) EXPECT_EQ(get(c.label, c.params), c.expected) << c.label;
    // With separate arguments instead of an array, the absent third value expands to nothing, so
    // "a%3%b" becomes "ab" where the array form above gives "#####".
    EXPECT_EQ(std::string(mTable.GetString("third", "x", "y").c_str()), "ab");
}

// "%%" and "%label%" values are resolved; any other value, however it begins, goes in as given.
TEST_F(StringTableTest, ParameterValuesResolveTheirOwnPercentForms) {
    // Substitution isn't repeated: "%title%" brings in "Lord %1%", and that "%1%" stays as it is.
    // An unknown label in a value also stays literal, whereas in a table text it turns the result
    // into "#####".
    load({{"hello", "Hi %1%!"}, {"title", "Lord %1%"}});
    struct { char const* value; char const* expected; } const cases[] = {
        {"%title%", "Hi Lord %1%!"}, {"%%", "Hi %!"},          {"%x", "Hi %x!"},
        {"%", "Hi %!"},              {"%nolabel%", "Hi %nolabel%!"}, {"%1%", "Hi %1%!"},
        {"%%title", "Hi %%title!"},  {"plain", "Hi plain!"},
    };
    for (auto const& c : cases) EXPECT_EQ(get("hello", {c.value}), c.expected) << c.value;
}

TEST_F(StringTableTest, MissingLabelLogsUnlessQuiet) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(std::string(mTable.GetString("nothing").c_str()), "#####");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Missing string for label 'nothing'"),
              std::string::npos);
    // Quiet suppresses only the log line; the caller still gets the "#####" marker.
    mTable.mQuiet = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(std::string(mTable.GetString("nothing").c_str()), "#####");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(StringTableTest, StringTestModeMasksLetters) {
    load({{"hw", "Hello World"}, {"accent", "\xc3\xa9t\xc3\xa9"}});
    // Switched on after the rows are loaded, so the masking has to happen at lookup.
    TPlatform::SetConfig("stringtest", "1");
    EXPECT_EQ(get("hw", {}), "xxxxx xxxxx");
    // Masking works on bytes, not characters: each accented letter takes two bytes in UTF-8, so
    // three letters give 2 + 1 + 2 = 5 marks.
    EXPECT_EQ(get("accent", {}), "xxxxx");
    EXPECT_EQ(get("none", {}), "#####");
}

TEST_F(StringTableTest, RowsWithFewerCells) {
    std::string xml = "<Row><Cell><Data>header</Data></Cell></Row>"
                      "<Row><Cell><Data>empty</Data></Cell><Cell ss:StyleID=\"s2\"/></Row>"
                      "<Row><Cell/></Row>"
                      "<Row><Cell><Data>three</Data></Cell><Cell><Data>b</Data></Cell>"
                      "<Cell><Data>c</Data></Cell></Row>";
    mTable.MergeRows(xml.c_str(), xml.size());
    // Four rows leave three entries, since the row whose only cell is empty has no label. A label
    // without a text cell is kept with an empty text, and cells after the second are ignored.
    EXPECT_EQ(mTable.Size(), 3u);
    EXPECT_TRUE(mTable.Has("header"));
    EXPECT_EQ(get("empty", {}), "");
    EXPECT_EQ(get("three", {}), "b");
}

TEST_F(StringTableTest, LoadAndMergeFiles) {
    str first = userFile("first.xml", sheet({{"a", "one"}, {"b", "two"}}));
    str second = userFile("second.xml", zxml(sheet({{"b", "zwei"}, {"c", "drei"}})));
    EXPECT_TRUE(mTable.LoadStringTable(first));
    // A merge keeps labels the new file lacks and replaces those it shares, so "a" survives and
    // "b" becomes "zwei". The packed file loads through the same call as the plain one.
    EXPECT_TRUE(mTable.MergeStringTable(second));
    EXPECT_EQ(get("a", {}), "one");
    EXPECT_EQ(get("b", {}), "zwei");
    EXPECT_EQ(get("c", {}), "drei");

    EXPECT_FALSE(mTable.MergeStringTable("user:absent.xml"));
    std::string damaged = zxml(sheet({{"d", "vier"}}));
    // Offset 20 lies eight bytes into the zlib stream, so the tag and both lengths stay intact and
    // the failure has to come from unpacking.
    damaged[20] ^= 0x55;
    EXPECT_FALSE(mTable.MergeStringTable(userFile("damaged.xml", damaged)));
    // Five bytes carry the tag but end inside the 12-byte header.
    EXPECT_FALSE(mTable.MergeStringTable(userFile("short.xml", "ZXML\x01")));
    EXPECT_EQ(mTable.Size(), 4u);  // a, b, c and the header row

    // Loading, unlike merging, starts from an empty table, so "c" from the second file is gone.
    EXPECT_TRUE(mTable.LoadStringTable(first));
    EXPECT_FALSE(mTable.Has("c"));
}

TEST_F(StringTableTest, FlashStrings) {
    load({{"flash01_02", "x"}, {"flash3_4", "y"}, {"flashy", "z"}, {"other", "w"}});
    std::list<str> out;
    mTable.GetFlashStrings(out);
    // The "flash" prefix alone isn't enough: "flashy" is left out, while the labels with numbers
    // after the prefix are listed.
    std::list<str> expected = {"flash01_02", "flash3_4"};
    EXPECT_EQ(out, expected);

    load({{"FLASH_TITLE", "t"}, {"FLASH_END", "e"}});
    out.clear();
    mTable.GetFlashStrings(out);
    // Once the FLASH_ labels are present they are the only ones listed, and in sorted order, not
    // the order they were loaded in.
    expected = {"FLASH_END", "FLASH_TITLE"};
    EXPECT_EQ(out, expected);
}

// Each label shows how far the layers reach: "a" exists only in the base table, "b" is overridden
// by the user folder, and "c" by the user folder and then the common one, which wins.
TEST_F(StringTableTest, StartupLoadOrder) {
    std::filesystem::create_directories(mDir + "/assets");
    std::ofstream(mDir + "/assets/strings.xml") << sheet({{"a", "base"}, {"b", "base"}, {"c", "base"}});
    TFile::mResourceMap[str("strings.xml")] = (mDir + "/assets/strings.xml").c_str();
    userFile("strings_extra.xml", sheet({{"b", "user"}, {"c", "user"}}));
    // The name merely contains "strings" and doesn't begin with it, so the file must not be picked
    // up; otherwise "a" would read "ignored".
    userFile("mystrings.xml", sheet({{"a", "ignored"}}));
    std::ofstream(mDir + "/common/stringsall.xml") << sheet({{"c", "common"}});
    // The scans come after the files are written, since they register what is in the folders at
    // that moment.
    TFile::ScanFolderForResources(TFile::mUserDir, "user:");
    TFile::ScanFolderForResources(TFile::mCommonDir, "common:");

    EXPECT_TRUE(LoadStartupStringTables(mTable));
    EXPECT_EQ(get("a", {}), "base");
    EXPECT_EQ(get("b", {}), "user");
    EXPECT_EQ(get("c", {}), "common");

    TFile::mResourceMap.erase(str("strings.xml"));
    // A fresh table proves that "b" comes from this run: without the base file the call reports
    // failure, yet still merges the extra tables.
    TStringTable other;
    EXPECT_FALSE(LoadStartupStringTables(other));
    EXPECT_TRUE(other.Has("b"));
}
