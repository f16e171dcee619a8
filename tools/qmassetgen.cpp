// qmassetgen: draws the game's pictures and writes its animation and walk-mesh descriptions,
// all from code, so that the data set is the project's own and the same on every run (no
// clock, no random seed from outside). tools/make-assets drives it and hands the descriptions
// to qmanim and qmdcombo; the sounds come from
// qmsoundgen and qmscore.
//
//   qmassetgen images ASSETS SOURCES   pictures into ASSETS, ".xml"/".txt"/".svg" sources into SOURCES
//   qmassetgen menu ASSETS             puts the hero from her rendered sheet into the menu picture
#include <ogg/ogg.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assetgen/figures.h"
#include "assetgen/scenery.h"

namespace fs = std::filesystem;

namespace {

// --- pictures ---

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr Rgba kClear{0, 0, 0, 0};

Rgba Mix(Rgba a, Rgba b, float t) {
    auto lerp = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

Rgba Shade(Rgba c, float f) {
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
        if (c.a == 255 || d.a == 0) {
            d = c;
            return;
        }
        float sa = c.a / 255.f, da = d.a / 255.f, oa = sa + da * (1 - sa);
        auto ch = [&](uint8_t s, uint8_t t) { return uint8_t(std::lround((s * sa + t * da * (1 - sa)) / oa)); };
        d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), uint8_t(std::lround(oa * 255))};
    }
    void Rect(int x0, int y0, int x1, int y1, Rgba c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Plot(x, y, c);
    }
    void Frame(int x0, int y0, int x1, int y1, int t, Rgba c) {
        Rect(x0, y0, x1, y0 + t, c);
        Rect(x0, y1 - t, x1, y1, c);
        Rect(x0, y0, x0 + t, y1, c);
        Rect(x1 - t, y0, x1, y1, c);
    }
    void VGradient(int x0, int y0, int x1, int y1, Rgba top, Rgba bottom) {
        for (int y = y0; y < y1; ++y) {
            Rgba c = Mix(top, bottom, float(y - y0) / std::max(1, y1 - y0 - 1));
            for (int x = x0; x < x1; ++x) Plot(x, y, c);
        }
    }
    void Ellipse(float cx, float cy, float rx, float ry, Rgba c) {
        for (int y = int(cy - ry); y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx); x <= int(cx + rx) + 1; ++x) {
                float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                if (dx * dx + dy * dy <= 1.f) Plot(x, y, c);
            }
    }
    void Circle(float cx, float cy, float r, Rgba c) { Ellipse(cx, cy, r, r, c); }
    // Even-odd scanline fill of a polygon given as x, y pairs.
    void Polygon(std::vector<float> const& pts, Rgba c) {
        size_t n = pts.size() / 2;
        float minY = 1e9f, maxY = -1e9f;
        for (size_t i = 0; i < n; ++i) minY = std::min(minY, pts[2 * i + 1]), maxY = std::max(maxY, pts[2 * i + 1]);
        for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); ++y) {
            float sy = y + 0.5f;
            std::vector<float> xs;
            for (size_t i = 0; i < n; ++i) {
                float x0 = pts[2 * i], y0 = pts[2 * i + 1], x1 = pts[2 * ((i + 1) % n)], y1 = pts[2 * ((i + 1) % n) + 1];
                if ((y0 <= sy) != (y1 <= sy)) xs.push_back(x0 + (sy - y0) * (x1 - x0) / (y1 - y0));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int x = int(std::lround(xs[i])); x < int(std::lround(xs[i + 1])); ++x) Plot(x, y, c);
        }
    }
    void Blit(Canvas const& src, int dx, int dy, bool mirror = false) {
        for (int y = 0; y < src.mH; ++y)
            for (int x = 0; x < src.mW; ++x) Plot(dx + x, dy + y, src.At(mirror ? src.mW - 1 - x : x, y));
    }
    Rgba At(int x, int y) const { return mPixels[size_t(y) * mW + x]; }

    // Reads an 8-bit RGBA picture; false (and the canvas unchanged) for anything else.
    bool LoadPng(fs::path const& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        std::vector<Rgba> pixels;
        bool ok = false;
        if (!setjmp(png_jmpbuf(png))) {
            png_init_io(png, f);
            png_read_info(png, info);
            int w = int(png_get_image_width(png, info)), h = int(png_get_image_height(png, info));
            if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGBA && png_get_bit_depth(png, info) == 8) {
                pixels.resize(size_t(w) * h);
                for (int y = 0; y < h; ++y) png_read_row(png, reinterpret_cast<png_bytep>(&pixels[size_t(y) * w]), nullptr);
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
        return std::fclose(f) == 0;
    }

private:
    int mW, mH;
    std::vector<Rgba> mPixels;
};

bool gFailed = false;

void Save(Canvas const& c, fs::path const& path) {
    if (!c.SavePng(path)) {
        std::fprintf(stderr, "qmassetgen: cannot write %s\n", path.c_str());
        gFailed = true;
    }
}

void WriteText(fs::path const& path, std::string const& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "qmassetgen: cannot write %s\n", path.c_str());
        gFailed = true;
    }
}

constexpr Rgba kGold{235, 190, 40, 255};
constexpr Rgba kInk{30, 24, 20, 255};

// The characters' figures are vector drawings (tools/assetgen/figures.cpp): a sheet in SVG,
// which make-assets renders to the PNG beside the animation, and the animation description.
void WriteSources(fs::path const& sources, std::vector<art::SourceFile> const& files, std::string const& problems) {
    for (art::SourceFile const& file : files) WriteText(sources / file.path, file.text);
    if (!problems.empty()) {
        std::fprintf(stderr, "qmassetgen: %s", problems.c_str());
        gFailed = true;
    }
}

