// The layout of a TTextGraphic: lines of runs, wrapped at the box width, in quarter pixels.
#include <algorithm>

#include "foundation/config.h"
#include "text/fontdata.h"
#include "text/mvecfont.h"
#include "text/textgraphic.h"

namespace {

// Breaks marked-up text into lines of runs and stores them in the graphic with their total height
// and anchors. Each pass walks the text once with mPos: a line is started, runs are filled until
// one marks the line done, then the line is aligned and added. Tags change the shared TTextState,
// and each new run is built from that state. Breaking may step back to an earlier space or soft
// hyphen, so the pen and position there are remembered as the line grows. Pen values are quarter
// pixels, while stored run and line positions are whole pixels.
constexpr unsigned long kSpace = 0x20;
constexpr unsigned long kLineFeed = 0x0A;
constexpr unsigned long kSoftHyphen = 0xAD;

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3; a bare int cast would cut both
// towards zero.
int Round(float v) { return int(v < 0 ? v - 0.5f : v + 0.5f); }

}  // namespace

// One pass of laying out a text; the per-line values live here.
class TTextLayout {
public:
    explicit TTextLayout(TTextGraphic& graphic)
        : mGraphic(graphic),
          mText(graphic.mText.c_str()),
          mEnd(int(graphic.mText.length())),
          mState(graphic.mState) {}

    void Run();

private:
    void LayOutLine();
    void StartLine();
    // Fills the run from mPos until it closes.
    void FillRun(TTextRun& run);
    bool TakeTag(TTextRun& run, float italicShift);
    void PlaceGlyph(TTextRun& run, unsigned long c);
    void BreakLine(TTextRun& run, int first, int last);
    void CloseRun(TTextRun& run);
    void AlignLine();

    TTextGraphic& mGraphic;
    // Points into the graphic's own string, so that text must not change during the pass.
    char const* mText;
    int mEnd;
    TTextState& mState;
    TMvecFont* mFallback = nullptr;
    int mPos = 0;
    // Stays -1 while the graphic's flags decide the alignment; it outlives the line, unlike the
    // values StartLine resets.
    int mAlignmentOverride = -1;
    bool mUseFallback = false;

    // The line being laid out.
    std::shared_ptr<TTextLine> mLine;
    int mLineStart = 0;
    // mPendingCorrection is zero or negative: it takes back a glyph's overhang once another glyph
    // follows.
    float mPenX = 0, mPendingCorrection = 0, mLeftOffset = 0;
    bool mFirstGlyph = true;
    float mFirstOutline = 0, mLastOutline = 0;
    int mLastSpace = 0;
    // Zero also means that there is no space to break at, so a space met with the pen at 0 is not
    // a break point.
    float mPenAtSpace = 0;
    int mSoftHyphen = -1;
    float mHyphenWidth = 0, mPenAfterHyphen = 0;
    // Index in the line's runs of the run that ends just before the soft hyphen.
    size_t mHyphenRun = 0;
    bool mLineDone = false, mLineBreak = false, mAlignmentChanged = false, mItalic = false;
    int mPad = 0;

    // The run being filled.
    bool mContent = false, mClosed = false;
};

void TTextGraphic::RenderText() { TTextLayout(*this).Run(); }

void TTextLayout::Run() {
    mGraphic.mLines.clear();
    mGraphic.mTotalHeight = 0;
    mGraphic.mLayoutFontGeneration = TFontData::SharedGeneration();
    // BreakLine depends on this setting, so the value is kept with the lines it produced.
    mGraphic.mLayoutLegacyWrap = TConfig::mLegacyLineWrap;
    mState.Reset(mGraphic.mFace, int32_t(mGraphic.mSize), mGraphic.mColour);
    mFallback = TFontData::GetShared()->GetMvec("fonts/default.mvec");
    while (mPos < mEnd) LayOutLine();

    uint32_t const flags = mGraphic.mFlags;
    float const total = float(mGraphic.mTotalHeight);
    if (flags & TTextGraphic::kCentreVertical) {
        // The offset is relative to the anchor: a height of 100 and lines totalling 40 give 50 -
        // 20, so the text starts at 30.
        mGraphic.mTopAnchor = mGraphic.mHeight / 2;
        mGraphic.mVerticalOffset = -total * 0.5f;
    } else if (flags & TTextGraphic::kBottom) {
        mGraphic.mTopAnchor = mGraphic.mHeight;
        mGraphic.mVerticalOffset = -total;
    } else {
        mGraphic.mTopAnchor = 0;
        mGraphic.mVerticalOffset = 0.0f;
    }
}

