// Text markup tags: the copy rules, attribute look-up and each tag's effect on the state.
#include <gtest/gtest.h>

#include <cstring>

#include "text/textstate.h"

namespace {

// Feeds markup tags one at a time to TTextState::ParseTag and checks both what it returns and what
// it does to the state. Parse gathers the out-values into a TParsed, while fonts, alignment, links
// and outlines are read from the fixture's state. That state is reset per test but lives on
// between Parse calls, so the order of tags within a test matters. The pad of -1 in tab lets a
// written 0 be told from no write at all. GetAttribute is tested apart, as it needs no state.
struct TParsed {
    bool isTag = false;
    int consumed = 0, pad = 0, tab = -1;
    bool lineBreak = false, cursor = false, alignmentChanged = false;
};

class TextState : public ::testing::Test {
protected:
    // Size 16 and half grey are the values the tests expect back once every font or link tag is
    // closed.
    void SetUp() override { state.Reset("base.mvec", 16, TColor(0.5f, 0.5f, 0.5f, 1)); }

    TParsed Parse(char const* text) {
        TParsed r;
        r.isTag = state.ParseTag(text, &r.consumed, &r.lineBreak, &r.pad, &r.cursor,
                                 &r.alignmentChanged, &r.tab);
        return r;
    }

    TTextState state;
};

// The tolerance covers channels that come from bytes, such as 128 / 255.
void ExpectColour(TColor const& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, 1e-4);
    EXPECT_NEAR(c.g, g, 1e-4);
    EXPECT_NEAR(c.b, b, 1e-4);
    EXPECT_NEAR(c.a, a, 1e-4);
}

}  // namespace

TEST_F(TextState, LineBreaksAndTheirPad) {
    struct {
        char const* text;
        int pad;
    } const cases[] = {
        {"<BR PAD='6'>", 6},
        {"<br pad=\"5\">", 5},
        {"<br pad=6>", 0},  // unquoted values are not read
        {"<br>", 0},
        {"<brick>", 0},
    };
    for (auto const& c : cases) {
        TParsed r = Parse(c.text);
        EXPECT_TRUE(r.isTag && r.lineBreak) << c.text;
        EXPECT_EQ(r.pad, c.pad) << c.text;
        // The count takes in both angle brackets, so "<br>" consumes 4.
        EXPECT_EQ(r.consumed, int(std::strlen(c.text))) << c.text;
    }
    EXPECT_TRUE(Parse("</p>").lineBreak);
}

// Only the start of the name decides: "big" is bold and "img" italic. Longer matches must win over
// the single letter, or "<br>" would turn on bold and "<cursor>" would not be seen.
TEST_F(TextState, StyleTagsMatchByTheirFirstLetters) {
    Parse("<big>");
    EXPECT_TRUE(state.mBold);
    Parse("</b>");
    EXPECT_FALSE(state.mBold);
    Parse("<img src='x'>");
    EXPECT_TRUE(state.mItalic);
    Parse("</i>");
    EXPECT_FALSE(state.mItalic);
    Parse("<underline>");
    EXPECT_TRUE(state.mUnderline);
    Parse("</u>");
    EXPECT_FALSE(state.mUnderline);
    EXPECT_TRUE(Parse("<cursor>").cursor);
}

TEST_F(TextState, FontTagsPushCopiesAndReadTheirAttributes) {
    // Eight digits without a hash read as RRGGBBAA: 00ff0080 is green with alpha 128 / 255.
    Parse("<font size='30' color='00ff0080' face='Fonts/Big.mvec'>");
    EXPECT_EQ(state.mFontDepth, 1);
    EXPECT_EQ(state.CurrentFont().size, 30);
    EXPECT_STREQ(state.CurrentFont().face.c_str(), "Fonts/Big.mvec");  // values keep their case
    ExpectColour(state.CurrentFont().colour, 0, 1, 0, 128 / 255.0f);

    Parse("<font color='#00ff00'>");
    EXPECT_EQ(state.CurrentFont().size, 30);  // copied from the entry below
    ExpectColour(state.CurrentFont().colour, 0, 1, 0, 1);
    // The low 24 bits of 00ff0080 are ff0080, hence red 255, green 0, blue 128 and full alpha.
    Parse("<font color='#00ff0080'>");  // nine characters: RRGGBB of the low 24 bits
    ExpectColour(state.CurrentFont().colour, 1, 0, 128 / 255.0f, 1);

    // Three fonts are open, so the last two closes find nothing to pop; they must leave the depth
    // at 0 and the base font in place.
    for (int i = 0; i < 5; ++i) Parse("</font>");
    EXPECT_EQ(state.mFontDepth, 0);
    EXPECT_EQ(state.CurrentFont().size, 16);
}

TEST_F(TextState, DeepFontStacksBalanceAndKeepTheDeepestEntry) {
    // Plain font tags copy the entry below, so the size set by the 31st must still be current
    // after the 40th. The depth has to count all 40 opens for the 40 closes to balance.
    for (int i = 1; i <= 40; ++i) Parse(i == 31 ? "<font size='31'>" : "<font>");
    EXPECT_EQ(state.mFontDepth, 40);
    EXPECT_EQ(state.CurrentFont().size, 31);
    for (int i = 0; i < 40; ++i) Parse("</font>");
    EXPECT_EQ(state.mFontDepth, 0);
}

