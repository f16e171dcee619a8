// Builds small "MVC4" font images in memory for the text tests: glyphs are rectangles (or any
// program a test writes), so their pixels and metrics are easy to predict.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "files/file.h"
#include "text/mvecfont.h"

struct TTestGlyph {
    uint32_t code;
    int16_t minX, maxX, minY, maxY, advance;  // font units
    std::vector<unsigned char> program;
};

inline void PutS16(std::vector<unsigned char>& out, int v) {
    auto u = uint16_t(int16_t(v));
    out.push_back(u & 0xff);
    out.push_back(u >> 8);
}

inline void PutU32(std::vector<unsigned char>& out, uint32_t v) {
    PutS16(out, int(v & 0xffff));
    PutS16(out, int(v >> 16));
}

// A filled rectangle in colour 1, coordinates in font units.
inline std::vector<unsigned char> BoxProgram(int x0, int y0, int x1, int y1) {
    std::vector<unsigned char> p = {TMvecFont::kOpFill0, 1};
    auto point = [&](unsigned char op, int x, int y) {
        p.push_back(op);
        PutS16(p, x * 128);
        PutS16(p, y * 128);
    };
    point(TMvecFont::kOpMove, x0, y0);
    point(TMvecFont::kOpLine, x1, y0);
    point(TMvecFont::kOpLine, x1, y1);
    point(TMvecFont::kOpLine, x0, y1);
    point(TMvecFont::kOpLine, x0, y0);
    p.push_back(TMvecFont::kOpEnd);
    return p;
}

inline TTestGlyph BoxGlyph(uint32_t code, int x0, int y0, int x1, int y1, int advance) {
    return TTestGlyph{code,         int16_t(x0 * 128), int16_t(x1 * 128), int16_t(y0 * 128),
                      int16_t(y1 * 128), int16_t(advance * 128), BoxProgram(x0, y0, x1, y1)};
}

// Glyphs must come sorted by code point.
inline std::vector<unsigned char> BuildFontImage(std::vector<TTestGlyph> const& glyphs) {
    std::vector<unsigned char> out = {'M', 'V', 'C', '4'};
    PutS16(out, int(glyphs.size()));
    out.resize(TMvecFont::kHeaderSize, 0);
    uint32_t offset = uint32_t(TMvecFont::kHeaderSize + TMvecFont::kRecordSize * glyphs.size());
    for (TTestGlyph const& g : glyphs) {
        PutU32(out, g.code);
        for (int v : {g.minX, g.maxX, g.minY, g.maxY, g.advance}) PutS16(out, v);
        PutU32(out, offset);
        offset += uint32_t(g.program.size());
    }
    for (TTestGlyph const& g : glyphs) out.insert(out.end(), g.program.begin(), g.program.end());
    return out;
}

// A font over a heap copy of an image, as the font cache makes them.
inline TMvecFont* NewFont(std::vector<unsigned char> const& image) {
    auto* bytes = new unsigned char[image.size() ? image.size() : 1];
    std::copy(image.begin(), image.end(), bytes);
    return new TMvecFont(bytes, image.size());
}

// Registers an image as a memory file under a resource name; the bytes live for the run.
inline void RegisterFontFile(char const* name, std::vector<unsigned char> const& image) {
    static std::deque<std::vector<unsigned char>> keep;
    keep.push_back(image);
    TFile::AddMemoryFile(name, keep.back().data(), unsigned(keep.back().size()));
}

// The layout tests' font: every glyph a box 25 font units wide with advance 25; 'W' reaches 80
// above the baseline (the ascent) and 'g' 20 below it (the descent), so ascent plus descent is
// 100 and at size 20 a font unit is 0.64 quarter pixels: each character is 4 pixels wide.
inline std::vector<TTestGlyph> LayoutGlyphs(bool withX = true) {
    std::vector<TTestGlyph> glyphs;
    auto add = [&](uint32_t c) {
        if (c == 'W')
            glyphs.push_back(BoxGlyph(c, 0, -80, 25, 0, 25));
        else if (c == 'g')
            glyphs.push_back(BoxGlyph(c, 0, -50, 25, 20, 25));
        else if (c == ' ')
            glyphs.push_back(TTestGlyph{c, 0, 0, 0, 0, 25 * 128, {TMvecFont::kOpEnd}});
        else
            glyphs.push_back(BoxGlyph(c, 0, -50, 25, 0, 25));
    };
    add(' ');
    add('-');
    for (uint32_t c = '0'; c <= '9'; ++c) add(c);
    for (uint32_t c = 'A'; c <= 'Z'; ++c) add(c);
    add('_');
    for (uint32_t c = 'a'; c <= 'z'; ++c)
        if (withX || c != 'x') add(c);
    add(0xAD);
    return glyphs;
}
