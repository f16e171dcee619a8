// TTextGraphic: the engine's text object. A UTF-8 string with markup (see textstate.h), a box,
// alignment flags and a base font, size and colour; whenever one of these changes the text is
// laid out again (RenderText) into lines of runs, wrapped at the box width at spaces or soft
// hyphens, with a fallback font for characters the run's font lacks. Draw puts the laid-out
// text on the screen or into a texture through the shared rasteriser (minivecdraw.h).
//
// Layout works in quarter pixels; lines store their heights and runs their extents in pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/str.h"
#include "text/minivecdraw.h"
#include "text/textstate.h"
#include "foundation/vecmath.h"

class TMvecFont;
class TTexture;

// A stretch of text in one font, size, colour and style.
struct TTextRun {
    TTextRun(TTextState* state, int32_t start, TMvecFont* override);

    TMvecFont* mFont = nullptr;      // not owned
    float mScale = 0.0f;             // quarter pixels per font unit
    int32_t mSize = 0;               // pixels
    int32_t mAscentHeight = 0;       // quarter pixels
    TMvecFont* mFaceFont = nullptr;  // the face's own font while the fallback font is used
    TColor mColour;
    bool mBold = false, mItalic = false, mUnderline = false, mCursor = false;
    int32_t mStart = 0;
    int32_t mEnd = -2;  // characters whose first byte is at most mEnd belong to the run
    int32_t mXStart = 0, mXEnd = 0;
    str mLinkId;
    TColor mLinkColour;
    float mOutlineSize = 0.0f;
    TColor mOutlineColour;
    int32_t mTab = 0;  // quarter pixels; where the pen jumps after the run
    int32_t mFontDepth = 0;
    // The run's glyphs as the atlas last drew them, so that drawing the run again under the same
    // settings skips looking up each glyph.
    mutable TQmMiniVecDraw::TAtlasRun mAtlasRun;
};

struct TTextLine {
    int32_t mHeight = 0;    // pixels
    int32_t mBaseline = 0;  // quarter pixels below the line's top
    int32_t mAnchorX = 0;   // pixels
    float mXOffset = 0.0f;  // pixels, added to the anchor, scaled when drawn
    std::vector<TTextRun> mRuns;
};

class TTextGraphic {
public:
    enum EFlags : uint32_t {
        kCentre = 1,          // centre each line
        kRight = 2,           // align each line right (unless centred)
        kCentreVertical = 4,  // centre the block vertically
        kBottom = 8,          // align the block to the bottom (unless centred)
    };

    static TTextGraphic* Create(str text, unsigned width, unsigned height, unsigned flags,
                                char const* font, unsigned size, TColor const& colour);
    static void Destroy(TTextGraphic* text);

    void SetText(str text);
    str GetText() const { return mText; }
    // A null or empty name is the built-in font.
    void SetFont(char const* face);
    str GetFont() const { return mFace; }
    void SetFlags(unsigned flags);
    unsigned GetFlags() const { return mFlags; }
    void SetLineHeight(unsigned size);
    void SetColor(TColor const& colour);
    void SetBoxSize(unsigned width, unsigned height);
    // Turns the drawn text about the origin. The layout does not depend on it: it is made again
    // only when the shared font cache or the wrapping rule changed since it was made.
    void SetRotation(float degrees, unsigned originX, unsigned originY);

    int GetLineCount() const { return int(mLines.size()); }
    std::vector<std::shared_ptr<TTextLine>> const& GetLines() const { return mLines; }
    int32_t GetTotalHeight() const { return mTotalHeight; }
    int GetMaxScroll(float scale, int extraPad) const;
    void GetTextBounds(TRect* out, float scale) const;

    // The link id under a point in the text's own coordinates, or empty.
    str Pick(TPoint const& p, int extraPad) const;
    // Highlights the link under the point (none for null); true when the highlight changed.
    bool Rollover(TPoint const* p, int extraPad);
    str GetHighlight() const { return mHighlight; }
    void SetHighlight(str id) { mHighlight = id; }

    float GetScroll() const { return mScroll; }
    void SetScroll(float scroll) { mScroll = scroll; }
    bool GetSpriteRender() const { return mSpriteRender; }
    void SetSpriteRender(bool on) { mSpriteRender = on; }
    // How the rasteriser writes into a texture target.
    void SetPixelModes(bool replace, bool accumulate) { mReplace = replace, mAccumulate = accumulate; }

    // pos is the top-left corner of the box, in screen pixels (texture pixels with a target);
    // lines reaching below clipHeight are not drawn.
    void Draw(TVec2 const& pos, unsigned clipHeight, float scale, int extraPad, float alpha,
              std::shared_ptr<TTexture> target = {});
    void Draw(TRect const& r, float scale, int extraPad, float alpha,
              std::shared_ptr<TTexture> target = {});

    // Lays the text out again.
    void RenderText();

private:
    TTextGraphic();
    ~TTextGraphic();

    friend class TTextLayout;

    str mText;
    TTextState mState;
    int32_t mTopAnchor = 0;
    int32_t mTotalHeight = 0;
    int32_t mWidth = 0, mHeight = 0;
    float mCos = 1.0f, mSin = 0.0f;
    int32_t mOriginX = 0, mOriginY = 0;
    bool mReplace = false, mAccumulate = false;
    std::vector<std::shared_ptr<TTextLine>> mLines;
    str mFace;
    uint32_t mSize = 0;
    TColor mColour;
    float mScroll = 0.0f;
    float mVerticalOffset = 0.0f;
    str mHighlight;
    uint32_t mFlags = 0;
    bool mSpriteRender = false;
    // What the layout was made with beyond the text's own settings.
    unsigned mLayoutFontGeneration = 0;
    bool mLayoutLegacyWrap = false;
};

// Reads one character of marked-up text at p (UTF-8 by its lead byte; a backslash makes the
// next character literal). Sets *last to the character's last byte; stops at end.
unsigned long ReadTextCharacter(char const* text, int p, int end, int* last);

// The text with every '<' and backslash preceded by a backslash, so that it draws as it stands
// instead of as markup: for texts a player or a server wrote (names, typed entries).
str LiteralText(str const& text);
