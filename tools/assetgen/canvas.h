// The generator's canvas: an RGBA picture with the few drawing operations the rooms, props,
// figures and widgets are made of, and the writers of its output files. Everything is
// deterministic: no clock, no outside random seed.
#pragma once

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace assetgen {

namespace fs = std::filesystem;

// The PNG functions below read and write rows of this struct as raw bytes, so it must stay four
// bytes in the order red, green, blue, alpha. The colour is not multiplied by its alpha.
struct Rgba {
    uint8_t r, g, b, a;
};

inline constexpr Rgba kClear{0, 0, 0, 0};

// t runs from 0, which gives a, to 1, which gives b, and is not clamped: 100 and 200 at 0.25 give
// 125. Alpha is mixed like the colours.
inline Rgba Mix(Rgba a, Rgba b, float t) {
    auto lerp = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

// Darkens for f below 1 and lightens above it, stopping at 255: 200 times 1.5 gives 255, not a
// wrapped 300. Alpha is kept.
inline Rgba Shade(Rgba c, float f) {
    auto s = [f](uint8_t v) { return uint8_t(std::clamp(std::lround(v * f), 0L, 255L)); };
    return {s(c.r), s(c.g), s(c.b), c.a};
}

class Canvas {
public:
    Canvas(int w, int h, Rgba fill = kClear) : mW(w), mH(h), mPixels(size_t(w) * h, fill) {}
    int W() const { return mW; }
    int H() const { return mH; }

    // Source-over blending of one pixel; outside the canvas nothing happens.
    void Plot(int x, int y, Rgba c) {
        if (x < 0 || y < 0 || x >= mW || y >= mH || c.a == 0) return;
        Rgba& d = mPixels[size_t(y) * mW + x];
        // An opaque colour, or a fully clear pixel underneath, needs no mixing and is copied
        // exactly.
        if (c.a == 255 || d.a == 0) {
            d = c;
            return;
        }
        // oa is the alpha of the result, and dividing by it brings the colour back to its
        // unmultiplied form. 200 with alpha 128 over an opaque 100 gives 150, and the pixel stays
        // opaque.
        float sa = c.a / 255.f, da = d.a / 255.f, oa = sa + da * (1 - sa);
        auto ch = [&](uint8_t s, uint8_t t) { return uint8_t(std::lround((s * sa + t * da * (1 - sa)) / oa)); };
        d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), uint8_t(std::lround(oa * 255))};
    }
    // x1 and y1 are exclusive, so the size is x1 - x0 by y1 - y0 and an empty or reversed range
    // draws nothing. Plot does the clipping.
    void Rect(int x0, int y0, int x1, int y1, Rgba c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Plot(x, y, c);
    }
    // t is the thickness, laid inwards from the edges. The strips overlap in the corners, where a
    // translucent colour is blended twice.
    void Frame(int x0, int y0, int x1, int y1, int t, Rgba c) {
        Rect(x0, y0, x1, y0 + t, c);
        Rect(x0, y1 - t, x1, y1, c);
        Rect(x0, y0, x0 + t, y1, c);
        Rect(x1 - t, y0, x1, y1, c);
    }
    void VGradient(int x0, int y0, int x1, int y1, Rgba top, Rgba bottom) {
        for (int y = y0; y < y1; ++y) {
            // Dividing by the number of rows less one makes the last row exactly the bottom
            // colour; the max avoids dividing by zero when there is a single row.
            Rgba c = Mix(top, bottom, float(y - y0) / std::max(1, y1 - y0 - 1));
            for (int x = x0; x < x1; ++x) Plot(x, y, c);
        }
    }
    void Ellipse(float cx, float cy, float rx, float ry, Rgba c) {
        for (int y = int(cy - ry); y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx); x <= int(cx + rx) + 1; ++x) {
                // A pixel is filled when its centre lies inside the ellipse, so both radii must be
                // above zero.
                float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                if (dx * dx + dy * dy <= 1.f) Plot(x, y, c);
            }
    }
    void Circle(float cx, float cy, float r, Rgba c) { Ellipse(cx, cy, r, r, c); }
    // Even-odd scanline fill of a polygon given as x, y pairs.
    void Polygon(std::vector<float> const& pts, Rgba c) {
        size_t n = pts.size() / 2;
        // With no points these limits stay crossed and the row loop does not run.
        float minY = 1e9f, maxY = -1e9f;
        for (size_t i = 0; i < n; ++i) minY = std::min(minY, pts[2 * i + 1]), maxY = std::max(maxY, pts[2 * i + 1]);
        for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); ++y) {
            float sy = y + 0.5f;
            std::vector<float> xs;
            for (size_t i = 0; i < n; ++i) {
                float x0 = pts[2 * i], y0 = pts[2 * i + 1], x1 = pts[2 * ((i + 1) % n)], y1 = pts[2 * ((i + 1) % n) + 1];
                // Comparing with <= on both ends counts a vertex lying exactly on the sample line
                // for one of its two edges, and skips horizontal edges, which would divide by
                // zero.
                if ((y0 <= sy) != (y1 <= sy)) xs.push_back(x0 + (sy - y0) * (x1 - x0) / (y1 - y0));
            }
            std::sort(xs.begin(), xs.end());
            // Sorted crossings are taken in pairs, from entering the shape to leaving it:
            // crossings at 10.2 and 14.7 fill the pixels 10 to 14.
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int x = int(std::lround(xs[i])); x < int(std::lround(xs[i + 1])); ++x) Plot(x, y, c);
        }
    }
    // Goes through Plot, so the source is blended and clipped, and its clear pixels leave the
    // canvas as it was. Mirroring reads each row from its right end.
    void Blit(Canvas const& src, int dx, int dy, bool mirror = false) {
        for (int y = 0; y < src.mH; ++y)
            for (int x = 0; x < src.mW; ++x) Plot(dx + x, dy + y, src.At(mirror ? src.mW - 1 - x : x, y));
    }
    // Has no bounds check, unlike Plot; callers such as Cut and Inked must keep x and y inside.
    Rgba At(int x, int y) const { return mPixels[size_t(y) * mW + x]; }
    // Every pixel replaced by what recolour makes of it.
    template <class F>
    void Recolour(F recolour) {
        for (Rgba& p : mPixels) p = recolour(p);
    }

    // Reads an 8-bit RGBA picture; false (and the canvas unchanged) for anything else.
    bool LoadPng(fs::path const& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // Declared before setjmp, so that jumping back on an error does not pass over the vector's
        // construction or lose its memory.
        std::vector<Rgba> pixels;
        bool ok = false;
        // libpng reports an error by jumping back here with a non-zero value. The block is then
        // skipped, ok stays false, and the clean-up below still runs.
        if (!setjmp(png_jmpbuf(png))) {
            png_init_io(png, f);
            png_read_info(png, info);
            int w = int(png_get_image_width(png, info)), h = int(png_get_image_height(png, info));
            if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGBA && png_get_bit_depth(png, info) == 8) {
                pixels.resize(size_t(w) * h);
                for (int y = 0; y < h; ++y) png_read_row(png, reinterpret_cast<png_bytep>(&pixels[size_t(y) * w]), nullptr);
                // The canvas is changed only once the last row has been read, so a file that
                // breaks off half way leaves the old picture in place.
                mW = w, mH = h, mPixels = std::move(pixels);
                ok = true;
            }
        }
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return ok;
    }
    // A part of the canvas as a canvas of its own.
    Canvas Cut(int x0, int y0, int w, int h) const {
        // The part must lie wholly inside this canvas. Pixels are copied directly and not blended,
        // so their alpha is kept as it is.
        Canvas c(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) c.mPixels[size_t(y) * w + x] = At(x0 + x, y0 + y);
        return c;
    }

    bool SavePng(fs::path const& path) const {
        fs::create_directories(path.parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(f);
            return false;
        }
        png_init_io(png, f);
        png_set_IHDR(png, info, mW, mH, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        for (int y = 0; y < mH; ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(&mPixels[size_t(y) * mW]));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        // Buffered data may be written only on closing, so a full disk can show up here first.
        return std::fclose(f) == 0;
    }

private:
    int mW, mH;
    std::vector<Rgba> mPixels;
};