void WriteFigure(fs::path const& sources, std::string const& id) {
    std::string problems;
    std::vector<art::SourceFile> files = art::FigureSources("quest/actors", id, problems);
    WriteSources(sources, files, problems);
}

// The rooms' animated scenery, shared by all of them.
void DrawScenery(fs::path const& sources) {
    for (std::string const& name : art::SceneryNames()) {
        std::string problems;
        std::vector<art::SourceFile> files = art::ScenerySources("quest/shared/scenery", name, problems);
        WriteSources(sources, files, problems);
    }
}

void DrawHero(fs::path const& /*assets*/, fs::path const& sources) { WriteFigure(sources, "hero"); }

void DrawKeeper(fs::path const& /*assets*/, fs::path const& sources) { WriteFigure(sources, "keeper"); }

// The other characters of the story: Nell the cook, Tobin the boy at the pond, the raven.
void DrawCast(fs::path const& sources) {
    for (char const* id : {"nell", "tobin", "raven"}) WriteFigure(sources, id);
}

Canvas Key(int w, int h) {
    Canvas c(w, h);
    float s = w / 64.f;
    c.Circle(14 * s, h / 2.f, 11 * s, kGold);
    c.Rect(int(22 * s), int(h / 2.f - 3 * s), int(60 * s), int(h / 2.f + 3 * s), kGold);
    c.Rect(int(46 * s), int(h / 2.f), int(51 * s), int(h / 2.f + 10 * s), kGold);
    c.Rect(int(54 * s), int(h / 2.f), int(59 * s), int(h / 2.f + 8 * s), kGold);
    return c;
}

// A picture with a round hole punched through: drawn again without the pixels of the hole, so
// that it is transparent, not painted over.
Canvas PunchHole(Canvas const& c, float cx, float cy, float r) {
    Canvas out(c.W(), c.H());
    for (int y = 0; y < c.H(); ++y)
        for (int x = 0; x < c.W(); ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (dx * dx + dy * dy > r * r) out.Plot(x, y, c.At(x, y));
        }
    return out;
}

// A key with a hole in its bow.
Canvas KeyWithHole(int w, int h) {
    float s = w / 64.f;
    return PunchHole(Key(w, h), 14 * s, h / 2.f, 5 * s);
}

// --- rooms ---

void Window(Canvas& c, int x, int y, int w, int h) {
    c.Rect(x - 6, y - 6, x + w + 6, y + h + 6, Rgba{110, 80, 50, 255});
    c.VGradient(x, y, x + w, y + h, Rgba{150, 200, 255, 255}, Rgba{220, 240, 255, 255});
    c.Rect(x + w / 2 - 3, y, x + w / 2 + 3, y + h, Rgba{110, 80, 50, 255});
    c.Rect(x, y + h / 2 - 3, x + w, y + h / 2 + 3, Rgba{110, 80, 50, 255});
}

void DrawHall(fs::path const& assets) {
    // The wall down to y 330, then the floor; the HUD bar covers y 510 and below.
    Canvas c(1600, 600);
    c.VGradient(0, 0, 1600, 330, Rgba{190, 170, 140, 255}, Rgba{160, 140, 110, 255});
    for (int x = 0; x < 1600; x += 80) c.Rect(x, 0, x + 4, 330, Rgba{175, 155, 125, 255});
    c.Rect(0, 318, 1600, 334, Rgba{100, 70, 45, 255});
    c.VGradient(0, 334, 1600, 600, Rgba{120, 85, 55, 255}, Rgba{80, 55, 35, 255});
    for (int y = 360; y < 600; y += 36) c.Rect(0, y, 1600, y + 2, Rgba{70, 48, 30, 255});
    Window(c, 120, 70, 160, 170);
    Window(c, 520, 70, 160, 170);
    Window(c, 920, 70, 160, 170);
    // the rug marking the way to the door at the back
    c.Polygon({1310, 334, 1490, 334, 1530, 520, 1270, 520}, Rgba{140, 30, 40, 255});
    c.Rect(1330, 84, 1470, 336, Rgba{60, 40, 25, 255});  // the door frame; the door is an actor
    Save(c, assets / "quest/hall/hall_bg.png");

    Canvas closed(120, 250, Rgba{120, 70, 30, 255});
    closed.Frame(0, 0, 120, 250, 6, Rgba{80, 45, 20, 255});
    closed.Rect(14, 20, 106, 110, Rgba{135, 82, 38, 255});
    closed.Rect(14, 130, 106, 230, Rgba{135, 82, 38, 255});
    closed.Circle(98, 130, 7, kGold);
    closed.Rect(95, 138, 101, 150, kInk);
    Save(closed, assets / "quest/hall/door_closed.png");
    Canvas open(120, 250, Rgba{20, 20, 30, 255});
    open.VGradient(6, 6, 114, 250, Rgba{90, 170, 90, 255}, Rgba{40, 110, 40, 255});
    open.Polygon({0, 0, 24, 14, 24, 240, 0, 250}, Rgba{120, 70, 30, 255});
    Save(open, assets / "quest/hall/door_open.png");
    Save(KeyWithHole(48, 24), assets / "quest/hall/key.png");
}

// The garden's layout, shared by its pictures, its walk mesh and its click zones: a stone wall
// across the back with a gateway in it, the lawn in front, the path from the front edge to the
// gateway.
constexpr int kWallTop = 236, kWallFoot = 372;
constexpr int kGatewayLeft = 548, kGatewayRight = 652;
constexpr int kGateW = kGatewayRight - kGatewayLeft, kGateH = 160;
constexpr Rgba kStone{158, 146, 128, 255};
constexpr Rgba kMortar{118, 108, 94, 255};
constexpr Rgba kIron{44, 44, 54, 255};

