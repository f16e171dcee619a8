// The credits: line conversion, the three column texts of a small file and the scroll timing.
#include "frontendfixture.h"

#include <string>

#include "frontend/credits.h"
#include "text/textgraphic.h"

namespace {

TEST(CreditLineTest, TrimsBlanksAndMarksHeaders) {
    struct Case {
        char const* part;
        char const* expected;
    };
    for (Case c : {Case{"  Design \t", "Design\n"}, Case{"\t[Ann Lee]  ", "<font color='ff0000ff'>Ann Lee</font>\n"},
                   Case{"", "\n"}, Case{"   ", "\n"}, Case{"a [b] c", "a <font color='ff0000ff'>b</font> c\n"}}) {
        // Starts non-empty to show that CreditLine appends to the string and does not replace it.
        str out("x");
        // Outer blanks are trimmed, bracketed text gets the header colour wherever it stands, and
        // a newline is added even for an empty part.
        CreditLine(out, c.part, "ff0000ff");
        EXPECT_EQ(std::string(out.c_str()), std::string("x") + c.expected) << c.part;
    }
}

class CreditsTest : public FrontEndTest {
protected:
    TCredits* Open(std::string const& keys) {
        OpenDialog("TCredits { name = 'credits', w = 400, h = 40, " + keys + " }");
        return FindAs<TCredits>("credits");
    }
    static std::string Column(TCredits* credits, TCredits::EColumn column) {
        return credits->GetColumn(column) ? credits->GetColumn(column)->GetText().c_str() : "<none>";
    }
};

TEST_F(CreditsTest, ASmallFileFillsTheThreeColumnsTwiceWithAScreenOfSpace) {
    // A line with '|' fills left and right, one without it fills the centre. Each line still adds
    // a newline to all three columns, which keeps the rows level.
    AddFile("credits.txt", "[Team]\n  Design |  [Ann Lee]  \n\n   Lead|Bob\nThanks");
    TCredits* credits = Open("file = 'credits.txt', fontsize = 10, columnwidth = 150, columngap = 20,"
                             " headercolor = { 1, 0, 0, 1 }");
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->GetHeaderColour(), "ff0000ff");
    std::string space(4, '\n');  // a height of 40 at size 10
    std::string left = "\nDesign\n\nLead\n\n" + space;
    std::string right = "\n<font color='ff0000ff'>Ann Lee</font>\n\nBob\n\n" + space;
    std::string centre = "<font color='ff0000ff'>Team</font>\n\n\n\nThanks\n" + space;
    // The text stands twice in a column, each copy followed by a screen of blank lines, so that
    // the second copy can take over when the scroll offset returns to 0.
    EXPECT_EQ(Column(credits, TCredits::kLeft), left + left);
    EXPECT_EQ(Column(credits, TCredits::kRight), right + right);
    EXPECT_EQ(Column(credits, TCredits::kCentre), centre + centre);
    EXPECT_GT(credits->GetScrollLength(), 0);
}

TEST_F(CreditsTest, StandsStillForTheIntroThenScrollsOneCopyPerPass) {
    AddFile("credits.txt", "One\nTwo\nThree\n");
    TCredits* credits = Open("file = 'credits.txt', time = 20000, intropause = 3000");
    ASSERT_NE(credits, nullptr);
    float length = float(credits->GetScrollLength());
    ASSERT_GT(length, 0.0f);
    EXPECT_FLOAT_EQ(credits->ScrollOffset(0), 0.0f);
    EXPECT_FLOAT_EQ(credits->ScrollOffset(2999), 0.0f);
    // 10000 ms after the 3000 ms pause is half of the 20000 ms pass. At 23000 a whole pass is over
    // and the offset is 0 again, with no second pause in it.
    EXPECT_FLOAT_EQ(credits->ScrollOffset(13000), length / 2);
    EXPECT_FLOAT_EQ(credits->ScrollOffset(23000), 0.0f);
}

TEST_F(CreditsTest, ZeroTimeZeroFontSizeAndAMissingFileDoNotFail) {
    // A time of 0 must not be divided by; the offset stays 0. A font size of 0 falls back to 16,
    // which makes 40 / 16 = 2 blank lines per copy.
    TCredits* credits = Open("file = 'absent.txt', time = 0, fontsize = 0");
    ASSERT_NE(credits, nullptr);
    EXPECT_FLOAT_EQ(credits->ScrollOffset(50000), 0.0f);
    gFakeNow = 100;
    ASSERT_TRUE(renderer->BeginDraw(false));
    credits->Draw();
    renderer->EndDraw(false);
    EXPECT_EQ(Column(credits, TCredits::kCentre), std::string(2 * 2, '\n'));  // 40 / 16 lines, twice
}

}  // namespace