// Set when Save or WriteText cannot write. Drawing goes on after that, so one run can report
// several bad paths. Being inline, it is one variable shared by the sources that include this
// header.
inline bool gFailed = false;

inline void Save(Canvas const& c, fs::path const& path) {
    if (!c.SavePng(path)) {
        std::fprintf(stderr, "qmassetgen: cannot write %s\n", path.c_str());
        gFailed = true;
    }
}

inline void WriteText(fs::path const& path, std::string const& text) {
    fs::create_directories(path.parent_path());
    // Binary mode keeps line ends as they are in the text, so the output is the same on each
    // platform.
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "qmassetgen: cannot write %s\n", path.c_str());
        gFailed = true;
    }
}

// A small integer hash: the same speckle, grain and scatter on every run.
inline uint32_t Hash(uint32_t x, uint32_t y) {
    // The arithmetic is unsigned, where wrapping on overflow is well defined, so the result does
    // not depend on the platform.
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// A thick straight line: discs along it.
inline void Line(Canvas& c, float x0, float y0, float x1, float y1, float width, Rgba colour) {
    float len = std::hypot(x1 - x0, y1 - y0);
    // At least one step, so two equal end points draw a dot and t is not a division by zero. The
    // discs overlap, so a translucent colour would build up along the line.
    int n = std::max(1, int(len));
    for (int i = 0; i <= n; ++i) {
        float t = float(i) / float(n);
        c.Circle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, colour);
    }
}

