// "MVC4" vector fonts: the glyph table, every glyph's metrics and its outline program read to
// its end as the rasteriser reads it, and the font cache's load of a font resource.
#include <cstring>

#include "fuzzsupport.h"
#include "text/fontdata.h"
#include "text/mvecfont.h"

namespace {
// Touches each byte of the program up to its end opcode.
unsigned Walk(unsigned char const* program) {
    unsigned sum = 0;
    for (;;) {
        unsigned char op = *program++;
        int operands;
        switch (op) {
            case TMvecFont::kOpLayer: operands = 0; break;
            case TMvecFont::kOpFill0:
            case TMvecFont::kOpFill1: operands = 1; break;
            case TMvecFont::kOpMove:
            case TMvecFont::kOpLine: operands = 4; break;
            case TMvecFont::kOpCurve: operands = 8; break;
            case TMvecFont::kOpColour: operands = 3; break;
            default: return sum;
        }
        for (int i = 0; i < operands; ++i)
            sum += *program++;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    auto* image = new unsigned char[size ? size : 1];
    if (size)
        memcpy(image, data, size);
    TMvecFont font(image, size);
    volatile float sink = font.GetAscent() + font.GetDescent() + font.GetLeading(true) +
                          font.GetLeading(false) + font.GetBoldScale();
    for (int i = -1; i <= font.GetGlyphCount(); ++i) {
        sink = sink + font.GetGlyphMinX(i) + font.GetGlyphMaxX(i) + font.GetGlyphMinY(i) +
               font.GetGlyphMaxY(i) + font.GetGlyphAdvance(i) + font.GetGlyphScaleY(i);
        if (unsigned char const* program = font.GetGlyphData(i))
            sink = sink + static_cast<float>(Walk(program));
    }
    for (unsigned long code : {0ul, 32ul, 65ul, 0xe9ul, 0x20acul, 0x10fffful})
        font.GetGlyphIndex(code);
    TFuzzResource file("fuzz.mvec", data, size);
    TFontData cache;
    cache.GetMvec("fuzz.mvec");
    return 0;
}
