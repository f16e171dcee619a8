// Marked-up text layout: lines and runs, wrapping at spaces, soft hyphens and long words,
// line breaks and pads, alignment, fallback fonts, scrolling, bounds and link picking.
//
// The test font's characters are 4 pixels (16 quarter pixels) wide at size 20, and a line
// starts with a left offset of 4 quarter pixels, so a box 40 pixels wide holds 9 characters.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/config.h"
#include "fontbuilder.h"
#include "text/fontdata.h"
#include "text/textgraphic.h"

namespace {

// Lays marked-up text out without drawing it, and checks the resulting lines and runs against
// numbers worked out by hand. Make builds a text from a string, a box and a font, and the small
// accessors then reach into its lines. The fonts come from memory files through a cache that SetUp
// shares, so no GL context is involved. Run starts and ends are byte offsets into the source
// string, tags included, and a run's end is the offset of its last byte, not one past it.
struct TTextDeleter {
    void operator()(TTextGraphic* t) const { TTextGraphic::Destroy(t); }
};
using TText = std::unique_ptr<TTextGraphic, TTextDeleter>;

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // The four names cover different paths: a plain face, one without 'x' to force the
        // fallback, one whose name brings its own scale, and the fallback itself.
        RegisterFontFile("test.mvec", BuildFontImage(LayoutGlyphs()));
        RegisterFontFile("nox.mvec", BuildFontImage(LayoutGlyphs(false)));
        RegisterFontFile("fonts/lithos.mvec", BuildFontImage(LayoutGlyphs()));
        RegisterFontFile("fonts/default.mvec", BuildFontImage(LayoutGlyphs()));
        TFontData::SetShared(&cache);
    }
    // Undoes the global state here rather than in the tests, because a failed ASSERT leaves a test
    // early and could otherwise carry the legacy wrap setting into the next one.
    void TearDown() override {
        TFontData::SetShared(nullptr);
        TFile::AddMemoryFile("fonts/default.mvec", nullptr, 0);
        TConfig::mLegacyLineWrap = false;
    }

    static TText Make(char const* text, unsigned width = 100, unsigned flags = 0,
                      char const* face = "test.mvec", unsigned size = 20) {
        return TText(TTextGraphic::Create(text, width, 100, flags, face, size, TColor(0, 0, 0, 1)));
    }
    static TTextLine const& Line(TText const& t, int i) { return *t->GetLines().at(size_t(i)); }
    // Needs a line with at least one run, since back() on an empty vector is undefined.
    static int LastEnd(TText const& t, int line) { return Line(t, line).mRuns.back().mEnd; }
    static int FirstStart(TText const& t, int line) { return Line(t, line).mRuns.front().mStart; }

    TFontData cache;
};

}  // namespace

// Empty text gives no line at all, unlike a lone "<b>", which gives one line of height 0.
TEST_F(TextLayout, EmptyTextHasNoLines) {
    TText t = Make("");
    EXPECT_EQ(t->GetLineCount(), 0);
    EXPECT_EQ(t->GetTotalHeight(), 0);
    TRect bounds;
    t->GetTextBounds(&bounds, 1.0f);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.right, 0);
}

TEST_F(TextLayout, RunsMeasureTheirFont) {
    TText t = Make("abc");
    ASSERT_EQ(t->GetLineCount(), 1);
    TTextLine const& line = Line(t, 0);
    ASSERT_EQ(line.mRuns.size(), 1u);
    TTextRun const& run = line.mRuns[0];
    EXPECT_FLOAT_EQ(run.mScale, 0.64f);
    EXPECT_EQ(run.mAscentHeight, 63);  // 0.64 * (80 + 18.75)
    EXPECT_EQ(line.mHeight, 20);
    // Kept in quarter pixels: 63 / 4 puts the baseline 15.75 pixels down, while mHeight and mXEnd
    // are whole pixels.
    EXPECT_EQ(line.mBaseline, 63);
    EXPECT_EQ(run.mXStart, 0);
    EXPECT_EQ(run.mXEnd, 13);  // (4 + 3 * 16) / 4
    EXPECT_EQ(run.mEnd, 2);
    EXPECT_EQ(line.mAnchorX, 0);
    EXPECT_FLOAT_EQ(line.mXOffset, 1.5f);

    TText lithos = Make("abc", 100, 0, "fonts/lithos.mvec");
    EXPECT_FLOAT_EQ(Line(lithos, 0).mRuns[0].mScale, 0.64f * 0.7f);
}

