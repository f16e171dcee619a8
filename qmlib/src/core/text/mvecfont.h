// TMvecFont: a read-only view over one vector font image in the "MVC4" format held in memory.
// It finds glyphs by code point and gives their metrics, the font's ascent and descent, the
// line spacing and each glyph's outline program, which the rasteriser (TQmMiniVecDraw) runs.
//
// The image: "MVC4", a 16-bit glyph count N, 6 unused bytes, N records of 18 bytes sorted by
// code point (code point u32, minX, maxX, minY, maxY, advance as s16, program offset u32), then
// the programs. Every s16 is a font unit times 128; y grows downwards from the baseline.
#pragma once

#include <cstdint>

// The shares of a line's height left free above the ascent and below the descent.
extern float gLSTop;
extern float gLSBot;

class TMvecFont {
public:
    enum EOpcode : unsigned char {
        kOpLayer = 1,      // start a new shape layer
        kOpFill0 = 2,      // 1 byte: fill style 0
        kOpFill1 = 3,      // 1 byte: fill style 1, for edges only when fill style 0 is none
        kOpMove = 4,       // x, y
        kOpLine = 5,       // x, y
        kOpCurve = 6,      // cx, cy, x, y: quadratic curve
        kOpColour = 7,     // r, g, b: defines the next colour number
        kOpEnd = 8,
    };
    static constexpr int kHeaderSize = 12;
    static constexpr int kRecordSize = 18;

    // Takes ownership of an image allocated with new[]. A null image, one without the magic or
    // one too short for its glyph table gives an empty font.
    explicit TMvecFont(unsigned char* image, unsigned long size);
    ~TMvecFont();
    TMvecFont(TMvecFont const&) = delete;
    TMvecFont& operator=(TMvecFont const&) = delete;

    int GetGlyphCount() const { return mGlyphCount; }
    // The glyph index of a code point, -1 when the font has none.
    int GetGlyphIndex(unsigned long code) const;
    bool HasGlyph(unsigned long code) const { return GetGlyphIndex(code) >= 0; }
    // The glyph's program; null for an index outside the table.
    unsigned char const* GetGlyphData(int index) const;
    // Font units; 0 outside the table.
    float GetGlyphMinX(int index) const;
    float GetGlyphMaxX(int index) const;
    float GetGlyphMinY(int index) const;
    float GetGlyphMaxY(int index) const;
    float GetGlyphAdvance(int index) const;
    // The vertical squeeze that keeps a tall glyph inside the line box; 1 outside the table.
    float GetGlyphScaleY(int index) const;

    float GetAscent() const { return mAscent; }
    float GetDescent() const { return mDescent; }
    // The share of a line's height that ascent plus descent fill.
    float GetLinePercent() const { return 1.0f - gLSTop - gLSBot; }
    // The free space above (top) or below the glyphs, in font units.
    float GetLeading(bool top) const;
    bool GetForceBold() const { return mForceBold; }
    float GetBoldScale() const { return mBoldScale; }

private:
    int16_t RecordValue(int index, int offset) const;
    int SearchGlyphIndex(unsigned long code) const;
    bool ValidIndex(int index) const { return index >= 0 && index < mGlyphCount; }
    void ComputeMetrics();

    // Code points below this find their glyph in mAsciiIndex, without a search.
    static constexpr unsigned kDirectCodes = 128;

    unsigned char* mImage = nullptr;
    unsigned long mImageSize = 0;
    int32_t mGlyphCount = 0;
    uint32_t* mCodes = nullptr;
    // Each glyph's program, checked once when the font is made (kEmptyProgram when damaged).
    unsigned char const** mPrograms = nullptr;
    int32_t mAsciiIndex[kDirectCodes];
    float* mScaleY = nullptr;
    float mAscent = 0.0f;
    float mDescent = 0.0f;
    bool mForceBold = false;
    float mBoldScale = 1.0f;
};