// Rows of stones with staggered joints.
void StoneWall(Canvas& c, int x0, int y0, int x1, int y1) {
    c.Rect(x0, y0, x1, y1, kMortar);
    int row = 0;
    for (int y = y0 + 2; y < y1; y += 18, ++row) {
        int offset = (row % 2) * 20;
        for (int x = x0 - 40 + offset; x < x1; x += 40) {
            int l = std::max(x + 2, x0), r = std::min(x + 38, x1);
            if (r <= l) continue;
            Rgba shade = Shade(kStone, 0.92f + 0.04f * float((x / 40 + row) % 3));
            c.Rect(l, y, r, std::min(y + 16, y1), shade);
        }
    }
}

// A square stone pillar with a flat cap, its foot at y.
void Pillar(Canvas& c, int x0, int x1, int top, int foot) {
    StoneWall(c, x0, top, x1, foot);
    c.Rect(x0 - 6, top - 14, x1 + 6, top, Shade(kStone, 0.8f));
    c.Rect(x0 - 6, top - 14, x1 + 6, top - 10, Shade(kStone, 1.08f));
}

void Tree(Canvas& c, int x, int foot, int r) {
    c.Rect(x - 7, foot - 2 * r, x + 7, foot, Rgba{100, 65, 35, 255});
    c.Circle(float(x), float(foot - 2 * r - r / 2), float(r), Rgba{50, 130, 50, 255});
    c.Circle(float(x - r / 2), float(foot - 2 * r - r / 4), float(r) * 0.7f, Rgba{60, 145, 55, 255});
}

void DrawGardenBackground(fs::path const& assets) {
    Canvas c(800, 600);
    c.VGradient(0, 0, 800, 330, Rgba{120, 180, 240, 255}, Rgba{200, 230, 250, 255});
    c.Circle(690, 80, 40, Rgba{255, 235, 120, 255});
    // the country beyond the wall: hills and, far off, the cottage the hero is going home to
    c.Ellipse(250, 300, 330, 90, Rgba{140, 190, 120, 255});
    c.Ellipse(640, 290, 260, 80, Rgba{125, 180, 110, 255});
    c.Rect(0, 330, 800, kWallFoot, Rgba{125, 180, 110, 255});
    c.Rect(586, 206, 614, 226, Rgba{235, 225, 200, 255});
    c.Polygon({582, 207, 600, 193, 618, 207}, Rgba{170, 60, 50, 255});
    c.Rect(597, 214, 603, 226, Rgba{90, 60, 40, 255});
    c.Polygon({592, 372, 608, 372, 603, 226, 597, 226}, Rgba{215, 195, 150, 255});  // the lane beyond
    // the lawn in front of the wall
    c.VGradient(0, kWallFoot - 2, 800, 600, Rgba{80, 170, 70, 255}, Rgba{40, 120, 40, 255});
    // the wall with its gateway, pillars on either side
    StoneWall(c, 0, kWallTop, kGatewayLeft - 28, kWallFoot);
    StoneWall(c, kGatewayRight + 28, kWallTop, 800, kWallFoot);
    c.Rect(0, kWallTop - 8, kGatewayLeft - 28, kWallTop, Shade(kStone, 0.8f));
    c.Rect(kGatewayRight + 28, kWallTop - 8, 800, kWallTop, Shade(kStone, 0.8f));
    Pillar(c, kGatewayLeft - 28, kGatewayLeft, kWallTop - 30, kWallFoot);
    Pillar(c, kGatewayRight, kGatewayRight + 28, kWallTop - 30, kWallFoot);
    c.Rect(kGatewayLeft - 2, kWallFoot - 120, kGatewayLeft + 3, kWallFoot - 112, kIron);  // hinges
    c.Rect(kGatewayLeft - 2, kWallFoot - 40, kGatewayLeft + 3, kWallFoot - 32, kIron);
    c.Rect(kGatewayRight - 3, kWallFoot - 120, kGatewayRight + 2, kWallFoot - 112, kIron);
    c.Rect(kGatewayRight - 3, kWallFoot - 40, kGatewayRight + 2, kWallFoot - 32, kIron);
    // trees and flower beds in front of the wall
    Tree(c, 70, kWallFoot + 6, 38);
    Tree(c, 330, kWallFoot + 2, 34);
    Tree(c, 760, kWallFoot + 6, 36);
    for (int i = 0; i < 60; ++i) {
        int x = 6 + i * 13 + (i % 3) * 4;
        if ((x > 140 && x < 262) || (x > 500 && x < 700)) continue;  // the chest and the gateway
        c.Circle(float(x), float(kWallFoot + 3 + (i % 2) * 3), 5, i % 2 ? Rgba{240, 120, 160, 255} : Rgba{250, 220, 90, 255});
    }
    // the path from the front edge (under the HUD) to the gateway
    c.Polygon({330, 600, 470, 600, 640, kWallFoot, 560, kWallFoot}, Rgba{200, 180, 140, 255});
    Save(c, assets / "quest/garden/garden_bg.png");
}

// The chest, shut or with its lid up and empty inside; the body fills the lower 80 rows.
Canvas Chest(bool open) {
    Canvas chest(110, 110);
    Rgba wood{130, 80, 40, 255}, lid{150, 95, 50, 255};
    if (open) {
        chest.Polygon({4, 50, 106, 50, 98, 4, 12, 4}, Shade(lid, 0.7f));  // the lid's inside, raised
        chest.Rect(14, 8, 96, 12, kGold);
    } else {
        chest.Ellipse(55, 52, 55, 20, lid);
    }
    chest.Rect(0, 50, 110, 110, wood);
    if (open) {
        chest.Ellipse(55, 54, 55, 10, Shade(wood, 1.15f));  // the rim and the empty inside
        chest.Ellipse(55, 54, 49, 7, Rgba{60, 35, 20, 255});
    }
    chest.Rect(0, 70, 110, 76, kGold);
    if (!open) chest.Rect(48, 66, 62, 86, kGold);
    Rgba seam = Shade(wood, 0.75f);
    for (int x = 27; x < 110; x += 28) chest.Rect(x, 78, x + 2, 110, seam);
    return chest;
}