// In "ab\ncd" the line feed is byte 2 and belongs to neither line, so the second starts at 3. A
// final line feed ends its line without opening another.
TEST_F(TextLayout, LineFeedsEndLines) {
    TText two = Make("ab\ncd");
    ASSERT_EQ(two->GetLineCount(), 2);
    EXPECT_EQ(LastEnd(two, 0), 1);
    EXPECT_EQ(FirstStart(two, 1), 3);
    EXPECT_EQ(two->GetTotalHeight(), 40);
    EXPECT_EQ(Make("ab\n")->GetLineCount(), 1);
}

// The box is 160 quarter pixels wide. Nine characters reach 4 + 9 * 16 = 148 and a tenth would
// reach 164, so the line ends at index 8. The legacy setting keeps the overflowing character on
// the line, which moves the end to 9.
TEST_F(TextLayout, WrapsLongWordsBeforeTheOverflowingCharacter) {
    TText t = Make("abcdefghijkl", 40);
    ASSERT_EQ(t->GetLineCount(), 2);
    EXPECT_EQ(LastEnd(t, 0), 8);
    EXPECT_EQ(FirstStart(t, 1), 9);

    TConfig::mLegacyLineWrap = true;
    // Changing the setting does not touch lines already laid out, so the text has to be laid out
    // again by hand.
    t->RenderText();
    ASSERT_EQ(t->GetLineCount(), 2);
    EXPECT_EQ(LastEnd(t, 0), 9);
    EXPECT_EQ(FirstStart(t, 1), 10);

    // A box narrower than one character still takes one per line.
    TConfig::mLegacyLineWrap = false;
    TText narrow = Make("abc", 2);
    EXPECT_EQ(narrow->GetLineCount(), 3);
}

// The overflow comes at 'i', index 9, but the line goes back to the space at index 4: it ends at
// 3, the next starts at 5, and its width is (4 + 4 * 16) / 4 = 17.
TEST_F(TextLayout, BreaksAtTheLastSpaceAndDropsIt) {
    TText t = Make("abcd efghij", 40);
    ASSERT_EQ(t->GetLineCount(), 2);
    EXPECT_EQ(LastEnd(t, 0), 3);
    EXPECT_EQ(FirstStart(t, 1), 5);
    EXPECT_EQ(Line(t, 0).mRuns.back().mXEnd, 17);  // the pen before the space

    // A space at the start of a line is no place to break.
    TText leading = Make(" abcdefghijkl", 40);
    ASSERT_EQ(leading->GetLineCount(), 2);
    EXPECT_EQ(LastEnd(leading, 0), 8);
}

// Going back to the space must also bring back the font in force there, size 10 and not the 20 the
// line began with. The long word is about 46 pixels wide at that size and wraps once more, hence
// "at least" two lines.
TEST_F(TextLayout, ABreakAtASpaceKeepsTheFontOfTheRunItFellIn) {
    TText t = Make("x<font size='10'>y abcdefghijklmnopqrstuvw", 40);
    ASSERT_GE(t->GetLineCount(), 2);
    EXPECT_EQ(Line(t, 1).mRuns.front().mSize, 10);
}

TEST_F(TextLayout, SoftHyphensTakeNoRoomUnlessTheLineBreaksThere) {
    // The literal is split because a hex escape takes in every hex digit after it, and "cd" would
    // become part of it.
    TText t = Make("ab\xC2\xAD" "cd");
    ASSERT_EQ(t->GetLineCount(), 1);
    EXPECT_EQ(Line(t, 0).mRuns.back().mXEnd, 17);  // four characters wide

    // The soft hyphen fills bytes 5 and 6, so a line that shows it ends at 6 and the next starts
    // at 7. Its width counts six characters: (4 + 6 * 16) / 4 = 25.
    TText broken = Make("abcde\xC2\xAD" "fghij", 40);
    ASSERT_EQ(broken->GetLineCount(), 2);
    ASSERT_EQ(Line(broken, 0).mRuns.size(), 1u);
    EXPECT_EQ(LastEnd(broken, 0), 6);  // the hyphen is drawn
    EXPECT_EQ(Line(broken, 0).mRuns.back().mXEnd, 25);
    EXPECT_EQ(FirstStart(broken, 1), 7);
}

