// qmfontconv: converts a TrueType or OpenType font into the engine's "MVC4" vector font format
// (".mvec"), or into a C++ source holding such an image as a byte array (the built-in font).
//
//   qmfontconv [--em UNITS] [--ranges LIST] [--cpp SYMBOL] [--quiet] input.ttf output
//
// --em      font units per em in the output (default 160); MVC4 values are 16-bit with 7
//           fraction bits, so every coordinate must stay within +-256 font units
// --ranges  comma-separated code points or ranges in hex, e.g. 20-7E,A1-FF,2C6 (default: every
//           character the font maps)
// --cpp     writes a C++ source defining SYMBOL and SYMBOL "Size" instead of the binary file
// --quiet   does not list the glyphs left out
//
// Glyphs are filled in the text colour (fill style 0, colour 1) with the even-odd rule the
// rasteriser uses. Cubic curves are split into quadratic ones. The soft hyphen always gets the
// hyphen's glyph, so that a line broken there shows a hyphen.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TRange {
    unsigned long first, last;
};

struct TGlyph {
    uint32_t code;
    int16_t minX, maxX, minY, maxY, advance;
    std::vector<unsigned char> program;
};

// Collects one glyph's program while FreeType walks its outline.
struct TOutlineWriter {
    double scale;  // fixed-point MVC4 units per font design unit
    std::vector<unsigned char> program;
    bool overflow = false;
    bool open = false;
    FT_Vector start{}, pen{};

    void PutCoordinate(double value) {
        long v = std::lround(value * scale);
        if (v < -32768 || v > 32767) overflow = true;
        auto u = uint16_t(int16_t(v));
        program.push_back(u & 0xff);
        program.push_back(u >> 8);
    }
    void PutPoint(double x, double y) {
        PutCoordinate(x);
        PutCoordinate(-y);  // MVC4's y grows downwards
    }
    void Close() {
        if (open && (pen.x != start.x || pen.y != start.y)) {
            program.push_back(5);
            PutPoint(start.x, start.y);
        }
        open = false;
    }
};

TOutlineWriter* Writer(void* user) { return static_cast<TOutlineWriter*>(user); }

int MoveTo(FT_Vector const* to, void* user) {
    TOutlineWriter* w = Writer(user);
    w->Close();
    w->program.push_back(4);
    w->PutPoint(to->x, to->y);
    w->start = w->pen = *to;
    w->open = true;
    return 0;
}

int LineTo(FT_Vector const* to, void* user) {
    TOutlineWriter* w = Writer(user);
    w->program.push_back(5);
    w->PutPoint(to->x, to->y);
    w->pen = *to;
    return 0;
}

int ConicTo(FT_Vector const* control, FT_Vector const* to, void* user) {
    TOutlineWriter* w = Writer(user);
    w->program.push_back(6);
    w->PutPoint(control->x, control->y);
    w->PutPoint(to->x, to->y);
    w->pen = *to;
    return 0;
}

// A cubic becomes four quadratics, each with the control point that matches the cubic's
// tangents at the middle of its piece.
int CubicTo(FT_Vector const* c1, FT_Vector const* c2, FT_Vector const* to, void* user) {
    TOutlineWriter* w = Writer(user);
    auto at = [&](double t, double a, double b, double c, double d) {
        double u = 1 - t;
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    };
    double const x0 = w->pen.x, y0 = w->pen.y;
    int const pieces = 4;
    for (int i = 0; i < pieces; ++i) {
        double t0 = double(i) / pieces, t1 = double(i + 1) / pieces, tm = (t0 + t1) / 2;
        double ax = at(t0, x0, c1->x, c2->x, to->x), ay = at(t0, y0, c1->y, c2->y, to->y);
        double bx = at(t1, x0, c1->x, c2->x, to->x), by = at(t1, y0, c1->y, c2->y, to->y);
        double mx = at(tm, x0, c1->x, c2->x, to->x), my = at(tm, y0, c1->y, c2->y, to->y);
        // The quadratic through a, b with the same point at its middle as the cubic.
        double cx = 2 * mx - (ax + bx) / 2, cy = 2 * my - (ay + by) / 2;
        w->program.push_back(6);
        w->PutPoint(cx, cy);
        w->PutPoint(bx, by);
    }
    w->pen = *to;
    return 0;
}

bool ParseRanges(char const* text, std::vector<TRange>* ranges) {
    std::string s(text);
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t comma = s.find(',', pos);
        std::string item = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        char* end = nullptr;
        TRange r{};
        r.first = r.last = std::strtoul(item.c_str(), &end, 16);
        if (end == item.c_str()) return false;
        if (*end == '-') r.last = std::strtoul(end + 1, &end, 16);
        if (*end != '\0' || r.last < r.first) return false;
        ranges->push_back(r);
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return !ranges->empty();
}

