// TTextGraphic: creation, the setters that lay the text out again, and the queries on the
// laid-out lines (scrolling, bounds, link picking).
#include "text/textgraphic.h"

#include <climits>
#include <cmath>

#include "foundation/config.h"
#include "text/fontdata.h"
#include "text/mvecfont.h"
#include "foundation/platformbase.h"

namespace {

// Holds a text's settings and answers questions about its last layout. Each setter compares first
// and calls RenderText only on a change, so setting the same value again costs no layout. A
// TTextRun takes its font, scale and style from the markup state at the moment it is made.
// GetMaxScroll, GetTextBounds and Pick only read the lines RenderText left behind. Rollover stores
// the picked link id in mHighlight, which Draw compares with each run's id, so highlighting needs
// no new layout.
bool SameColour(TColor const& a, TColor const& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

TTextRun::TTextRun(TTextState* state, int32_t start, TMvecFont* override) : mStart(start) {
    TTextState::TFontEntry const& entry = state->CurrentFont();
    mFont = TFontData::GetShared()->GetMvec(entry.face);
    // With an override all metrics below come from the fallback font, while size and colour still
    // come from the state's entry.
    if (override) {
        mFaceFont = mFont;
        mFont = override;
    }
    mSize = entry.size;
    float const height = mFont->GetAscent() + mFont->GetDescent();
    // Ascent plus descent fill their share of the line, times 4 for quarter pixels: size 20 at a
    // share of 0.8 gives 64, and a font 10 units high gets 6.4 per unit. An empty font has height
    // 0 and gets scale 0 instead of a division by zero.
    mScale = height > 0.0f ? mFont->GetLinePercent() * float(mSize) * 4.0f / height : 0.0f;
    // Has to come before mAscentHeight, which is computed from the reduced scale.
    if (entry.face.find("lithos") != str::npos) mScale *= 0.7f;
    mAscentHeight = int32_t(mScale * (mFont->GetAscent() + mFont->GetLeading(true)));
    mColour = entry.colour;
    mBold = state->mBold;
    mItalic = state->mItalic;
    mUnderline = state->mUnderline;
    mLinkId = state->mLinkId;
    mLinkColour = state->mLinkColour;
    mOutlineSize = state->mOutlineSize;
    mOutlineColour = state->mOutlineColour;
}

unsigned long ReadTextCharacter(char const* text, int p, int end, int* last) {
    // The caller must pass p below end, as text[p] is read unchecked. After a backslash p moves
    // on, so *last covers both characters; a backslash at the very end stands for itself.
    if (text[p] == '\\' && p + 1 < end) ++p;
    // Bytes past the end read as 0, so a cut-off sequence never reads beyond the text.
    auto byte = [&](int i) -> unsigned { return p + i < end ? (unsigned char)text[p + i] : 0u; };
    unsigned const b = byte(0);
    // Bytes C3 A9 have length 2 and give 3 * 64 + 41 = 233. A stray continuation byte, 80 to BF,
    // counts as one character of its own value, so a reader always moves forward.
    int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    unsigned long code;
    if (length == 4)
        code = (b & 7) << 18 | (byte(1) & 63) << 12 | (byte(2) & 63) << 6 | (byte(3) & 63);
    else if (length == 3)
        code = (b & 15) << 12 | (byte(1) & 63) << 6 | (byte(2) & 63);
    else if (length == 2)
        code = (b & 31) << 6 | (byte(1) & 63);
    else
        code = b;
    // A sequence cut short by the end of the text ends with it.
    *last = std::min(p + length, end) - 1;
    return code;
}

str LiteralText(str const& text) {
    std::string out;
    // Working by bytes is enough, since in UTF-8 the bytes of longer characters are all 80 or
    // above and cannot match. a<b becomes a\<b, and ReadTextCharacter drops the backslash again.
    for (char c : std::string(text.c_str(), text.length())) {
        if (c == '<' || c == '\\') out += '\\';
        out += c;
    }
    return str(out.c_str());
}

TTextGraphic::TTextGraphic()
    : mSpriteRender(TPlatformBase::GetConfig(TPlatformBase::kTextGraphicSpriteRender, "").to_int() > 0) {}

TTextGraphic::~TTextGraphic() = default;

TTextGraphic* TTextGraphic::Create(str text, unsigned width, unsigned height, unsigned flags,
                                   char const* font, unsigned size, TColor const& colour) {
    auto* graphic = new TTextGraphic();
    graphic->SetFlags(flags);
    graphic->SetFont(font);
    graphic->SetLineHeight(size);
    graphic->SetColor(colour);
    // Written directly, before SetText, so that laying out a non-empty text already sees the box.
    graphic->mWidth = int32_t(width);
    graphic->mHeight = int32_t(height);
    graphic->SetText(text);
    return graphic;
}

void TTextGraphic::Destroy(TTextGraphic* text) { delete text; }

void TTextGraphic::SetText(str text) {
    if (text == mText) return;
    mText = text;
    RenderText();
}

void TTextGraphic::SetFont(char const* face) {
    // Null and empty map to one name, so switching between them causes no layout.
    str name = face && *face ? str(face) : str("__DEFAULT");
    if (name == mFace) return;
    mFace = name;
    RenderText();
}

void TTextGraphic::SetFlags(unsigned flags) {
    if (flags == mFlags) return;
    mFlags = flags;
    RenderText();
}

void TTextGraphic::SetLineHeight(unsigned size) {
    if (size == mSize) return;
    mSize = size;
    RenderText();
}

void TTextGraphic::SetColor(TColor const& colour) {
    if (SameColour(colour, mColour)) return;
    mColour = colour;
    RenderText();
}

void TTextGraphic::SetBoxSize(unsigned width, unsigned height) {
    if (int32_t(width) == mWidth && int32_t(height) == mHeight) return;
    mWidth = int32_t(width);
    mHeight = int32_t(height);
    RenderText();
}

void TTextGraphic::SetRotation(float degrees, unsigned originX, unsigned originY) {
    double const radians = double(degrees) * M_PI / 180.0;
    mCos = float(std::cos(radians));
    mSin = float(std::sin(radians));
    // A full turn leaves a tiny sine behind. Snapping it to exactly 0 lets Draw, which tests mSin
    // against 0, skip the rotation.
    if (std::fabs(mCos - 1.0f) < 0.0001f && std::fabs(mSin) < 0.0001f) {
        mCos = 1.0f;
        mSin = 0.0f;
    }
    mOriginX = int32_t(originX);
    mOriginY = int32_t(originY);
    // A text sprite turns its text before every draw: laying the unchanged text out again each
    // frame would cost a layout per text per frame for the same lines.
    if (mLayoutFontGeneration != TFontData::SharedGeneration() || mLayoutLegacyWrap != TConfig::mLegacyLineWrap)
        RenderText();
}

int TTextGraphic::GetMaxScroll(float scale, int extraPad) const {
    float sum = 0.0f;
    for (int i = int(mLines.size()) - 1; i >= 0; --i) {
        sum += float(mLines[i]->mHeight + extraPad) * scale;
        if (sum > float(mHeight)) return i + 1;
    }
    return 0;
}

void TTextGraphic::GetTextBounds(TRect* out, float scale) const {
    out->top = int32_t(scale * mVerticalOffset) + mTopAnchor;
    out->bottom = int32_t(float(out->top) + float(mTotalHeight) * scale);
    int32_t left = INT_MAX, right = 0;
    for (size_t i = size_t(std::max(0, int(mScroll))); i < mLines.size(); ++i) {
        TTextLine const& line = *mLines[i];
        if (line.mRuns.empty()) continue;
        float const a = float(line.mAnchorX), o = line.mXOffset;
        float const s = float(line.mRuns.front().mXStart), e = float(line.mRuns.back().mXEnd);
        if (a + s + scale * o < float(left)) left = int32_t(scale * o + s * scale + a);
        if (a + e + scale * o > float(right)) right = int32_t(scale * o + e * scale + a);
    }
    // left keeps INT_MAX when no line has runs; such a text reports 0 for both sides.
    out->left = left == INT_MAX ? 0 : left;
    out->right = right;
}

str TTextGraphic::Pick(TPoint const& p, int extraPad) const {
    float y = float(mTopAnchor) + mVerticalOffset;
    for (size_t i = size_t(std::max(0, int(mScroll))); i < mLines.size(); ++i) {
        TTextLine const& line = *mLines[i];
        // The padding above a line belongs to it, so no gaps open between lines: with height 20
        // and padding 4 the first covers -4 to 20 and the next 20 to 44.
        if (y - float(extraPad) <= float(p.y) && float(p.y) < y + float(line.mHeight)) {
            for (TTextRun const& run : line.mRuns) {
                float const a = float(line.mAnchorX), o = line.mXOffset;
                // The end is exclusive, so a point where two runs meet belongs to the later one. A
                // run without a link ends the search with its empty id.
                if (a + float(run.mXStart) + o <= float(p.x) && float(p.x) < a + float(run.mXEnd) + o)
                    return run.mLinkId;
            }
        }
        y += float(line.mHeight + extraPad);
    }
    return str();
}

bool TTextGraphic::Rollover(TPoint const* p, int extraPad) {
    // A point off any link gives an empty id, which clears the highlight just as null does.
    str id = p ? Pick(*p, extraPad) : str();
    if (id == mHighlight) return false;
    mHighlight = id;
    return true;
}