// The gate that fills the gateway: two wrought-iron leaves with spear-tipped bars, rails and a
// lock plate; open, the leaves stand folded back against the pillars.
Canvas Gate(bool open) {
    Canvas gate(kGateW, kGateH);
    int const half = kGateW / 2;
    auto leaf = [&](int x0, int x1, bool lock) {
        for (int x = x0 + 2; x < x1 - 2; x += 9) {
            gate.Rect(x, 16, x + 4, kGateH, kIron);
            gate.Polygon({float(x - 2), 17, float(x + 6), 17, float(x + 2), 4}, kIron);
        }
        gate.Rect(x0, 26, x1, 32, kIron);
        gate.Rect(x0, 92, x1, 98, kIron);
        gate.Rect(x0, kGateH - 14, x1, kGateH - 8, kIron);
        gate.Rect(x0, 16, x0 + 4, kGateH, kIron);
        gate.Rect(x1 - 4, 16, x1, kGateH, kIron);
        if (lock) {
            gate.Rect(x1 - 12, 84, x1 + 8, 108, Rgba{110, 100, 90, 255});
            gate.Rect(x1 - 4, 92, x1, 102, kInk);
        }
    };
    if (!open) {
        leaf(0, half, true);
        leaf(half, kGateW, false);
        return gate;
    }
    // folded back: each leaf seen edge-on, a narrow slanted band of bars by its pillar
    for (int side = 0; side < 2; ++side) {
        float x = side == 0 ? 0.f : float(kGateW - 16);
        for (int i = 0; i < 4; ++i) {
            float bx = x + (side == 0 ? float(i * 4) : float(12 - i * 4));
            gate.Polygon({bx, float(18 + i * 3), bx + 3, float(18 + i * 3), bx + 3, float(kGateH - 2 - i * 3), bx,
                          float(kGateH - 2 - i * 3)},
                         kIron);
        }
        gate.Polygon({x, 28, x + 16, 34, x + 16, 40, x, 34}, kIron);
        gate.Polygon({x, float(kGateH - 16), x + 16, float(kGateH - 20), x + 16, float(kGateH - 14), x,
                      float(kGateH - 10)},
                     kIron);
    }
    return gate;
}

void DrawGarden(fs::path const& assets) {
    DrawGardenBackground(assets);
    Save(Chest(false), assets / "quest/garden/chest.png");
    Save(Chest(true), assets / "quest/garden/chest_open.png");
    Save(Gate(false), assets / "quest/garden/gate.png");
    Save(Gate(true), assets / "quest/garden/gate_open.png");
}

// The letter's paper and its ruling: the text (left-aligned from kLetterTextTop, one line every
// kLetterLineStep pixels) sits on the rules. The paper ends above the HUD bar.
constexpr int kLetterTextTop = 96, kLetterLineStep = 36, kLetterBaseline = 23;

void DrawCloseUp(fs::path const& assets) {
    Canvas c(800, 600, Rgba{20, 15, 10, 220});
    c.Rect(150, 30, 650, 494, Rgba{245, 230, 195, 255});
    c.Frame(150, 30, 650, 494, 8, Rgba{190, 160, 110, 255});
    for (int y = kLetterTextTop + kLetterBaseline + 2; y < 470; y += kLetterLineStep)
        c.Rect(190, y, 610, y + 2, Rgba{210, 190, 150, 255});
    c.Circle(580, 440, 26, Rgba{180, 30, 30, 255});  // the seal
    c.Circle(580, 440, 17, Rgba{150, 20, 20, 255});
    Save(c, assets / "quest/letter/letter_bg.png");
}

// --- front end and HUD ---

Canvas Panel(int w, int h, Rgba fill, Rgba edge) {
    Canvas c(w, h, fill);
    c.Frame(0, 0, w, h, 4, edge);
    return c;
}

void DrawWidgets(fs::path const& assets);