TEST_F(TextLayout, LineHeightsFromBreaksPadsAndTags) {
    struct {
        char const* text;
        std::vector<int> heights;
    } const cases[] = {
        {"ab<br pad='5'>cd", {25, 20}},
        {"<br>", {20}},
        {"<font size='30'><br>", {30}},
        {"<b>", {0}},
        {"<cursor>", {20}},
        {"<b>ab", {20}},
        {"a<br>b<br pad=3>c", {20, 20, 20}},
    };
    // A quoted pad adds to the height of the line it ends, 20 + 5 = 25, while the unquoted pad=3
    // adds nothing. A break or a cursor gives a line height without any text; a bold tag alone
    // does not.
    for (auto const& c : cases) {
        TText t = Make(c.text);
        ASSERT_EQ(t->GetLineCount(), int(c.heights.size())) << c.text;
        for (size_t i = 0; i < c.heights.size(); ++i)
            EXPECT_EQ(Line(t, int(i)).mHeight, c.heights[i]) << c.text << " line " << i;
    }
}

// "cd" measures (4 + 2 * 16) / 4 = 9 pixels. Centring anchors at half the box and shifts back by
// 4.5, right alignment anchors at width - 1 and shifts back by all 9; the 1.5 is the offset a
// left-aligned line has too.
TEST_F(TextLayout, AlignmentTagsEndTheLineAndAlignTheFollowingOnes) {
    TText t = Make("ab<center>cd</center>ef");
    ASSERT_EQ(t->GetLineCount(), 3);
    EXPECT_EQ(Line(t, 0).mAnchorX, 0);
    EXPECT_EQ(Line(t, 1).mAnchorX, 50);
    EXPECT_FLOAT_EQ(Line(t, 1).mXOffset, -4.5f + 1.5f);
    EXPECT_EQ(Line(t, 2).mAnchorX, 0);

    TText right = Make("ab", 100, TTextGraphic::kRight);
    EXPECT_EQ(Line(right, 0).mAnchorX, 99);
    EXPECT_FLOAT_EQ(Line(right, 0).mXOffset, -9.0f + 1.5f);
    // The tag wins over the flag, but only from the next line on: the line it ends holds no text
    // and keeps the flag's centring.
    TText centred = Make("<right>ab", 100, TTextGraphic::kCentre);
    ASSERT_EQ(centred->GetLineCount(), 2);
    EXPECT_EQ(Line(centred, 0).mAnchorX, 50);
    EXPECT_EQ(Line(centred, 1).mAnchorX, 99);
}

// Two lines of 20 centred in a box of 100 leave 30 above and below. Scale enlarges the text but
// not the box, so at 2 the text is 80 high and starts at 20. The right edge is 13 + 1.5 = 14.5,
// cut to 14, and doubles to 29 because the cut comes after scaling.
TEST_F(TextLayout, VerticalPlacementAndBounds) {
    TText t = Make("abc\nd", 100, TTextGraphic::kCentreVertical);
    TRect bounds;
    t->GetTextBounds(&bounds, 1.0f);
    EXPECT_EQ(bounds.top, 30);
    EXPECT_EQ(bounds.bottom, 70);
    EXPECT_EQ(bounds.left, 1);
    EXPECT_EQ(bounds.right, 14);
    t->SetFlags(TTextGraphic::kBottom);
    t->GetTextBounds(&bounds, 2.0f);
    EXPECT_EQ(bounds.top, 100 - 80);
    EXPECT_EQ(bounds.bottom, 100);
    EXPECT_EQ(bounds.right, 29);
}

// A change of font splits the run, so one missing character makes three runs. mFont is the font
// that supplies the glyphs, mFaceFont the one asked for, to which the text returns afterwards.
TEST_F(TextLayout, MissingCharactersComeFromTheFallbackFont) {
    TText t = Make("axb", 100, 0, "nox.mvec");
    auto const& runs = Line(t, 0).mRuns;
    ASSERT_EQ(runs.size(), 3u);
    TMvecFont* face = cache.GetMvec("nox.mvec");
    TMvecFont* fallback = cache.GetMvec("fonts/default.mvec");
    EXPECT_EQ(runs[0].mFont, face);
    EXPECT_EQ(runs[1].mFont, fallback);
    EXPECT_EQ(runs[1].mFaceFont, face);
    EXPECT_EQ(runs[2].mFont, face);
    EXPECT_EQ(runs[2].mStart, 2);
    EXPECT_EQ(runs[2].mXEnd, 13);  // the fallback character took its room

    // A character neither font has takes no room.
    TText none = Make("a\xE2\x82\xAC" "b");
    EXPECT_EQ(Line(none, 0).mRuns.back().mXEnd, 9);
}