std::vector<unsigned long> CodePoints(FT_Face face, std::vector<TRange> const& ranges) {
    std::vector<unsigned long> codes;
    if (ranges.empty()) {
        FT_UInt index = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0;
             c = FT_Get_Next_Char(face, c, &index))
            codes.push_back(c);
    } else {
        for (TRange const& r : ranges)
            for (unsigned long c = r.first; c <= r.last; ++c)
                if (FT_Get_Char_Index(face, c)) codes.push_back(c);
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

bool Fits(double v) { return v >= -32768 && v <= 32767; }

bool ConvertGlyph(FT_Face face, unsigned long code, double scale, TGlyph* glyph) {
    unsigned long source = code == 0xAD && FT_Get_Char_Index(face, '-') ? '-' : code;
    FT_UInt index = FT_Get_Char_Index(face, source);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
        return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;

    TOutlineWriter writer;
    writer.scale = scale;
    writer.program = {2, 1};
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    if (slot->outline.n_points > 0 && FT_Outline_Decompose(&slot->outline, &funcs, &writer))
        return false;
    writer.Close();
    writer.program.push_back(8);

    FT_BBox box{};
    if (slot->outline.n_points > 0) FT_Outline_Get_BBox(&slot->outline, &box);
    double values[5] = {box.xMin * scale, box.xMax * scale, -box.yMax * scale, -box.yMin * scale,
                        slot->metrics.horiAdvance * scale};
    for (double v : values)
        if (!Fits(v)) writer.overflow = true;
    if (writer.overflow) return false;
    glyph->code = uint32_t(code);
    glyph->minX = int16_t(std::floor(values[0]));
    glyph->maxX = int16_t(std::ceil(values[1]));
    glyph->minY = int16_t(std::floor(values[2]));
    glyph->maxY = int16_t(std::ceil(values[3]));
    glyph->advance = int16_t(std::lround(values[4]));
    glyph->program = std::move(writer.program);
    return true;
}

void Put16(std::vector<unsigned char>& out, unsigned v) {
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}

void Put32(std::vector<unsigned char>& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

std::vector<unsigned char> BuildImage(std::vector<TGlyph> const& glyphs) {
    std::vector<unsigned char> out = {'M', 'V', 'C', '4'};
    Put16(out, unsigned(glyphs.size()));
    out.resize(12, 0);
    uint32_t offset = uint32_t(12 + 18 * glyphs.size());
    for (TGlyph const& g : glyphs) {
        Put32(out, g.code);
        for (int16_t v : {g.minX, g.maxX, g.minY, g.maxY, g.advance}) Put16(out, uint16_t(v));
        Put32(out, offset);
        offset += uint32_t(g.program.size());
    }
    for (TGlyph const& g : glyphs) out.insert(out.end(), g.program.begin(), g.program.end());
    return out;
}

bool WriteBinary(char const* path, std::vector<unsigned char> const& image) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    return std::fclose(f) == 0 && ok;
}

bool WriteSource(char const* path, char const* symbol, std::vector<unsigned char> const& image) {
    FILE* f = std::fopen(path, "w");
    if (!f) return false;
    std::fprintf(f, "// Generated by qmfontconv: an MVC4 font image.\n");
    std::fprintf(f, "extern unsigned char const %s[];\nextern unsigned int const %sSize;\n", symbol,
                 symbol);
    std::fprintf(f, "unsigned char const %s[] = {", symbol);
    for (size_t i = 0; i < image.size(); ++i)
        std::fprintf(f, "%s%u,", i % 24 == 0 ? "\n" : "", image[i]);
    std::fprintf(f, "\n};\nunsigned int const %sSize = %zu;\n", symbol, image.size());
    return std::fclose(f) == 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: qmfontconv [--em UNITS] [--ranges LIST] [--cpp SYMBOL] [--quiet] input output\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double em = 160;
    std::vector<TRange> ranges;
    char const* symbol = nullptr;
    bool quiet = false;
    std::vector<char const*> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--em" && hasValue) {
            em = std::atof(argv[++i]);
            if (em <= 0) return Usage();
        } else if (arg == "--ranges" && hasValue) {
            if (!ParseRanges(argv[++i], &ranges)) {
                std::fprintf(stderr, "qmfontconv: bad range list %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--cpp" && hasValue) {
            symbol = argv[++i];
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage();
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.size() != 2) return Usage();

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, files[0], 0, &face)) {
        std::fprintf(stderr, "qmfontconv: cannot read the font %s\n", files[0]);
        return 1;
    }
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        std::fprintf(stderr, "qmfontconv: %s has no outlines\n", files[0]);
        return 1;
    }
    double const scale = em / face->units_per_EM * 128.0;
    std::vector<TGlyph> glyphs;
    for (unsigned long code : CodePoints(face, ranges)) {
        TGlyph glyph;
        if (ConvertGlyph(face, code, scale, &glyph))
            glyphs.push_back(std::move(glyph));
        else if (!quiet)
            std::fprintf(stderr, "qmfontconv: U+%04lX left out: no outline or too large\n", code);
        if (glyphs.size() == 0xffff) {
            std::fprintf(stderr, "qmfontconv: the format holds at most 65535 glyphs\n");
            break;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    std::vector<unsigned char> image = BuildImage(glyphs);
    bool written = symbol ? WriteSource(files[1], symbol, image) : WriteBinary(files[1], image);
    if (!written) {
        std::fprintf(stderr, "qmfontconv: cannot write %s\n", files[1]);
        return 1;
    }
    return 0;
}