void DrawFrontEnd(fs::path const& assets) {
    Canvas menu(800, 600);
    menu.VGradient(0, 0, 800, 600, Rgba{40, 30, 80, 255}, Rgba{120, 60, 120, 255});
    for (int i = 0; i < 40; ++i) {
        int x = (i * 197) % 800, y = (i * 113) % 300;
        menu.Circle(float(x), float(y), 2 + i % 3, Rgba{255, 250, 220, 200});
    }
    menu.Polygon({0, 600, 0, 470, 200, 420, 420, 480, 620, 410, 800, 460, 800, 600}, Rgba{30, 20, 50, 255});
    Save(menu, assets / "gfx/menu_bg.png");

    // Opaque: a popup over a room hides the room (a see-through panel lets its lines show through).
    Canvas dialog = Panel(500, 380, Rgba{250, 240, 220, 255}, Rgba{120, 60, 120, 255});
    Save(dialog, assets / "gfx/dialog_bg.png");
    Canvas small = Panel(420, 220, Rgba{250, 240, 220, 255}, Rgba{120, 60, 120, 255});
    Save(small, assets / "gfx/popup_bg.png");

    // Buttons: three layers side by side would need a layered window; each state is a picture.
    struct State {
        char const* name;
        Rgba fill;
    } const states[] = {{"up", {150, 80, 160, 255}}, {"over", {190, 110, 200, 255}}, {"down", {110, 50, 120, 255}},
                        {"off", {150, 140, 150, 255}}};
    for (State const& s : states) {
        Save(Panel(220, 44, s.fill, Rgba{60, 30, 70, 255}), assets / (std::string("gfx/button_") + s.name + ".png"));
        Save(Panel(148, 36, s.fill, Rgba{60, 30, 70, 255}), assets / (std::string("gfx/smallbutton_") + s.name + ".png"));
    }
    Canvas sparkle(16, 16);
    sparkle.Circle(8, 8, 7, Rgba{255, 240, 160, 120});
    sparkle.Circle(8, 8, 3, Rgba{255, 255, 230, 255});
    Save(sparkle, assets / "particles/sparkle.png");
    Canvas award(96, 96);
    award.Circle(48, 48, 44, kGold);
    award.Circle(48, 48, 34, Rgba{250, 220, 90, 255});
    award.Polygon({48, 22, 56, 42, 76, 42, 60, 54, 66, 74, 48, 62, 30, 74, 36, 54, 20, 42, 40, 42}, Rgba{200, 120, 20, 255});
    Save(award, assets / "gfx/award_key.png");
    Canvas noAward(96, 96);
    noAward.Circle(48, 48, 44, Rgba{120, 120, 120, 160});
    noAward.Circle(48, 48, 34, Rgba{150, 150, 150, 160});
    noAward.Polygon({42, 30, 54, 30, 54, 34, 50, 60, 46, 60, 42, 34}, Rgba{90, 90, 90, 200});  // a question mark's
    noAward.Circle(48, 68, 4, Rgba{90, 90, 90, 200});                                        // bar and dot
    Save(noAward, assets / "gfx/award_none.png");
    // The ending's medal: a house, the way home; any other earned award gets the plain medal.
    Canvas home(96, 96);
    home.Circle(48, 48, 44, kGold);
    home.Circle(48, 48, 34, Rgba{250, 220, 90, 255});
    home.Polygon({24, 50, 48, 26, 72, 50}, Rgba{200, 70, 40, 255});
    home.Rect(32, 50, 64, 72, Rgba{200, 120, 20, 255});
    home.Rect(44, 58, 52, 72, Rgba{120, 60, 20, 255});
    Save(home, assets / "gfx/award_end.png");
    Canvas medal(96, 96);
    medal.Circle(48, 48, 44, kGold);
    medal.Circle(48, 48, 34, Rgba{250, 220, 90, 255});
    Save(medal, assets / "gfx/award_generic.png");
    DrawWidgets(assets);
}

// The pieces of the front end's controls: the chosen button of a group, switches with a box,
// small arrow buttons, the white field behind a text entry, the slider's rail and knob and the
// mark of an online account in the hiscore rows.
void DrawWidgets(fs::path const& assets) {
    Save(Panel(220, 44, Rgba{200, 130, 60, 255}, Rgba{250, 220, 90, 255}), assets / "gfx/button_on.png");
    struct Switch {
        char const* name;
        Rgba fill;
        bool ticked;
    } const switches[] = {{"off", {150, 80, 160, 255}, false}, {"on", {150, 80, 160, 255}, true},
                          {"off_over", {190, 110, 200, 255}, false}, {"on_over", {190, 110, 200, 255}, true}};
    for (Switch const& s : switches) {
        Canvas c = Panel(160, 36, s.fill, Rgba{60, 30, 70, 255});
        c.Rect(8, 8, 28, 28, Rgba{250, 245, 235, 255});
        c.Frame(8, 8, 28, 28, 2, Rgba{60, 30, 70, 255});
        if (s.ticked) c.Polygon({11, 17, 15, 17, 18, 21, 25, 11, 28, 11, 18, 26}, Rgba{40, 140, 60, 255});
        Save(c, assets / (std::string("gfx/switch_") + s.name + ".png"));
    }
    struct State {
        char const* name;
        Rgba fill;
    } const arrows[] = {{"up", {150, 80, 160, 255}}, {"over", {190, 110, 200, 255}}, {"down", {110, 50, 120, 255}}};
    for (State const& a : arrows)
        Save(Panel(32, 32, a.fill, Rgba{60, 30, 70, 255}), assets / (std::string("gfx/arrowbutton_") + a.name + ".png"));
    Save(Panel(300, 36, Rgba{255, 255, 255, 255}, Rgba{120, 60, 120, 255}), assets / "gfx/field_bg.png");
    // A horizontal slider turns its rail pictures onto their side: they are drawn upright, as
    // narrow as the rail is thick across and as long as one piece along it.
    Canvas rail(8, 16, Rgba{120, 60, 120, 255});
    rail.Rect(2, 0, 6, 16, Rgba{200, 170, 200, 255});
    Save(rail, assets / "gfx/slider_rail.png");
    Canvas end(8, 4, Rgba{120, 60, 120, 255});
    Save(end, assets / "gfx/slider_end.png");
    for (bool over : {false, true}) {
        Canvas knob(24, 24);
        knob.Circle(12, 12, 11, Rgba{60, 30, 70, 255});
        knob.Circle(12, 12, 9, over ? Rgba{190, 110, 200, 255} : Rgba{150, 80, 160, 255});
        Save(knob, assets / (over ? "gfx/slider_knob_over.png" : "gfx/slider_knob.png"));
    }
    Canvas account(16, 16);
    account.Circle(8, 5, 4, Rgba{80, 120, 200, 255});
    account.Ellipse(8, 15, 7, 6, Rgba{80, 120, 200, 255});
    Save(account, assets / "gfx/account_icon.png");
}

// A software-drawn cursor keys its transparency on pure magenta (the drawn cursor makes every
// other pixel opaque), so its picture has no alpha: what the arrow does not cover is magenta.
Canvas MagentaKeyed(Canvas const& picture) {
    Canvas keyed(picture.W(), picture.H(), Rgba{255, 0, 255, 255});
    for (int y = 0; y < picture.H(); ++y)
        for (int x = 0; x < picture.W(); ++x) {
            Rgba c = picture.At(x, y);
            if (c.a >= 128) keyed.Plot(x, y, Rgba{c.r, c.g, c.b, 255});
        }
    return keyed;
}