TEST_F(TextLayout, EscapedAndStrayAngleBracketsAreText) {
    RegisterFontFile("angle.mvec", BuildFontImage({BoxGlyph('<', 0, -50, 25, 0, 25),
                                                   BoxGlyph('W', 0, -80, 25, 0, 25),
                                                   BoxGlyph('b', 0, -50, 25, 0, 25)}));
    // The backslash keeps "<b>" from being read as a tag, so the text stays one run and is not
    // bold. A '<' that nothing closes is kept as a character as well.
    TText escaped = Make("\\<b>", 100, 0, "angle.mvec");
    ASSERT_EQ(Line(escaped, 0).mRuns.size(), 1u);
    EXPECT_FALSE(Line(escaped, 0).mRuns[0].mBold);
    // This font has no descent: characters are 5 pixels wide; '<' and 'b' take room, '>' none.
    EXPECT_EQ(Line(escaped, 0).mRuns[0].mXEnd, 11);
    TText stray = Make("b<", 100, 0, "angle.mvec");
    EXPECT_EQ(Line(stray, 0).mRuns[0].mXEnd, 11);
}

// Lines are 10 pixels high. A box of 15 holds one of the two, leaving one to scroll past, and 25
// holds both. When not even one fits, the result is the full line count, 2.
TEST_F(TextLayout, MaxScrollCountsLinesFromTheBottom) {
    TText t = Make("a\nb", 100, 0, "test.mvec", 10);
    t->SetBoxSize(100, 15);
    EXPECT_EQ(t->GetMaxScroll(1.0f, 0), 1);
    t->SetBoxSize(100, 25);
    EXPECT_EQ(t->GetMaxScroll(1.0f, 0), 0);
    EXPECT_EQ(t->GetMaxScroll(1.0f, 5), 1);
    t->SetBoxSize(100, 5);
    EXPECT_EQ(t->GetMaxScroll(1.0f, 0), 2);
}

// At x = 5 the point is on 'a', at 12 on the 'c' after the link, and y = 45 is below both lines.
// Rollover returns whether the highlight changed, so repeating the same point gives false, and a
// null point clears it.
TEST_F(TextLayout, PicksAndHighlightsLinks) {
    TText t = Make("<a id='go'>ab</a>cd\nef");
    EXPECT_STREQ(t->Pick(TPoint(5, 10), 0).c_str(), "go");
    EXPECT_TRUE(t->Pick(TPoint(12, 10), 0).empty());
    EXPECT_TRUE(t->Pick(TPoint(5, 45), 0).empty());
    TPoint over(5, 10);
    EXPECT_TRUE(t->Rollover(&over, 0));
    EXPECT_STREQ(t->GetHighlight().c_str(), "go");
    EXPECT_FALSE(t->Rollover(&over, 0));
    EXPECT_TRUE(t->Rollover(nullptr, 0));
    EXPECT_TRUE(t->GetHighlight().empty());
    // Scrolled by one line, the first line shown is "ef".
    t->SetScroll(1.0f);
    EXPECT_TRUE(t->Pick(TPoint(5, 10), 0).empty());
}

// A null face is stored under the name "__DEFAULT". Doubling the line height to 40 doubles the
// characters as well: (4 + 2 * 32) / 4 = 17.
TEST_F(TextLayout, SettersLayOutAgainOnlyOnChange) {
    TText t = Make("ab", 100, 0, nullptr);
    EXPECT_STREQ(t->GetFont().c_str(), "__DEFAULT");
    t->SetFont("test.mvec");
    EXPECT_EQ(Line(t, 0).mRuns[0].mXEnd, 9);
    t->SetLineHeight(40);
    EXPECT_EQ(Line(t, 0).mHeight, 40);
    EXPECT_EQ(Line(t, 0).mRuns[0].mXEnd, 17);
    t->SetText("abcd");
    EXPECT_EQ(Line(t, 0).mRuns[0].mEnd, 3);
    t->SetRotation(90.0f, 3, 4);
    EXPECT_EQ(t->GetLineCount(), 1);
}

TEST_F(TextLayout, DamagedFontsAndTextFallBackSoundly) {
    // A font file without the magic is an empty font: every character comes from the fallback.
    RegisterFontFile("broken.mvec", std::vector<unsigned char>(64, 0x41));
    TText broken = Make("ab", 100, 0, "broken.mvec");
    auto const& runs = Line(broken, 0).mRuns;
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().mFont, cache.GetMvec("fonts/default.mvec"));
    EXPECT_EQ(runs.back().mXEnd, 9);

    // Stray continuation bytes take no room; a sequence cut off by the end stops there.
    TText bad = Make("a\x80" "b\xE2");
    ASSERT_EQ(bad->GetLineCount(), 1);
    EXPECT_EQ(Line(bad, 0).mRuns.back().mXEnd, 9);
    EXPECT_EQ(Line(bad, 0).mRuns.back().mEnd, 3);
}