void TTextLayout::StartLine() {
    mLine = std::make_shared<TTextLine>();
    mLineStart = mPos;
    mPenX = mPendingCorrection = mLeftOffset = 0;
    mFirstGlyph = true;
    mFirstOutline = mLastOutline = 0;
    mLastSpace = mPos;
    mPenAtSpace = 0;
    mSoftHyphen = -1;
    mHyphenWidth = 0;
    mLineDone = mLineBreak = mAlignmentChanged = mItalic = false;
    mPad = 0;
}

void TTextLayout::LayOutLine() {
    StartLine();
    while (mPos < mEnd && !mLineDone) {
        TTextRun run(&mState, mPos, mUseFallback ? mFallback : nullptr);
        run.mFontDepth = mState.mFontDepth;
        // Rounds to a quarter pixel first and then drops the fraction of a pixel: a pen of 101.6
        // becomes 102 and then 25.
        run.mXStart = Round(mPenX) / 4;
        FillRun(run);
        CloseRun(run);
    }
    mLine->mHeight += mPad;
    // Must run before the override below is updated: an alignment tag ends its line, and the text
    // before it keeps the old alignment.
    AlignLine();
    if (mAlignmentChanged) mAlignmentOverride = mState.CurrentAlignment();
    mGraphic.mTotalHeight += mLine->mHeight;
    mGraphic.mLines.push_back(mLine);
}

void TTextLayout::FillRun(TTextRun& run) {
    float italicShift = 0;
    if (run.mItalic != mItalic) {
        // Slanted glyphs lean out of their box, so the pen moves by a third of the descent on
        // entering italic and of the ascent on leaving it.
        float const metric = run.mItalic ? run.mFont->GetDescent() : run.mFont->GetAscent();
        italicShift = run.mScale / 3 * metric;
        mPenX += italicShift;
        mItalic = run.mItalic;
    }
    mContent = mClosed = false;
    while (!mClosed) {
        if (mPos >= mEnd) {  // only reached after a run that closed on nothing
            run.mEnd = mEnd - 1;
            break;
        }
        if (TakeTag(run, italicShift)) {
            italicShift = 0;
            continue;
        }
        int const first = mPos;
        int last = first;
        // Sets last to the final byte of the character, which may be longer than one byte;
        // positions and run ends are byte indexes.
        unsigned long const c = ReadTextCharacter(mText, first, mEnd, &last);
        mContent = true;
        bool again = false;
        if (c == kSpace) {
            mLastSpace = last;
            // Taken before the space is placed, so a line broken here is measured without it.
            mPenAtSpace = mPenX;
            mSoftHyphen = -1;
        }
        if (run.mFaceFont && run.mFaceFont->HasGlyph(c)) {
            // Back to the face at the first character it has.
            run.mEnd = first - 1;
            // mPos stays on this character, so the next run reads it again with the face font.
            mUseFallback = false;
            mClosed = again = true;
        } else if (!run.mFont->HasGlyph(c)) {
            if (mFallback->HasGlyph(c)) {
                run.mEnd = first;
                mUseFallback = true;
                mClosed = again = true;
            }
        } else {
            // A character that neither font has is not placed and takes no width, but it still
            // goes through the line feed and end tests below.
            PlaceGlyph(run, c);
        }
        if (again) continue;
        int next = last + 1;
        if (c == kLineFeed) {
            run.mEnd = last == mEnd - 1 ? last : last - 1;
            mLineDone = mClosed = true;
        } else if (Round((mFirstOutline + 1 + mLastOutline) * 4 + mPenX) > mGraphic.mWidth * 4) {
            // The outlines and one spare pixel count towards the width: in a box of 100 with
            // outlines of 2 at both ends, the pen may reach 95 pixels.
            BreakLine(run, first, last);
            next = mPos;
            mLineDone = mClosed = true;
        } else if (c == kSoftHyphen) {
            // Takes no room unless the line breaks here.
            run.mEnd = first - 1;
            mSoftHyphen = last;
            mPenAfterHyphen = mPenX;
            mPenX -= mHyphenWidth;
            // CloseRun has yet to add this run, so the current size is the index it will get.
            mHyphenRun = mLine->mRuns.size();
            mClosed = true;
        } else if (last == mEnd - 1) {
            run.mEnd = last;
            mClosed = true;
        }
        mPos = next;
    }
}