// A cursor picture ringed like the arrow: a light ring next to the shape and a dark one
// outside it, so that it shows on dark rooms as well as on light ones.
Canvas Outlined(Canvas const& picture) {
    auto opaqueNear = [&](int x, int y, int d) {
        for (int v = y - d; v <= y + d; ++v)
            for (int u = x - d; u <= x + d; ++u)
                if (u >= 0 && v >= 0 && u < picture.W() && v < picture.H() && picture.At(u, v).a >= 128) return true;
        return false;
    };
    Canvas out(picture.W(), picture.H());
    for (int y = 0; y < picture.H(); ++y)
        for (int x = 0; x < picture.W(); ++x) {
            if (picture.At(x, y).a >= 128) continue;
            if (opaqueNear(x, y, 1)) out.Plot(x, y, Rgba{255, 250, 240, 255});
            else if (opaqueNear(x, y, 2)) out.Plot(x, y, kInk);
        }
    out.Blit(picture, 0, 0);
    return out;
}

// A key cursor: the key, a little smaller than the cursor so its rings fit, across the middle.
Canvas KeyCursor(Canvas const& key) {
    Canvas cursor(32, 32);
    cursor.Blit(key, 2, 9);
    return Outlined(cursor);
}

void DrawCursors(fs::path const& assets) {
    Canvas arrow(32, 32);
    arrow.Polygon({1, 1, 1, 24, 7, 18, 12, 29, 16, 27, 11, 17, 19, 17}, kInk);
    arrow.Polygon({3, 5, 3, 20, 7, 15, 12, 25, 13, 24, 9, 15, 15, 15}, Rgba{255, 255, 255, 255});
    // The first cursor of the start-up and the ".sw" pictures are drawn with the colour key; the
    // ".hw" pictures keep their alpha.
    Save(MagentaKeyed(arrow), assets / "cursor/cursor.png");
    Save(arrow, assets / "cursor/arrow.hw.png");
    Save(MagentaKeyed(arrow), assets / "cursor/arrow.sw.png");
    Canvas hand(32, 32);
    hand.Circle(16, 16, 13, kInk);
    hand.Circle(16, 16, 10, Rgba{255, 220, 90, 255});
    hand.Rect(15, 8, 17, 24, kInk);
    hand.Rect(8, 15, 24, 17, kInk);
    Save(hand, assets / "cursor/object.hw.png");
    Save(MagentaKeyed(hand), assets / "cursor/object.sw.png");
    Canvas wait(32, 32);
    wait.Circle(16, 16, 12, Rgba{120, 120, 120, 200});
    Save(wait, assets / "cursor/inactive.hw.png");
    Save(MagentaKeyed(wait), assets / "cursor/inactive.sw.png");
    Canvas keyCursor = KeyCursor(KeyWithHole(28, 14));
    Save(keyCursor, assets / "cursor/key.hw.png");
    Save(MagentaKeyed(keyCursor), assets / "cursor/key.sw.png");
}

// The HUD's colours: its dark ink and its light edge, also the caption and hover boxes'
// colours (shared.lua).
constexpr Rgba kHudInk{44, 26, 52, 236};
constexpr Rgba kHudEdge{200, 150, 210, 255};
constexpr int kChoiceLeft = 170, kChoiceTop = 226, kChoiceRight = 630, kChoiceBottom = 354;

// A rectangle with corners rounded by r.
void RoundRect(Canvas& c, int x0, int y0, int x1, int y1, int r, Rgba colour) {
    c.Rect(x0 + r, y0, x1 - r, y1, colour);
    c.Rect(x0, y0 + r, x0 + r, y1 - r, colour);
    c.Rect(x1 - r, y0 + r, x1, y1 - r, colour);
    for (int cx : {x0 + r, x1 - r})
        for (int cy : {y0 + r, y1 - r})
            for (int y = cy - r; y < cy + r; ++y)
                for (int x = cx - r; x < cx + r; ++x) {
                    bool outerX = cx == x0 + r ? x < cx : x >= cx, outerY = cy == y0 + r ? y < cy : y >= cy;
                    float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                    if (outerX && outerY && dx * dx + dy * dy <= float(r * r)) c.Plot(x, y, colour);
                }
}

// A filled panel with rounded corners and a 2-pixel edge; the fill replaces the edge inside,
// so a see-through fill stays see-through.
void RoundPanel(Canvas& c, int x0, int y0, int x1, int y1, Rgba fill, Rgba edge) {
    Canvas outer(c.W(), c.H()), inner(c.W(), c.H());
    RoundRect(outer, x0, y0, x1, y1, 12, edge);
    RoundRect(inner, x0 + 2, y0 + 2, x1 - 2, y1 - 2, 10, fill);
    for (int y = std::max(y0, 0); y < std::min(y1, c.H()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, c.W()); ++x)
            c.Plot(x, y, inner.At(x, y).a ? inner.At(x, y) : outer.At(x, y));
}

// The gate key: iron, with a ring bow and a double bit, unlike the hall's golden key.
constexpr Rgba kIronKey{150, 160, 178, 255};
Canvas GateKey(int w, int h) {
    Canvas c(w, h);
    float s = w / 64.f, m = h / 2.f;
    c.Circle(13 * s, m, 11 * s, kIronKey);
    c.Rect(int(22 * s), int(m - 3 * s), int(60 * s), int(m + 3 * s), kIronKey);
    c.Rect(int(44 * s), int(m), int(50 * s), int(m + 11 * s), kIronKey);
    c.Rect(int(52 * s), int(m), int(60 * s), int(m + 7 * s), kIronKey);
    c.Rect(int(52 * s), int(m + 9 * s), int(60 * s), int(m + 11 * s), kIronKey);
    return c;
}

// The gate key with the hole in its ring bow.
Canvas GateKeyClean(int w, int h) {
    float s = w / 64.f;
    return PunchHole(GateKey(w, h), 13 * s, h / 2.f, 5 * s);
}

