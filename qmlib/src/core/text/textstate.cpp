// TTextState: the tag copy rules, attribute look-up and the effect of each tag.
#include "text/textstate.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads HTML-like tags and turns them into changes of the style state. ParseTag copies a tag into
// a small buffer without its blanks and with its names in lower case, and ApplyTag matches the
// start of that copy against the known tags. Attributes are then searched for in the same copy.
// Fonts and alignments are stacks, so a closing tag returns to what was in force before; the other
// styles are plain values that tags overwrite.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Compares a prefix only, because the blanks are gone and attributes follow the tag name directly,
// as in fontsize="12".
bool Begins(char const* tag, char const* name) { return std::strncmp(tag, name, std::strlen(name)) == 0; }

unsigned ReadHex(char const* value) {
    if (*value == '#') ++value;
    // Stays 0 when sscanf finds no hex digits, which gives black.
    unsigned v = 0;
    std::sscanf(value, "%x", &v);
    return v;
}

// RRGGBB with alpha 1.
TColor ParseRgb(char const* value) {
    unsigned v = ReadHex(value);
    // The value FF8000 becomes red 1, green 128/255 and blue 0.
    return TColor(((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f, (v & 0xff) / 255.0f, 1.0f);
}

// A font colour: eight characters are RRGGBBAA, any other length RRGGBB.
TColor ParseFontColour(char const* value) {
    if (std::strlen(value) != 8) return ParseRgb(value);
    unsigned v = ReadHex(value);
    // Alpha is the lowest byte here: FF000080 is red with an alpha of 128/255.
    return TColor((v >> 24) / 255.0f, ((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f,
                  (v & 0xff) / 255.0f);
}

}  // namespace

void TTextState::Reset(str const& face, int32_t size, TColor const& colour) {
    mFontDepth = 0;
    mBold = mItalic = mUnderline = false;
    mAlignmentDepth = 0;
    // -1 leaves the alignment to the text's own flags until a tag pushes one.
    mAlignments[0] = -1;
    mLinkId = str();
    mLinkColour = TColor();
    mOutlineSize = 0.0f;
    mOutlineColour = TColor();
    // Resetting entry 0 is enough, since PushFont fills each higher entry before it comes into
    // force.
    mFonts[0].face = face;
    mFonts[0].size = size;
    mFonts[0].colour = colour;
}

// On false the value is left untouched. Otherwise the caller's buffer must hold kMaxTagChars
// characters; in fontsize="12"color="ff0000", asking for color finds the name, then the next pair
// of quotes, and copies ff0000.
bool TTextState::GetAttribute(char const* tag, char const* name, char* value) {
    char const* at = std::strstr(tag, name);
    if (!at) return false;
    char const* open = std::strchr(at, '"');
    if (!open) open = std::strchr(at, '\'');
    if (!open) return false;
    char const* close = std::strchr(open + 1, '"');
    if (!close) close = std::strchr(open + 1, '\'');
    if (!close) return false;
    // Caps the copy at 127 characters, which leaves room for the terminator.
    size_t n = std::min<size_t>(size_t(close - open - 1), kMaxTagChars - 1);
    std::memcpy(value, open + 1, n);
    value[n] = '\0';
    return true;
}

bool TTextState::ParseTag(char const* text, int* consumed, bool* lineBreak, int* pad, bool* cursor,
                          bool* alignmentChanged, int* tab) {
    *tab = 0;
    // Knowing that a closing bracket lies ahead keeps the copy loop below from running past the
    // end of the text.
    if (!text || text[0] != '<' || !std::strchr(text, '>')) return false;
    char tag[kMaxTagChars + 1];
    int kept = 0;
    bool quoted = false, keepCase = false;
    int i = 1;
    for (; text[i] != '>' && kept < kMaxTagChars; ++i) {
        char c = text[i];
        if (c == '"' || c == '\'') quoted = !quoted;
        // From the equals sign to the next blank the case is kept, since a face name or link id
        // may depend on it: <FONT Face="Big.mvec"> is kept as fontface="Big.mvec".
        if (c == '=') keepCase = true;
        if (IsBlank(c)) {
            keepCase = false;
            // Blanks inside quotes belong to the value and are copied.
            if (!quoted) continue;
        }
        // The cast matters because tolower is undefined for negative values, which bytes above 127
        // can be as plain char.
        tag[kept++] = keepCase ? c : char(std::tolower((unsigned char)c));
    }
    tag[kept] = '\0';
    *consumed = text[i] == '>' ? i + 1 : i;
    ApplyTag(tag, lineBreak, pad, cursor, alignmentChanged, tab);
    return true;
}

void TTextState::ApplyTag(char const* tag, bool* lineBreak, int* pad, bool* cursor,
                          bool* alignmentChanged, int* tab) {
    char value[kMaxTagChars];
    // Has to come before the test for b, which would match br as well.
    if (Begins(tag, "br")) {
        *lineBreak = true;
        if (GetAttribute(tag, "pad", value)) *pad = std::atoi(value);
    } else if (Begins(tag, "/p")) {
        *lineBreak = true;
    } else if (Begins(tag, "a")) {
        if (GetAttribute(tag, "id", value)) mLinkId = value;
        // A link without its own colour takes that of the font in force at the tag.
        mLinkColour = GetAttribute(tag, "color", value) ? ParseRgb(value) : CurrentFont().colour;
    } else if (Begins(tag, "/a")) {
        mLinkId = str();
        mLinkColour = CurrentFont().colour;
    } else if (Begins(tag, "b")) {
        mBold = true;
    } else if (Begins(tag, "/b")) {
        mBold = false;
    } else if (Begins(tag, "i")) {
        mItalic = true;
    } else if (Begins(tag, "/i")) {
        mItalic = false;
    } else if (Begins(tag, "u")) {
        mUnderline = true;
    } else if (Begins(tag, "/u")) {
        mUnderline = false;
    } else if (Begins(tag, "cursor")) {
        *cursor = true;
    } else if (Begins(tag, "center")) {
        PushAlignment(1, alignmentChanged);
    } else if (Begins(tag, "/center") || Begins(tag, "/left") || Begins(tag, "/right")) {
        // The three closing tags are interchangeable: each one pops the newest alignment,
        // whichever tag pushed it.
        PopAlignment(alignmentChanged);
    } else if (Begins(tag, "left")) {
        PushAlignment(0, alignmentChanged);
    } else if (Begins(tag, "right")) {
        PushAlignment(2, alignmentChanged);
    } else if (Begins(tag, "font")) {
        PushFont(tag);
    } else if (Begins(tag, "/font")) {
        // A surplus closing tag is ignored, so entry 0, the text's own font, is not popped.
        if (mFontDepth > 0) --mFontDepth;
    } else if (Begins(tag, "outline")) {
        if (GetAttribute(tag, "color", value)) mOutlineColour = ParseRgb(value);
        mOutlineSize = GetAttribute(tag, "size", value) ? float(std::atoi(value)) : 2.0f;
    } else if (Begins(tag, "/outline")) {
        mOutlineSize = 0.0f;
        mOutlineColour = TColor();
    } else if (Begins(tag, "tab")) {
        // Turns pixels into the quarter pixels of the layout pen: pos 25 gives 100.
        if (GetAttribute(tag, "pos", value)) *tab = std::atoi(value) * 4;
    }
}

void TTextState::PushAlignment(int32_t alignment, bool* alignmentChanged) {
    *alignmentChanged = true;
    // The depth goes on counting past kDepth though nothing is stored there, so that closing tags
    // still pair up: after 40 openings, 40 closings lead back to 0.
    ++mAlignmentDepth;
    if (mAlignmentDepth < kDepth) mAlignments[mAlignmentDepth] = alignment;
}

void TTextState::PopAlignment(bool* alignmentChanged) {
    *alignmentChanged = true;
    if (mAlignmentDepth > 0) --mAlignmentDepth;
}

void TTextState::PushFont(char const* tag) {
    ++mFontDepth;
    if (mFontDepth >= kDepth) return;
    TFontEntry& entry = mFonts[mFontDepth];
    // Starts from the enclosing font, so attributes the tag leaves out are inherited.
    entry = mFonts[mFontDepth - 1];
    char value[kMaxTagChars];
    if (GetAttribute(tag, "size", value)) entry.size = std::atoi(value);
    if (GetAttribute(tag, "color", value)) entry.colour = ParseFontColour(value);
    if (GetAttribute(tag, "face", value)) entry.face = value;
}
