// The game's formatter and log: conversions, padding, positions, truncation and bad formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/platformbase.h"
#include "util/zrlog.h"
#include "util/zrprintf.h"

namespace {

// Formatting is tested by calling zr_snprintf through Format, and logging by letting an observer
// collect each line in gLogged. The fixture empties that list and installs Record before a test,
// and removes the observer afterwards, so counts of logged lines start from zero. The last test
// also captures standard error, to tell which lines get there with and without the setting.
std::vector<std::string> gLogged;
void Record(char const* message) { gLogged.push_back(message); }

class ZrLogTest : public testing::Test {
protected:
    void SetUp() override {
        gLogged.clear();
        zrSetLogObserver(&Record);
    }
    void TearDown() override { zrSetLogObserver(nullptr); }

    // The buffer holds 255 characters and the terminator; expected results have to stay shorter,
    // or the cut would show up as a formatter error.
    template <typename... A>
    std::string Format(char const* format, A... args) {
        char buffer[256];
        zr_snprintf(buffer, sizeof buffer, format, args...);
        return buffer;
    }
};

}  // namespace

TEST_F(ZrLogTest, IntegerAndHexConversions) {
    // Padding with spaces goes before the sign, padding with zeros after it; the sign counts
    // toward the width in both.
    EXPECT_EQ(Format("%d|%5d|%05d", 42, -7, -7), "42|   -7|-0007");
    EXPECT_EQ(Format("%ld", -9000000000LL), "-9000000000");
    // The smallest int is written as a subtraction because 2147483648 does not fit an int. It has
    // no positive counterpart, so a formatter that merely negates it would overflow.
    EXPECT_EQ(Format("%d", -2147483647 - 1), "-2147483648");
    EXPECT_EQ(Format("%x|%8x|%08x", 0xBEEFu, 0x1Au, 0x1Au), "BEEF|      1A|0000001A");
    EXPECT_EQ(Format("%lx", 0x123456789ABCDEFULL), "123456789ABCDEF");
    EXPECT_EQ(Format("%c%s%%", 'a', "bc"), "abc%");
    EXPECT_EQ(Format("[%s]", static_cast<char const*>(nullptr)), "[<null>]");
    EXPECT_EQ(Format("100%"), "100%");
}

TEST_F(ZrLogTest, FloatsRoundAtTheLastDecimalAndStayWithinThirtyCharacters) {
    // Without a precision five decimals are written, not the six of the C library.
    EXPECT_EQ(Format("%f", 1.5), "1.50000");
    EXPECT_EQ(Format("%.2f", 2.345678), "2.35");
    // Halves go away from zero: 2.5 gives 3 and -0.0005 gives -0.001.
    EXPECT_EQ(Format("%.0f", 2.5), "3");
    EXPECT_EQ(Format("%.3f", -0.0005), "-0.001");
    EXPECT_EQ(Format("%08.2f", -3.14159), "-0003.14");
    // Written out in full, 1e300 has 301 digits before the point; the output stops at thirty
    // characters.
    EXPECT_EQ(Format("%f", 1e300).size(), 30u);
    EXPECT_EQ(Format("%f", 1.0 / 0.0), "inf");
}

TEST_F(ZrLogTest, PositionsSelectArgumentsForDecimals) {
    EXPECT_EQ(Format("%2$d %1$d", 10, 20), "20 10");
    // "$" restarts the flag and width that follow it.
    EXPECT_EQ(Format("%1$04d", 7), "0007");
}

TEST_F(ZrLogTest, BadLetterWritesNothingAndLogsTheAssertion) {
    // The unknown letter is consumed together with its percent sign, and the text after it is
    // still written.
    EXPECT_EQ(Format("a%qb"), "ab");
    ASSERT_EQ(gLogged.size(), 1u);
    EXPECT_EQ(gLogged[0], "ASSERT: \"Bad Printf Format Value\"\n");
}

TEST_F(ZrLogTest, OutputIsCutToTheBufferAndAlwaysTerminated) {
    char small[5] = "zzzz";
    // The result is the number of characters written, 4, and not the 8 the full text needs, as C's
    // snprintf would return.
    EXPECT_EQ(zr_snprintf(small, sizeof small, "%s", "abcdefgh"), 4u);
    EXPECT_STREQ(small, "abcd");
    char one[1] = {'z'};
    EXPECT_EQ(zr_snprintf(one, 1, "abc"), 0u);
    EXPECT_EQ(one[0], '\0');
}

TEST_F(ZrLogTest, LogitKeepsAtMost2047Characters) {
    std::string longText(3000, 'x');
    LOGIT("%s", longText.c_str());
    // A single entry shows that the rest is dropped, not logged as a second line.
    ASSERT_EQ(gLogged.size(), 1u);
    EXPECT_EQ(gLogged[0], std::string(2047, 'x'));
}

TEST_F(ZrLogTest, AssertionLogsTheConditionAndGoesOn) {
    int reached = 0;
    // A false condition is logged as its source text and execution continues; the true one below
    // logs nothing, which leaves one entry.
    ZRASSERT(1 + 1 == 3);
    ++reached;
    ZRASSERT(reached == 1);
    EXPECT_EQ(reached, 1);
    ASSERT_EQ(gLogged.size(), 1u);
    EXPECT_EQ(gLogged[0], "ASSERT: 1 + 1 == 3\n");
}

TEST_F(ZrLogTest, StringMatchIsExactAndCaseSensitive) {
    EXPECT_TRUE(StringMatch("abc", "abc"));
    EXPECT_FALSE(StringMatch("abc", "ABC"));
    // Null equals only null and is never treated as an empty string.
    EXPECT_FALSE(StringMatch("abc", nullptr));
    EXPECT_TRUE(StringMatch(nullptr, nullptr));
}

// A failure's call reaches standard error; every other line only with the setting, whatever its
// words.
TEST_F(ZrLogTest, FailuresReachStandardErrorAndEveryLineWithTheSetting) {
    // The macro decides, not the wording: these lines go through LOGFAIL, while the ones below go
    // through LOGIT, although one of them reads like a failure.
    char const* const failures[] = {"Failed to load quest/a.png\n", "tGirl[HERO]::Spawn without a scene\n",
                                    "ASSERT: 1 == 2\n"};
    char const* const chatter[] = {"tGamestate::SaveGame(S0, U1)\n", "MOVIE intro\n",
                                   "No string table quest/hall/strings_hall.xml for scene hall\n"};
    for (bool everyLine : {false, true}) {
        TPlatformBase::SetConfig(kLogAllSetting, everyLine ? "1" : "");
        for (char const* line : failures) {
            testing::internal::CaptureStderr();
            LOGFAIL("%s", line);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
        }
        for (char const* line : chatter) {
            testing::internal::CaptureStderr();
            LOGIT("%s", line);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), everyLine ? line : "");
        }
    }
    // The setting outlives the test, so it is emptied again for whatever runs next.
    TPlatformBase::SetConfig(kLogAllSetting, "");
    // Two passes over three failures and three other lines make 12.
    EXPECT_EQ(gLogged.size(), 12u) << "the observer sees every line";
}