Canvas GateKeyIcon() {
    Canvas icon(64, 64);
    icon.Blit(GateKeyClean(64, 32), 0, 16);
    return icon;
}

// The notice shown at the top of the screen when an award is earned: a HUD-coloured strip with
// the award's medal at its left; the text is written on it by the scene (shared.lua).
void DrawAwardNotice(fs::path const& assets) {
    Canvas notice(360, 64);
    RoundPanel(notice, 0, 0, 360, 64, Rgba{60, 35, 70, 245}, kHudEdge);
    notice.Circle(34, 32, 22, kGold);
    notice.Circle(34, 32, 16, Rgba{250, 220, 90, 255});
    notice.Polygon({34, 20, 37, 28, 46, 28, 39, 33, 42, 42, 34, 37, 26, 42, 29, 33, 22, 28, 31, 28},
                   Rgba{200, 120, 20, 255});
    Save(notice, assets / "quest/hud/award_notice.png");
}

void DrawGateKeyCursor(fs::path const& assets) {
    Canvas cursor = KeyCursor(GateKeyClean(28, 14));
    Save(cursor, assets / "cursor/gatekey.hw.png");
    Save(MagentaKeyed(cursor), assets / "cursor/gatekey.sw.png");
}

// The HUD atlas: every piece is a frame of one sheet, named after its picture.
void DrawHudAtlas(fs::path const& assets) {
    struct Piece {
        std::string name;
        Canvas image;
    };
    // Shown over the room during a conversation: the top and the bottom of the screen darken.
    // In the middle, the panel the choice lines are written on (shared.lua places them there).
    Canvas overlay(800, 600);
    overlay.VGradient(0, 0, 800, 110, Rgba{0, 0, 0, 150}, Rgba{0, 0, 0, 0});
    overlay.VGradient(0, 400, 800, 510, Rgba{0, 0, 0, 0}, Rgba{0, 0, 0, 150});
    RoundPanel(overlay, kChoiceLeft, kChoiceTop, kChoiceRight, kChoiceBottom, kHudInk, kHudEdge);
    // The bar is opaque: the rooms' floors and paths run on under it.
    Canvas bar(800, 90, Rgba{60, 35, 70, 255});
    bar.Rect(0, 0, 800, 4, Rgba{200, 150, 210, 255});
    Canvas bubble(300, 140);
    bubble.Ellipse(150, 60, 148, 58, Rgba{40, 30, 30, 255});
    bubble.Ellipse(150, 60, 144, 54, Rgba{255, 255, 250, 255});
    bubble.Polygon({120, 105, 160, 105, 110, 139}, Rgba{255, 255, 250, 255});
    Canvas left(30, 60), right(30, 60);
    left.Polygon({28, 2, 28, 58, 2, 30}, Rgba{230, 200, 240, 255});
    right.Polygon({2, 2, 2, 58, 28, 30}, Rgba{230, 200, 240, 255});
    Canvas iconKey(64, 64);
    iconKey.Blit(KeyWithHole(64, 32), 0, 16);
    Canvas back(60, 60);
    back.Circle(30, 30, 28, Rgba{230, 200, 240, 255});
    back.Polygon({40, 14, 40, 46, 16, 30}, Rgba{60, 35, 70, 255});
    Canvas bye(60, 60);
    bye.Circle(30, 30, 28, Rgba{230, 200, 240, 255});
    bye.Rect(18, 27, 42, 33, Rgba{60, 35, 70, 255});
    std::vector<Piece> pieces = {{"text_overlay.png", overlay}, {"hud_bar.png", bar},   {"bubble.png", bubble},
                                 {"inv_left.png", left},         {"inv_right.png", right}, {"key_icon.png", iconKey},
                                 {"return.png", back},           {"bye.png", bye},         {"gatekey_icon.png", GateKeyIcon()}};
    // Shelf packing: pieces side by side in rows, a new row when one is full. The sheet must stay
    // within the texture loader's 1024 pixels a side, or the whole atlas fails to load.
    constexpr int kSheetW = 800, kGap = 2, kMaxSide = 1024;
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    int x = 0, y = 0, rowH = 0;
    for (Piece const& p : pieces) {
        if (x > 0 && x + p.image.W() > kSheetW) x = 0, y += rowH + kGap, rowH = 0;
        places.push_back({x, y});
        x += p.image.W() + kGap;
        rowH = std::max(rowH, p.image.H());
    }
    int const w = kSheetW, h = y + rowH;
    if (h > kMaxSide) {
        std::fprintf(stderr, "qmassetgen: the HUD atlas is %d pixels high, more than %d\n", h, kMaxSide);
        gFailed = true;
    }
    Canvas sheet(w, h);
    std::string frames;
    for (size_t i = 0; i < pieces.size(); ++i) {
        Piece const& p = pieces[i];
        sheet.Blit(p.image, places[i].x, places[i].y);
        frames += "  <frame name=\"" + p.name + "\" x=\"" + std::to_string(places[i].x) + "\" y=\"" +
                  std::to_string(places[i].y) + "\" w=\"" + std::to_string(p.image.W()) + "\" h=\"" +
                  std::to_string(p.image.H()) + "\" regx=\"0\" regy=\"0\"/>\n";
    }
    Save(sheet, assets / "quest/hud/pieces.png");
    WriteText(assets / "quest/hud/pieces.xml",
              "<sequence name=\"pieces\" source=\"qmassetgen\">\n <img name=\"pieces.png\" w=\"" + std::to_string(w) +
                  "\" h=\"" + std::to_string(h) + "\"/>\n <framelist>\n" + frames +
                  " </framelist>\n <script>function DoAnim()\n    halt();\nend\n</script>\n</sequence>\n");
    // The same pictures stand alone for the HUD's image windows and the inventory strip.
    for (Piece const& p : pieces) Save(p.image, assets / "quest/hud" / p.name);
}

