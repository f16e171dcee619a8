// TTextState: the style state of a text while it is laid out (font stack, bold, italic,
// underline, alignment stack, link and outline), and the parser of the text's HTML-like tags.
// Tags are recognised by the beginning of their name, attributes by a plain search inside the
// tag; attribute values must be quoted. Unknown tags are skipped.
#pragma once

#include <cstdint>

#include "foundation/str.h"
#include "foundation/vecmath.h"

class TTextState {
public:
    static constexpr int kDepth = 32;
    static constexpr int kMaxTagChars = 128;

    struct TFontEntry {
        str face;  // a font file name or "__DEFAULT"
        int32_t size = 16;
        TColor colour;
    };

    // Back to the text's own font, size and colour, with every style off.
    void Reset(str const& face, int32_t size, TColor const& colour);

    // Parses the tag at text. False, consuming nothing, when text is not '<' or the tag is not
    // closed. Otherwise true (for unknown tags too) with the bytes consumed; the other outputs
    // are set only by the tags that concern them, except tab, which is always set (0 = none).
    bool ParseTag(char const* text, int* consumed, bool* lineBreak, int* pad, bool* cursor,
                  bool* alignmentChanged, int* tab);
    // The value of the first occurrence of name in a kept tag text, between quotes.
    static bool GetAttribute(char const* tag, char const* name, char* value);

    // The font entry in force; beyond the stack's depth the deepest stored entry.
    TFontEntry const& CurrentFont() const { return mFonts[mFontDepth < kDepth ? mFontDepth : kDepth - 1]; }
    TFontEntry& BaseFont() { return mFonts[0]; }
    // The alignment in force: -1 the text's own flags, else 0 left, 1 centre, 2 right.
    int32_t CurrentAlignment() const {
        return mAlignments[mAlignmentDepth < kDepth ? mAlignmentDepth : kDepth - 1];
    }

    TFontEntry mFonts[kDepth];
    int32_t mFontDepth = 0;
    bool mBold = false, mItalic = false, mUnderline = false;
    int32_t mAlignments[kDepth] = {-1};
    int32_t mAlignmentDepth = 0;
    str mLinkId;
    TColor mLinkColour;
    float mOutlineSize = 0.0f;
    TColor mOutlineColour;

private:
    void ApplyTag(char const* tag, bool* lineBreak, int* pad, bool* cursor, bool* alignmentChanged,
                  int* tab);
    void PushAlignment(int32_t alignment, bool* alignmentChanged);
    void PopAlignment(bool* alignmentChanged);
    void PushFont(char const* tag);
};
