// DFileTFile: integer readers, opening, seeking and the end of the file.
#include <gtest/gtest.h>

#include "logitcapture.h"
#include "../world/meshfixture.h"
#include "util/dfile.h"

namespace {

using DFileTest = MeshTest;

// The tests write small files through the mesh fixture and read them back with DFileTFile, under
// names that start with "::". They fix the byte order of the integer readers and what happens at
// the end of the data, on a failed open and on a read that is too long.
TEST_F(DFileTest, ReadsIntegersAndPstrings) {
    // The length 13 keeps the embedded zero bytes, and the split before "abc" stops the hex escape
    // from swallowing those letters as digits. 00 00 01 02 high byte first and 02 01 low byte
    // first both make 0x102 = 258; each string follows a two-byte length, 3 and then 0.
    WriteFile("a.bin", std::string("\x00\x00\x01\x02\x02\x01\x03\x00" "abc\x00\x00", 13));
    DFileTFile file;
    ASSERT_TRUE(file.Open("::a.bin", DFileBase::kRead));
    EXPECT_EQ(file.Get32HL(), 258u);
    EXPECT_EQ(file.Get16LH(), 258u);
    EXPECT_EQ(file.GetPstring(), str("abc"));
    EXPECT_EQ(file.GetPstring(), str(""));
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(file.Get32LH(), 0u);  // past the end: zeros
}

TEST_F(DFileTest, EndIsSeenAtTheLastByteBeforeAnyShortRead) {
    WriteFile("b.bin", "abcd");
    DFileTFile file;
    ASSERT_TRUE(file.Open("::b.bin", DFileBase::kRead));
    EXPECT_FALSE(file.AtEnd());
    file.Get32LH();
    EXPECT_TRUE(file.AtEnd());
}

TEST_F(DFileTest, OpenFailsOnMissingFileAndReopenClosesThePrevious) {
    WriteFile("c.bin", "xyz");
    DFileTFile file;
    TLogitCapture capture;
    EXPECT_FALSE(file.Open("::missing.bin", DFileBase::kRead));
    EXPECT_NE(capture.Stop().find("Failed to open (::missing.bin)"), std::string::npos);
    EXPECT_EQ(capture.Stderr(), "Failed to open (::missing.bin)\n");  // a failure reaches standard error
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.Open("::c.bin", DFileBase::kRead));
    // The failed open has already closed c.bin, so the object ends up with no file and Write fails
    // too.
    ASSERT_TRUE(file.Open("::a-missing-one", DFileBase::kRead) == false);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Write("q", 1));
}

TEST_F(DFileTest, SeekReportsWhetherThePositionWasReached) {
    WriteFile("d.bin", "0123456789");
    DFileTFile file;
    ASSERT_TRUE(file.Open("::d.bin", DFileBase::kRead));
    EXPECT_EQ(file.Size(), 10);
    EXPECT_TRUE(file.Seek(4));
    // Seek is absolute and SeekForward relative: 4 + 3 = 7, where the byte is '7'.
    EXPECT_TRUE(file.SeekForward(3));
    EXPECT_EQ(file.Tell(), 7);
    char c = 0;
    EXPECT_TRUE(file.Read(&c, 1));
    EXPECT_EQ(c, '7');
    char rest[5] = {};
    EXPECT_FALSE(file.Read(rest, sizeof rest));  // two bytes are left
}

} // namespace