// Speech bubbles as the speech layout's defaults name them: a rounded balloon round the text
// box and a tail whose tip is the mouth point.
void DrawBubble(fs::path const& path, int w, int h, int left, int top, int right, int bottom, int mouthX, int mouthY) {
    Canvas c(w, h);
    float cx = (left + right) / 2.f, cy = (top + bottom) / 2.f;
    float rx = (right - left) / 2.f * 1.2f, ry = (bottom - top) / 2.f * 1.45f;
    Rgba ink{40, 30, 30, 255}, paper{255, 255, 250, 255};
    c.Polygon({cx - 24, cy + ry - 8, cx + 6, cy + ry - 8, float(mouthX), float(mouthY)}, ink);
    c.Ellipse(cx, cy, rx + 3, ry + 3, ink);
    c.Polygon({cx - 20, cy + ry - 10, cx + 2, cy + ry - 10, float(mouthX), float(mouthY) - 4}, paper);
    c.Ellipse(cx, cy, rx, ry, paper);
    Save(c, path);
}

// --- walk meshes ---

void WriteMeshes(fs::path const& sources) {
    // The hall: a long strip along the front and a leg up the rug to the door, an L.
    WriteText(sources / "quest/hall/hall.txt",
              "# the hall's floor: the front strip (x 40..1540, y 430..500) and the leg up the rug\n"
              "# to the door (x 1300..1500, y 350..430): an L; the HUD covers y 510 and below\n"
              "v 40 430\nv 1300 430\nv 1300 500\nv 40 500\n"
              "v 1500 430\nv 1500 500\nv 1540 500\nv 1540 430\n"
              "v 1320 350 label=door\nv 1480 350\n"
              "v 200 470 label=start\nv 700 470 label=keeper_front\n"
              "t 0 1 2 label=front\nt 0 2 3 label=front\n"
              "t 1 4 5 label=corner\nt 1 5 2 label=corner\n"
              "t 4 7 6 label=corner\nt 4 6 5 label=corner\n"
              "t 8 9 4 label=rug\nt 8 4 1 label=rug\n");
    WriteText(sources / "quest/garden/garden.txt",
              "# the garden's lawn, from the foot of the wall to the HUD\n"
              "v 40 380\nv 760 380\nv 760 500\nv 40 500\n"
              "v 400 480 label=start\n"
              "t 0 1 2\nt 0 2 3\n");
    WriteText(sources / "quest/letter/letter.txt", "# the close-up has no floor\nv 0 0\nv 1 0\nv 0 1\nt 0 1 2\n");
}

// A click zone ("halo") in the pixels of the actor's picture: a rectangle, and the point the
// hero walks to before she uses the actor ("walkto", which may lie outside the picture).
void WriteHalo(fs::path const& sources, std::string const& name, int x0, int y0, int x1, int y1, int walkX, int walkY) {
    auto v = [](int x, int y) { return "v " + std::to_string(x) + " " + std::to_string(y) + "\n"; };
    WriteText(sources / (name + ".txt"), "# click zone of " + name + "\n" + v(x0, y0) + v(x1, y0) + v(x1, y1) +
                                             v(x0, y1) + "v " + std::to_string(walkX) + " " + std::to_string(walkY) +
                                             " label=walkto\nt 0 1 2\nt 0 2 3\n");
}

void WriteHalos(fs::path const& sources) {
    WriteHalo(sources, "quest/hall/keeper_halo", 8, -30, 56, 124, -38, 134);  // hero stops left of him
    WriteHalo(sources, "quest/hall/door_halo", 0, 0, 120, 250, 60, 290);     // on the rug below it
    WriteHalo(sources, "quest/hall/key_halo", -8, -8, 56, 32, -16, 12);      // beside the key
    WriteHalo(sources, "quest/garden/chest_halo", 0, 30, 110, 110, 55, 140);  // in front of it
    WriteHalo(sources, "quest/garden/gate_halo", 0, 0, kGateW, kGateH, kGateW / 2, kGateH + 40);
}

void Images(fs::path const& assets, fs::path const& sources) {
    DrawHero(assets, sources);
    DrawKeeper(assets, sources);
    DrawCast(sources);
    DrawScenery(sources);
    DrawHall(assets);
    DrawGarden(assets);
    DrawCloseUp(assets);
    DrawFrontEnd(assets);
    DrawCursors(assets);
    DrawHudAtlas(assets);
    DrawAwardNotice(assets);
    DrawGateKeyCursor(assets);
    DrawBubble(assets / "quest/shared/bubble_a.png", 340, 190, 35, 27, 300, 115, 170, 180);
    DrawBubble(assets / "quest/shared/bubble_a_small.png", 350, 175, 80, 47, 275, 119, 170, 168);
    WriteMeshes(sources);
    WriteHalos(sources);
}

// The main menu shows the hero standing on the hills, taken from her rendered sheet, so it runs
// after the sheets are rendered (make-assets).
int ComposeMenu(fs::path const& assets) {
    Canvas menu(1, 1), hero(1, 1);
    if (!menu.LoadPng(assets / "gfx/menu_bg.png") || !hero.LoadPng(assets / "quest/actors/hero.png")) {
        std::fprintf(stderr, "qmassetgen: cannot read the menu picture or the hero's sheet\n");
        return 1;
    }
    art::Cell stand = art::FigureStandingCell("hero");
    menu.Blit(hero.Cut(stand.x, stand.y, stand.w, stand.h), 652 - stand.regX, 454 - stand.regY);
    Save(menu, assets / "gfx/menu_bg.png");
    return gFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "images" && argc == 4) {
        Images(argv[2], argv[3]);
    } else if (mode == "menu" && argc == 3) {
        return ComposeMenu(argv[2]);
    } else {
        std::fprintf(stderr, "usage: qmassetgen images ASSETS SOURCES | menu ASSETS\n");
        return 2;
    }
    return gFailed ? 1 : 0;
}
