// TMvecFont: glyph look-up, metrics and line spacing over an "MVC4" image.
#include "text/mvecfont.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "foundation/debug.h"

// Checks a font image once, in the constructor, and from then on answers queries by glyph index.
// The constructor copies out the code points for the binary search, turns program offsets into
// pointers and fills the ASCII table before ComputeMetrics, which looks up 'W' through it. The box
// and advance getters read the records in place, so the image has to live as long as the font.
// GetLeading uses the current gLSTop and gLSBot, but mScaleY is fixed at construction, so both
// shares must be set before a font is made.
float gLSTop = 0.15f;
float gLSBot = 0.05f;

namespace {

// Returned for a glyph whose program runs past the end of the image: it draws nothing.
unsigned char const kEmptyProgram[] = {TMvecFont::kOpEnd};

// Built byte by byte, lowest first, because records of 18 bytes leave these fields unaligned:
// record 1 starts at byte 30.
uint32_t ReadU32(unsigned char const* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Operand bytes of each opcode; -1 for the opcodes that end a program.
int OperandBytes(unsigned char op) {
    switch (op) {
    case TMvecFont::kOpLayer: return 0;
    case TMvecFont::kOpFill0:
    case TMvecFont::kOpFill1: return 1;
    case TMvecFont::kOpMove:
    case TMvecFont::kOpLine: return 4;
    case TMvecFont::kOpCurve: return 8;
    case TMvecFont::kOpColour: return 3;
    default: return -1;  // the end opcode, and unknown opcodes, which end the program too
    }
}

// True when the program starting at offset ends inside the image.
bool ProgramFits(unsigned char const* image, unsigned long size, unsigned long offset) {
    // Only the opcode byte is read, so operands may run past the end unread: a curve opcode in the
    // last byte moves offset 9 on, the loop ends and the program counts as damaged. So does an
    // offset at or beyond size.
    while (offset < size) {
        int operands = OperandBytes(image[offset]);
        if (operands < 0) return true;
        offset += 1 + operands;
    }
    return false;
}

}  // namespace

TMvecFont::TMvecFont(unsigned char* image, unsigned long size) : mImage(image), mImageSize(size) {
    // Done before the first return, so that an empty font also answers -1 for ASCII codes.
    std::fill(std::begin(mAsciiIndex), std::end(mAsciiIndex), -1);
    if (!image || size < kHeaderSize || std::memcmp(image, "MVC4", 4) != 0) return;
    int count = image[4] | image[5] << 8;
    // Two glyphs need 12 + 36 = 48 bytes. Returning here leaves mGlyphCount at 0, which keeps
    // every lookup away from the null arrays.
    if (size < kHeaderSize + (unsigned long)kRecordSize * count) {
        WriteDbg("TMvecFont: font image too short for its %d glyphs", count);
        return;
    }
    mGlyphCount = count;
    mCodes = new uint32_t[count];
    mScaleY = new float[count];
    mPrograms = new unsigned char const*[count];
    int damaged = 0;
    for (int i = 0; i < count; ++i) {
        unsigned char* record = image + kHeaderSize + kRecordSize * i;
        mCodes[i] = ReadU32(record);
        uint32_t const offset = ReadU32(record + 14);
        bool const fits = ProgramFits(image, size, offset);
        mPrograms[i] = fits ? image + offset : kEmptyProgram;
        if (!fits) ++damaged;
    }
    for (unsigned code = 0; code < kDirectCodes; ++code) mAsciiIndex[code] = SearchGlyphIndex(code);
    if (damaged)
        WriteDbg("TMvecFont: %d glyph programs run past the end of the font; they draw nothing",
                 damaged);
    ComputeMetrics();
}

TMvecFont::~TMvecFont() {
    delete[] mImage;
    delete[] mCodes;
    delete[] mScaleY;
    delete[] mPrograms;
}

// The cast restores the sign: bytes 80 FF give -128, which the getters turn into -1.0. The index
// is not checked here; callers use ValidIndex first.
int16_t TMvecFont::RecordValue(int index, int offset) const {
    unsigned char const* p = mImage + kHeaderSize + kRecordSize * index + offset;
    return int16_t(p[0] | p[1] << 8);
}

void TMvecFont::ComputeMetrics() {
    // Without a 'W' the tallest glyph gives the ascent, so the line box still holds the text.
    int w = GetGlyphIndex('W');
    mAscent = 0.0f;
    if (w >= 0)
        mAscent = -GetGlyphMinY(w);
    else
        for (int i = 0; i < mGlyphCount; ++i) mAscent = std::max(mAscent, -GetGlyphMinY(i));
    mDescent = 0.0f;
    // Relies on the sort order to stop at the first code beyond ASCII, so that deep glyphs there,
    // like the underscore, do not enlarge the descent.
    for (int i = 0; i < mGlyphCount && mCodes[i] < 128; ++i)
        if (mCodes[i] != '_') mDescent = std::max(mDescent, GetGlyphMaxY(i));
    float const top = GetLeading(true), bottom = GetLeading(false);
    for (int i = 0; i < mGlyphCount; ++i) {
        // With ascent 8, descent 2 and shares 0.15 and 0.05 the box reaches 9.875 above the
        // baseline; a glyph rising 19.75 gets 0.5.
        float below = bottom + mDescent > 0.0f ? GetGlyphMaxY(i) / (bottom + mDescent) : 0.0f;
        float above = top + mAscent > 0.0f ? -GetGlyphMinY(i) / (top + mAscent) : 0.0f;
        float most = std::max(below, above);
        mScaleY[i] = most > 1.0f ? 1.0f / most : 1.0f;
    }
}

int TMvecFont::GetGlyphIndex(unsigned long code) const {
    return code < kDirectCodes ? mAsciiIndex[code] : SearchGlyphIndex(code);
}

// The table is sorted by code point; duplicate codes find one of their records.
int TMvecFont::SearchGlyphIndex(unsigned long code) const {
    int low = 0, high = mGlyphCount - 1;
    while (low <= high) {
        int probe = (low + high) / 2;
        if (mCodes[probe] == code) return probe;
        if (mCodes[probe] < code)
            low = probe + 1;
        else
            high = probe - 1;
    }
    return -1;
}

unsigned char const* TMvecFont::GetGlyphData(int index) const {
    return ValidIndex(index) ? mPrograms[index] : nullptr;
}

float TMvecFont::GetGlyphMinX(int index) const {
    return ValidIndex(index) ? RecordValue(index, 4) / 128.0f : 0.0f;
}

float TMvecFont::GetGlyphMaxX(int index) const {
    return ValidIndex(index) ? RecordValue(index, 6) / 128.0f : 0.0f;
}

float TMvecFont::GetGlyphMinY(int index) const {
    return ValidIndex(index) ? RecordValue(index, 8) / 128.0f : 0.0f;
}

float TMvecFont::GetGlyphMaxY(int index) const {
    return ValidIndex(index) ? RecordValue(index, 10) / 128.0f : 0.0f;
}

float TMvecFont::GetGlyphAdvance(int index) const {
    return ValidIndex(index) ? RecordValue(index, 12) / 128.0f : 0.0f;
}

float TMvecFont::GetGlyphScaleY(int index) const {
    return ValidIndex(index) ? mScaleY[index] : 1.0f;
}

float TMvecFont::GetLeading(bool top) const {
    float const s = gLSTop + gLSBot;
    // The whole line is (ascent + descent) / (1 - s) high and l is its free part: 10 units at s =
    // 0.2 give 2.5. The shares must sum to more than 0 and less than 1, as both s and 1 - s are
    // divisors.
    float const l = (mAscent + mDescent) * s / (1.0f - s);
    return (top ? gLSTop : gLSBot) * l / s;
}