bool TTextLayout::TakeTag(TTextRun& run, float italicShift) {
    int consumed = 0, pad = 0, tab = 0;
    bool lineBreak = false, cursor = false, alignmentChanged = false;
    if (!mState.ParseTag(mText + mPos, &consumed, &lineBreak, &pad, &cursor, &alignmentChanged, &tab))
        return false;
    // A cursor tag takes back the italic shift that FillRun applied on opening this run.
    if (cursor) mPenX -= italicShift;
    // Makes CloseRun keep the run's height, so a line holding just a br tag is still as tall as
    // its font.
    if (cursor || lineBreak) mContent = true;
    // Leaves the tag's text out of the run; a run that starts with the tag ends one before its
    // start and is empty.
    run.mEnd = mPos - 1;
    run.mCursor = cursor;
    mPos += consumed;
    if (lineBreak) {
        mLineBreak = true;
        mPad = pad;
    }
    if (alignmentChanged) mAlignmentChanged = true;
    if (alignmentChanged || mLineBreak) mLineDone = true;
    if (tab) {
        // An absolute position, already in quarter pixels: pos 50 arrives as 200, wherever the pen
        // was.
        mPenX = float(tab);
        run.mTab = tab;
    }
    mClosed = true;
    return true;
}

void TTextLayout::PlaceGlyph(TTextRun& run, unsigned long c) {
    TMvecFont const* font = run.mFont;
    int const g = font->GetGlyphIndex(c);
    float const advance = font->GetGlyphAdvance(g), maxX = font->GetGlyphMaxX(g);
    float const k = run.mScale;
    float const w = k * std::max(advance, maxX);
    // With a scale of 2, advance 10 and maxX 12, the pen moves 24 and the correction is -4, so a
    // following glyph starts at 20. The last glyph of a line keeps its overhang and is measured in
    // full.
    mPenX += mPendingCorrection + w;
    mPendingCorrection = maxX > advance ? k * (advance - maxX) : 0;
    if (c == kSoftHyphen) mHyphenWidth = w;
    if (mFirstGlyph) {
        // Puts the left edge of the first glyph one pixel, or 4 quarters, from the line's start,
        // whatever its own minX.
        mLeftOffset = 4 - k * font->GetGlyphMinX(g);
        mPenX += mLeftOffset;
        mFirstOutline = run.mOutlineSize;
        mFirstGlyph = false;
    }
    mLastOutline = run.mOutlineSize;
}

// The character at first..last overflows the box.
void TTextLayout::BreakLine(TTextRun& run, int first, int last) {
    auto& runs = mLine->mRuns;
    if (mSoftHyphen >= 0 && mHyphenRun < runs.size()) {
        // The line ends with a visible hyphen.
        while (runs.size() > mHyphenRun) {
            // Runs made after the hyphen are dropped, and the run before it is taken back to be
            // closed again by CloseRun.
            run = runs.back();
            runs.pop_back();
        }
        run.mEnd = mSoftHyphen;
        mPos = mSoftHyphen + 1;
        mPenX = mPenAfterHyphen;
    } else if (mPenAtSpace != 0) {
        // The space is dropped and the word after it starts the next line.
        run.mEnd = mLastSpace - 1;
        while (mLastSpace < run.mStart && !runs.empty()) {
            run = runs.back();
            runs.pop_back();
            run.mEnd = mLastSpace - 1;
        }
        // Tags after the space are read again on the next line, from the state the run had.
        mState.mFontDepth = run.mFontDepth;
        mPos = mLastSpace + 1;
        mPenX = mPenAtSpace;
    } else if (first == mLineStart || TConfig::mLegacyLineWrap) {
        // The overflowing character stays on this line. When it is the line's first, mPos must
        // still move past it, or Run would never finish in a box too narrow for one glyph.
        run.mEnd = last;
        mPos = last + 1;
    } else {
        run.mEnd = first - 1;
        mPos = first;
    }
}

void TTextLayout::CloseRun(TTextRun& run) {
    run.mXEnd = Round(mPenX) / 4;
    if (!mContent) {
        // A run with nothing but tags must not raise the height or baseline of the line.
        run.mSize = 0;
        run.mAscentHeight = 0;
    }
    mLine->mHeight = std::max(mLine->mHeight, run.mSize);
    mLine->mBaseline = std::max(mLine->mBaseline, run.mAscentHeight);
    mLine->mRuns.push_back(run);
}

void TTextLayout::AlignLine() {
    int alignment = mAlignmentOverride;
    if (alignment == -1) {
        uint32_t const flags = mGraphic.mFlags;
        alignment = (flags & TTextGraphic::kCentre) ? 1 : (flags & TTextGraphic::kRight) ? 2 : 0;
    }
    int const r = Round(mPenX) / 4;
    int const width = mGraphic.mWidth;
    if (alignment == 1) {
        mLine->mAnchorX = width / 2;
        mLine->mXOffset = float(-r) * 0.5f;
    } else if (alignment == 2) {
        mLine->mAnchorX = width - Round(mLastOutline) - 1;
        mLine->mXOffset = float(-r);
    } else {
        mLine->mAnchorX = Round(mFirstOutline);
        mLine->mXOffset = 0;
    }
    mLine->mXOffset += mLeftOffset * 0.25f + 0.5f;
}