// Centre is 1, right is 2, left is 0, and -1 means that no alignment tag is open.
TEST_F(TextState, AlignmentTagsStackAndReportTheChange) {
    TParsed r = Parse("<center>");
    EXPECT_TRUE(r.alignmentChanged);
    EXPECT_EQ(state.CurrentAlignment(), 1);
    Parse("<right>");
    EXPECT_EQ(state.CurrentAlignment(), 2);
    Parse("<left>");
    EXPECT_EQ(state.CurrentAlignment(), 0);
    // The fourth close meets an empty stack: it still reports a change, but the depth must not
    // fall below 0.
    for (char const* close : {"</left>", "</right>", "</center>", "</center>"})
        EXPECT_TRUE(Parse(close).alignmentChanged);
    EXPECT_EQ(state.mAlignmentDepth, 0);
    EXPECT_EQ(state.CurrentAlignment(), -1);
}

TEST_F(TextState, LinksTakeTheirIdAndHighlightColour) {
    Parse("<a id='Next Page' color='ff0000'>");
    EXPECT_STREQ(state.mLinkId.c_str(), "Next page");  // words after a blank are lower-cased
    ExpectColour(state.mLinkColour, 1, 0, 0, 1);
    Parse("</a>");
    EXPECT_TRUE(state.mLinkId.empty());
    // Closing a link, or opening one without a colour, gives the base grey again, so the red of
    // the earlier link does not leak into the next.
    ExpectColour(state.mLinkColour, 0.5f, 0.5f, 0.5f, 1);
    Parse("<anchor id='x'>");  // any name beginning with a
    EXPECT_STREQ(state.mLinkId.c_str(), "x");
    ExpectColour(state.mLinkColour, 0.5f, 0.5f, 0.5f, 1);
}

// A bare outline tag gets size 2 and keeps the colour of the outline still open. Closing drops the
// colour as well as the size, which is why the next bare tag is transparent.
TEST_F(TextState, OutlinesKeepTheirColourUntilClosed) {
    Parse("<outline color='0000ff' size='3'>");
    EXPECT_EQ(state.mOutlineSize, 3.0f);
    ExpectColour(state.mOutlineColour, 0, 0, 1, 1);
    Parse("<outline>");
    EXPECT_EQ(state.mOutlineSize, 2.0f);
    ExpectColour(state.mOutlineColour, 0, 0, 1, 1);
    Parse("</outline>");
    EXPECT_EQ(state.mOutlineSize, 0.0f);
    Parse("<outline>");
    ExpectColour(state.mOutlineColour, 0, 0, 0, 0);  // a transparent outline
}

TEST_F(TextState, TabsAreQuarterPixels) {
    // 150 pixels times 4 gives 600. A tag without a position, or of another kind, writes 0.
    EXPECT_EQ(Parse("<tab pos='150'>").tab, 600);
    EXPECT_EQ(Parse("<tab>").tab, 0);
    EXPECT_EQ(Parse("<b>").tab, 0);
}

TEST_F(TextState, NonTagsAndUnknownTags) {
    EXPECT_FALSE(Parse("<").isTag);
    // A blank straight after the bracket makes it ordinary text.
    EXPECT_FALSE(Parse("< b").isTag);
    EXPECT_FALSE(Parse("abc>").isTag);
    TParsed r = Parse("<blink>");  // begins with b: bold
    EXPECT_TRUE(state.mBold);
    // A copy to compare with: an unknown tag is swallowed, here 16 characters up to its bracket,
    // yet leaves the styles alone.
    TTextState before = state;
    r = Parse("<zoom level='2'>more");
    EXPECT_TRUE(r.isTag);
    EXPECT_EQ(r.consumed, 16);
    EXPECT_FALSE(r.lineBreak || r.cursor || r.alignmentChanged);
    EXPECT_EQ(state.mBold, before.mBold);
    EXPECT_EQ(state.mFontDepth, before.mFontDepth);
    // The first '>' ends a tag, inside quotes too.
    EXPECT_EQ(Parse("<a id='x>y'>").consumed, 9);
}

TEST_F(TextState, LongTagsAreCutAt128KeptCharacters) {
    // The tag is 204 characters long; the opening bracket and 128 more are consumed, which leaves
    // 75 for the caller to meet as text.
    std::string tag = "<zz" + std::string(200, 'q') + ">";
    TParsed r = Parse(tag.c_str());
    EXPECT_TRUE(r.isTag);
    EXPECT_EQ(r.consumed, 1 + 128);
    // Blanks do not count towards the limit.
    std::string spaced = "<zz" + std::string(100, ' ') + std::string(20, 'q') + ">";
    EXPECT_EQ(Parse(spaced.c_str()).consumed, int(spaced.size()));
}

// The input is a tag body with its blanks already removed, so the name and attribute run together
// as in "fontsize"; blanks inside quotes survive. An absent or unquoted attribute gives false.
TEST(TextStateAttribute, FindsQuotedValuesOnly) {
    char value[128];
    EXPECT_TRUE(TTextState::GetAttribute("fontsize='12'", "size", value));
    EXPECT_STREQ(value, "12");
    EXPECT_FALSE(TTextState::GetAttribute("brpad=6", "pad", value));
    EXPECT_FALSE(TTextState::GetAttribute("br", "pad", value));
    EXPECT_TRUE(TTextState::GetAttribute("fontface=\"A b\"", "face", value));
    EXPECT_STREQ(value, "A b");
}