// A copy of the picture with an ink edge round its opaque shape: the look of every prop.
inline Canvas Inked(Canvas const& picture, Rgba ink, int width = 2) {
    Canvas out(picture.W(), picture.H());
    for (int y = 0; y < picture.H(); ++y)
        for (int x = 0; x < picture.W(); ++x) {
            // Alpha 128 and up counts as part of the shape. Ink goes to the other pixels, within a
            // square of width pixels round the shape.
            if (picture.At(x, y).a >= 128) continue;
            bool near = false;
            for (int v = y - width; v <= y + width && !near; ++v)
                for (int u = x - width; u <= x + width && !near; ++u)
                    near = u >= 0 && v >= 0 && u < picture.W() && v < picture.H() && picture.At(u, v).a >= 128;
            if (near) out.Plot(x, y, ink);
        }
    // The picture goes over the ink, so its half-clear edge pixels blend with the ink instead of
    // the background.
    out.Blit(picture, 0, 0);
    return out;
}

// A filled rectangle with an ink frame.
inline void Box(Canvas& c, int x0, int y0, int x1, int y1, Rgba fill, Rgba ink, int edge = 2) {
    // The frame is what the smaller fill leaves uncovered, so a translucent fill lets the ink
    // shine through the whole box.
    c.Rect(x0, y0, x1, y1, ink);
    c.Rect(x0 + edge, y0 + edge, x1 - edge, y1 - edge, fill);
}

// A filled ellipse with an ink ring.
inline void Blob(Canvas& c, float cx, float cy, float rx, float ry, Rgba fill, Rgba ink, float edge = 2) {
    // The ring lies outside the given radii: the finished shape reaches rx + edge and ry + edge.
    c.Ellipse(cx, cy, rx + edge, ry + edge, ink);
    c.Ellipse(cx, cy, rx, ry, fill);
}

}  // namespace assetgen
