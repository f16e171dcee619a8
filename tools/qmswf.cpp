// qmswf: writes the adventure's cut-scene movies (uncompressed, version 6, 800x600 at 12 frames
// a second, the rate the movie window plays them at) from code: soft flat shapes with outlines
// in the game's warm palette, text from the DejaVu outlines. tools/make-assets runs it; the
// movies are committed under assets/movies/.
//
//   qmswf intro|outro OUTPUT.swf [FONT.ttf]
//
// Each movie stops on its last frame, where the movie window's loader sees it has finished.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "online/swfwriter.h"

namespace {

using namespace swf;

constexpr unsigned kRate = 12;
constexpr int32_t kTwips = 20;

int32_t Tw(double pixels) { return static_cast<int32_t>(std::lround(pixels * kTwips)); }

TColor Rgb(unsigned rgb, uint8_t alpha = 255) {
    return TColor{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), alpha};
}

TColor Mix(TColor a, TColor b, double t) {
    auto lerp = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return TColor{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), 255};
}

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// 0 before start, 1 after end, eased in between.
double Ease(double t, double start, double end) {
    double x = Clamp01((t - start) / (end - start));
    return x * x * (3 - 2 * x);
}

// Text as glyph outlines, centred on (cx, baseline), in pixels.
class TFontOutlines {
public:
    explicit TFontOutlines(char const* path) {
        if (FT_Init_FreeType(&mLibrary) == 0 && FT_New_Face(mLibrary, path, 0, &mFace) == 0) return;
        std::fprintf(stderr, "qmswf: cannot read the font %s\n", path);
        mFace = nullptr;
    }
    ~TFontOutlines() {
        if (mFace) FT_Done_Face(mFace);
        if (mLibrary) FT_Done_FreeType(mLibrary);
    }
    bool IsValid() const { return mFace != nullptr; }

    void Text(TSwfShape& shape, char const* text, double pixels, double cx, double baseline) {
        FT_Set_Pixel_Sizes(mFace, 0, static_cast<FT_UInt>(pixels));
        double width = 0;
        for (char const* c = text; *c; ++c) {
            if (FT_Load_Char(mFace, static_cast<unsigned char>(*c), FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0)
                width += mFace->glyph->advance.x / 64.0;
        }
        double pen = cx - width / 2;
        for (char const* c = text; *c; ++c) {
            if (FT_Load_Char(mFace, static_cast<unsigned char>(*c), FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
                continue;
            TOutline outline{&shape, pen, baseline};
            FT_Outline_Funcs funcs = {};
            funcs.move_to = [](FT_Vector const* to, void* user) {
                static_cast<TOutline*>(user)->Move(to);
                return 0;
            };
            funcs.line_to = [](FT_Vector const* to, void* user) {
                static_cast<TOutline*>(user)->Line(to);
                return 0;
            };
            funcs.conic_to = [](FT_Vector const* control, FT_Vector const* to, void* user) {
                static_cast<TOutline*>(user)->Conic(control, to);
                return 0;
            };
            // A cubic arc as one quadratic through the mean of its two controls.
            funcs.cubic_to = [](FT_Vector const* c1, FT_Vector const* c2, FT_Vector const* to, void* user) {
                FT_Vector mid = {(c1->x + c2->x) / 2, (c1->y + c2->y) / 2};
                static_cast<TOutline*>(user)->Conic(&mid, to);
                return 0;
            };
            FT_Outline_Decompose(&mFace->glyph->outline, &funcs, &outline);
            pen += mFace->glyph->advance.x / 64.0;
        }
    }

private:
    struct TOutline {
        TSwfShape* shape;
        double x, y;
        int32_t X(FT_Pos v) const { return Tw(x + v / 64.0); }
        int32_t Y(FT_Pos v) const { return Tw(y - v / 64.0); }
        void Move(FT_Vector const* to) { shape->MoveTo(X(to->x), Y(to->y)); }
        void Line(FT_Vector const* to) { shape->LineTo(X(to->x), Y(to->y)); }
        void Conic(FT_Vector const* c, FT_Vector const* to) { shape->CurveTo(X(c->x), Y(c->y), X(to->x), Y(to->y)); }
    };
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

// A drawing in layers, each a shape of its own placed over the one before. Within one shape
// the player fills every area before it draws any outline, and fills a colour's overlapping
// areas by turns, so a part that lies over another goes into a layer of its own.
class TDrawing {
public:
    TSwfShape& Layer() {
        mLayers.emplace_back();
        return mLayers.back();
    }
    std::vector<TSwfShape> const& Layers() const { return mLayers; }

private:
    std::vector<TSwfShape> mLayers;
};

TColor const kInk = Rgb(0x2a1a26);
unsigned const kLine = 40;  // two pixels

// A new layer of the drawing, its paths filled with fill and outlined in ink.
TSwfShape& Inked(TDrawing& d, TColor fill) {
    TSwfShape& layer = d.Layer();
    layer.Begin(fill, kInk, kLine);
    return layer;
}

// One placed shape and where it is at each moment (seconds).
struct TActor {
    uint16_t id;
    std::function<TPlacement(double t)> at;
    double from = 0, until = 1e9;
};

// A movie of actors sampled frame by frame; only what changed is written.
class TScene {
public:
    explicit TScene(double seconds) : mSeconds(seconds) {}

    uint16_t Shape(TSwfShape const& shape) { return mMovie.DefineShape(shape); }
    std::vector<uint16_t> Shapes(TDrawing const& drawing) {
        std::vector<uint16_t> ids;
        for (TSwfShape const& layer : drawing.Layers()) ids.push_back(Shape(layer));
        return ids;
    }
    // A drawing's layers, placed together.
    void Add(std::vector<uint16_t> const& layers, std::function<TPlacement(double t)> const& at, double from = 0,
             double until = 1e9) {
        for (uint16_t id : layers) Add(TActor{id, at, from, until});
    }
    void Add(TActor actor) { mActors.push_back(std::move(actor)); }
    void Still(uint16_t id, double x = 0, double y = 0) {
        Add(TActor{id, [x, y](double) {
                       TPlacement p;
                       p.x = static_cast<float>(Tw(x));
                       p.y = static_cast<float>(Tw(y));
                       return p;
                   }});
    }

    std::string Write(TColor background) {
        mMovie.Background(background);
        unsigned frames = static_cast<unsigned>(std::lround(mSeconds * kRate));
        std::vector<bool> placed(mActors.size(), false);
        std::vector<TPlacement> last(mActors.size());
        for (unsigned f = 0; f < frames; ++f) {
            double t = static_cast<double>(f) / kRate;
            for (size_t i = 0; i < mActors.size(); ++i) {
                TActor const& a = mActors[i];
                uint16_t depth = static_cast<uint16_t>(i + 1);
                bool visible = t >= a.from && t < a.until;
                if (!visible) {
                    if (placed[i]) mMovie.Remove(depth);
                    placed[i] = false;
                    continue;
                }
                TPlacement p = a.at(t);
                if (!placed[i]) mMovie.Place(depth, a.id, p);
                else if (!Same(p, last[i])) mMovie.Move(depth, p);
                placed[i] = true;
                last[i] = p;
            }
            if (f + 1 == frames) {
                TSwfActions stop;
                stop.Op(kActionStop);
                mMovie.Action(stop);
            }
            mMovie.ShowFrame();
        }
        return mMovie.Finish();
    }

private:
    static bool Same(TPlacement const& a, TPlacement const& b) {
        return a.x == b.x && a.y == b.y && a.scaleX == b.scaleX && a.scaleY == b.scaleY &&
               a.rotation == b.rotation && std::fabs(a.alpha - b.alpha) < 0.004f;
    }
    double mSeconds;
    TSwfWriter mMovie{6, 800, 600, kRate};
    std::vector<TActor> mActors;
};

TPlacement At(double x, double y, double scale = 1, double alpha = 1, double rotation = 0) {
    TPlacement p;
    p.x = static_cast<float>(Tw(x));
    p.y = static_cast<float>(Tw(y));
    p.scaleX = p.scaleY = static_cast<float>(scale);
    p.alpha = static_cast<float>(alpha);
    p.rotation = static_cast<float>(rotation);
    return p;
}

// --- Pieces of scenery, in pixels ---

void Sky(TSwfShape& s, TColor top, TColor middle, TColor horizon, double height) {
    int const bands = 14;
    for (int i = 0; i < bands; ++i) {
        double t = i / double(bands - 1);
        TColor c = t < 0.6 ? Mix(top, middle, t / 0.6) : Mix(middle, horizon, (t - 0.6) / 0.4);
        s.Begin(c);
        s.Rectangle(0, Tw(height * i / bands), Tw(800), Tw(height / bands + 1));
    }
}

// A hill: a soft curve across the picture from left height to right height with a crest.
void Hill(TSwfShape& s, TColor fill, double left, double crestX, double crestY, double right, double bottom = 600) {
    s.Begin(fill, kInk, kLine);
    s.MoveTo(Tw(-20), Tw(left));
    s.CurveTo(Tw(crestX * 0.5), Tw(crestY), Tw(crestX), Tw(crestY));
    s.CurveTo(Tw(crestX + (820 - crestX) * 0.5), Tw(crestY), Tw(820), Tw(right));
    s.LineTo(Tw(820), Tw(bottom));
    s.LineTo(Tw(-20), Tw(bottom));
    s.LineTo(Tw(-20), Tw(left));
}

// The house at Tinderloft: walls, roof, chimney, door; windows are a shape of their own.
void House(TDrawing& d) {
    TSwfShape& chimney = Inked(d, Rgb(0x6a4a3a));
    chimney.Rectangle(Tw(60), Tw(-150), Tw(22), Tw(50));
    TSwfShape& s = Inked(d, Rgb(0xd8b48a));  // walls
    s.Rectangle(Tw(-80), Tw(-90), Tw(160), Tw(90));
    s.Begin(Rgb(0x8a3b2e), kInk, kLine);  // roof
    s.Polygon({{Tw(-95), Tw(-88)}, {Tw(0), Tw(-160)}, {Tw(95), Tw(-88)}});
    s.Begin(Rgb(0x5a3a2a), kInk, kLine);  // door
    s.Rectangle(Tw(-12), Tw(-40), Tw(24), Tw(40));
}

void Windows(TSwfShape& s, TColor light) {
    s.Begin(light, kInk, kLine);
    s.Rectangle(Tw(-62), Tw(-72), Tw(28), Tw(24));
    s.Rectangle(Tw(34), Tw(-72), Tw(28), Tw(24));
    s.Rectangle(Tw(-10), Tw(-128), Tw(20), Tw(18));
}

// The colours the game draws its people in: Wren in a pink dress over a cream blouse, with
// brown hair and belt; grandmother in plum with white hair in a bun.
TColor const kSkin = Rgb(0xf0c8a0);
TColor const kWrenDress = Rgb(0xe0308c), kWrenBlouse = Rgb(0xe8e0ce), kWrenHair = Rgb(0x683a1e);
TColor const kWrenBelt = Rgb(0x7a4e2c), kWrenLegs = Rgb(0x4a3446), kWrenShoes = Rgb(0x603822);
TColor const kGranDress = Rgb(0x8a4a6a), kGranHair = Rgb(0xdcd4cc), kGranApron = Rgb(0xf2eadc);
TColor const kBrassLantern = Rgb(0xc89a3a), kLampLight = Rgb(0xffd870);

// Legs from the hips (y -40) to the ground, and shoes over their feet.
void Legs(TDrawing& d, TColor legs, TColor shoes) {
    TSwfShape& l = Inked(d, legs);
    l.Rectangle(Tw(-12), Tw(-40), Tw(9), Tw(37));
    l.Rectangle(Tw(3), Tw(-40), Tw(9), Tw(37));
    TSwfShape& s = Inked(d, shoes);
    s.Ellipse(Tw(-8), Tw(-3), Tw(7), Tw(4));
    s.Ellipse(Tw(8), Tw(-3), Tw(7), Tw(4));
}

// Two arms hanging from the shoulders (x +-13, y -100) to the hands at (+-handX, handY), in
// sleeves; the hands in a layer of their own, above what lies between.
void Arms(TDrawing& d, TColor sleeve, double handX, double handY) {
    TSwfShape& s = Inked(d, sleeve);
    for (double side : {-1.0, 1.0})
        s.Polygon({{Tw(side * 13), Tw(-100)}, {Tw(side * 7), Tw(-95)}, {Tw(side * (handX - 4)), Tw(handY - 3)},
                   {Tw(side * (handX + 4)), Tw(handY - 6)}});
}

void Hands(TDrawing& d, double handX, double handY) {
    TSwfShape& s = Inked(d, kSkin);
    s.Ellipse(Tw(-handX), Tw(handY), Tw(5), Tw(5));
    s.Ellipse(Tw(handX), Tw(handY), Tw(5), Tw(5));
}

void Face(TDrawing& d, double cy, double rx, double ry) {
    TSwfShape& s = Inked(d, kSkin);
    s.Ellipse(0, Tw(cy), Tw(rx), Tw(ry));
    s.Begin(kInk);
    s.Ellipse(Tw(-5), Tw(cy), Tw(1.6), Tw(2));
    s.Ellipse(Tw(5), Tw(cy), Tw(1.6), Tw(2));
}

// The hair over the brow: a cap from temple to temple.
void Fringe(TDrawing& d, TColor hair, double base) {
    TSwfShape& s = Inked(d, hair);
    s.Polygon({{Tw(-16), Tw(base)}, {Tw(-13), Tw(base - 15)}, {Tw(0), Tw(base - 20)}, {Tw(13), Tw(base - 15)},
               {Tw(16), Tw(base)}, {Tw(9), Tw(base - 8)}, {Tw(-9), Tw(base - 8)}});
}

// Wren standing on (0, 0), about 130 pixels tall, as the game draws her; with the lit lantern
// hanging from her hand, or without.
void Wren(TDrawing& d, bool lantern) {
    Legs(d, kWrenLegs, kWrenShoes);
    TSwfShape& dress = Inked(d, kWrenDress);
    dress.Polygon({{Tw(-30), Tw(-36)}, {Tw(-13), Tw(-100)}, {Tw(13), Tw(-100)}, {Tw(30), Tw(-36)}});
    TSwfShape& belt = Inked(d, kWrenBelt);
    belt.Polygon({{Tw(-19), Tw(-80)}, {Tw(19), Tw(-80)}, {Tw(21), Tw(-73)}, {Tw(-21), Tw(-73)}});
    Arms(d, kWrenBlouse, 24, -57);
    Hands(d, 24, -57);
    TSwfShape& bob = Inked(d, kWrenHair);  // her hair, to the chin, behind the face
    bob.Ellipse(0, Tw(-115), Tw(18), Tw(19));
    Face(d, -111, 13, 14);
    Fringe(d, kWrenHair, -113);
    if (!lantern) return;
    TSwfShape& l = Inked(d, TColor{0, 0, 0, 0});
    l.MoveTo(Tw(24), Tw(-56));
    l.LineTo(Tw(24), Tw(-52));
    l.Begin(kBrassLantern, kInk, kLine);
    l.Rectangle(Tw(18), Tw(-52), Tw(12), Tw(4));
    l.Rectangle(Tw(17), Tw(-35), Tw(14), Tw(4));
    l.Begin(kLampLight, kInk, kLine);
    l.Rectangle(Tw(19), Tw(-48), Tw(10), Tw(13));
}

// The light of Wren's lantern round it, to be placed where the lantern hangs: rings of warm
// light, brighter towards the flame.
void LanternGlow(TDrawing& d) {
    for (double r : {46.0, 32.0, 20.0, 11.0}) {
        TSwfShape& s = d.Layer();
        s.Begin(Rgb(0xffd070, 34));
        s.Ellipse(0, 0, Tw(r), Tw(r * 0.9));
    }
}
// Where the lantern hangs, from Wren's feet, at scale 1.
constexpr double kLanternX = 24, kLanternY = -42;

// Grandmother on (0, 0) in her apron, holding the birthday cake before her, its candles lit.
void Gran(TDrawing& d) {
    Legs(d, Rgb(0x3a2a2a), Rgb(0x4a3020));
    TSwfShape& dress = Inked(d, kGranDress);
    dress.Polygon({{Tw(-32), Tw(-8)}, {Tw(-14), Tw(-100)}, {Tw(14), Tw(-100)}, {Tw(32), Tw(-8)}});
    TSwfShape& apron = Inked(d, kGranApron);
    apron.Polygon({{Tw(-13), Tw(-84)}, {Tw(13), Tw(-84)}, {Tw(21), Tw(-18)}, {Tw(-21), Tw(-18)}});
    Arms(d, kGranDress, 26, -68);
    Face(d, -114, 15, 16);
    Fringe(d, kGranHair, -112);
    TSwfShape& bun = Inked(d, kGranHair);
    bun.Ellipse(0, Tw(-136), Tw(8), Tw(7));
    // the cake on its plate: sponge, pink icing, three candles
    TSwfShape& plate = Inked(d, Rgb(0xfafaf4));
    plate.Ellipse(0, Tw(-62), Tw(30), Tw(5));
    TSwfShape& sponge = Inked(d, Rgb(0xf4dcb0));
    sponge.Rectangle(Tw(-22), Tw(-84), Tw(44), Tw(21));
    TSwfShape& icing = Inked(d, Rgb(0xf08aa8));
    icing.Rectangle(Tw(-22), Tw(-84), Tw(44), Tw(7));
    TSwfShape& candles = d.Layer();
    for (int i = -1; i <= 1; ++i) {
        candles.Begin(Rgb(0xfff4e0), kInk, kLine);
        candles.Rectangle(Tw(i * 12 - 2), Tw(-96), Tw(4), Tw(12));
        candles.Begin(Rgb(0xffc040));
        candles.Ellipse(Tw(i * 12), Tw(-100), Tw(2.5), Tw(4));
    }
    Hands(d, 26, -68);
}

void Stars(TSwfShape& s) {
    static int const spots[][2] = {{60, 40}, {150, 90}, {240, 30}, {330, 70}, {420, 25}, {505, 95},
                                   {590, 45}, {680, 80}, {750, 30}, {110, 150}, {460, 140}, {640, 150}};
    s.Begin(Rgb(0xfff2c0));
    for (auto const& spot : spots) s.Ellipse(Tw(spot[0]), Tw(spot[1]), Tw(2.5), Tw(2.5));
}

void Title(TFontOutlines& serif, TFontOutlines& sans, TScene& scene, char const* big, char const* small,
                  double from, double y) {
    TSwfShape title;
    title.Begin(Rgb(0xffe6a8), kInk, 60);
    serif.Text(title, big, 76, 400, y);
    TSwfShape subtitle;
    subtitle.Begin(Rgb(0xffd9a0), kInk, kLine);
    if (small) sans.Text(subtitle, small, 30, 400, y + 48);
    uint16_t t = scene.Shape(title);
    scene.Add(TActor{t, [from](double now) { return At(0, 0, 1, Ease(now, from, from + 1.2)); }, from});
    if (small) {
        uint16_t s = scene.Shape(subtitle);
        scene.Add(TActor{s, [from](double now) { return At(0, 0, 1, Ease(now, from + 0.6, from + 1.8)); }, from + 0.6});
    }
}

// Wren walks along the lane at dusk towards the house on the hill; the windows light, the
// stars come out, and the title rises.
std::string Intro(TFontOutlines& serif, TFontOutlines& sans) {
    TScene scene(7.5);
    TSwfShape sky;
    Sky(sky, Rgb(0x2b2352), Rgb(0x7a3d6e), Rgb(0xf2905a), 430);
    scene.Still(scene.Shape(sky));
    TSwfShape stars;
    Stars(stars);
    uint16_t starsId = scene.Shape(stars);
    scene.Add(TActor{starsId, [](double t) { return At(0, 0, 1, Ease(t, 1.0, 3.5)); }, 1.0});
    TSwfShape sun;
    sun.Begin(Rgb(0xffc070), Rgb(0xe07040), kLine);
    sun.Ellipse(0, 0, Tw(46), Tw(46));
    uint16_t sunId = scene.Shape(sun);
    scene.Add(TActor{sunId, [](double t) { return At(190, 300 + 110 * Ease(t, 0, 6), 1); }});
    TSwfShape far;
    Hill(far, Rgb(0x5a3f63), 380, 560, 330, 400);
    scene.Still(scene.Shape(far));
    TDrawing house;
    House(house);
    scene.Add(scene.Shapes(house), [](double) { return At(600, 350); });
    TSwfShape dark;
    Windows(dark, Rgb(0x3a2a3a));
    scene.Still(scene.Shape(dark), 600, 350);
    TSwfShape lit;
    Windows(lit, Rgb(0xffd37a));
    uint16_t litId = scene.Shape(lit);
    scene.Add(TActor{litId, [](double t) { return At(600, 350, 1, Ease(t, 1.6, 2.4)); }, 1.6});
    TSwfShape near;
    Hill(near, Rgb(0x44503a), 440, 300, 420, 470);
    scene.Still(scene.Shape(near));
    TSwfShape lane;
    lane.Begin(Rgb(0x9a7650), kInk, kLine);
    lane.MoveTo(Tw(-20), Tw(560));
    lane.CurveTo(Tw(300), Tw(470), Tw(560), Tw(370));
    lane.LineTo(Tw(590), Tw(372));
    lane.CurveTo(Tw(380), Tw(500), Tw(120), Tw(620));
    lane.LineTo(Tw(-20), Tw(620));
    lane.LineTo(Tw(-20), Tw(560));
    scene.Still(scene.Shape(lane));

    TDrawing wren;
    Wren(wren, false);
    std::vector<uint16_t> const wrenIds = scene.Shapes(wren);
    // Along the lane, smaller as she nears the house.
    auto walk = [](double t) {
        double u = Ease(t, 0, 4.6);
        double x = -40 + (470 + 40) * u, y = 575 - 150 * u;
        double bob = std::fabs(std::sin(t * 7.0)) * 4 * (u < 1 ? 1 : 0);
        return At(x, y - bob, 1.0 - 0.45 * u);
    };
    scene.Add(wrenIds, walk);
    TSwfShape veil;
    veil.Begin(Rgb(0x1a1230, 255));
    veil.Rectangle(0, 0, Tw(800), Tw(600));
    uint16_t veilId = scene.Shape(veil);
    scene.Add(TActor{veilId, [](double t) { return At(0, 0, 1, 0.45 * Ease(t, 3.2, 4.2)); }, 3.2});
    // The title in the sky above the house (its roof's ridge is at y 190).
    Title(serif, sans, scene, "Tinderloft", "The Garden Key", 3.4, 118);
    return scene.Write(Rgb(0x2b2352));
}

// The garden's wall and gate as the game draws them: rows of grey stones, square pillars with
// caps either side of the gateway, two wrought-iron leaves with spear-tipped bars.
constexpr double kWallTop = 350, kWallFoot = 482, kGateLeft = 330, kGateRight = 470, kGateTop = 330;
TColor const kStone = Rgb(0x8e8474), kMortar = Rgb(0x6a6054), kIron = Rgb(0x2c2c36);

void Stones(TSwfShape& s, double x0, double y0, double x1, double y1) {
    s.Begin(kMortar, kInk, kLine);
    s.Rectangle(Tw(x0), Tw(y0), Tw(x1 - x0), Tw(y1 - y0));
    s.Begin(kStone);
    int row = 0;
    for (double y = y0 + 3; y + 4 < y1; y += 22, ++row)
        for (double x = x0 - 40 + (row % 2) * 24; x < x1; x += 48) {
            double l = std::max(x + 3, x0 + 2), r = std::min(x + 45, x1 - 2);
            if (r > l) s.Rectangle(Tw(l), Tw(y), Tw(r - l), Tw(std::min(19.0, y1 - 2 - y)));
        }
}

void Wall(TSwfShape& s) {
    Stones(s, -20, kWallTop, kGateLeft - 30, kWallFoot);
    Stones(s, kGateRight + 30, kWallTop, 820, kWallFoot);
    for (double x : {kGateLeft - 30, kGateRight}) {
        Stones(s, x, kWallTop - 30, x + 30, kWallFoot);
        s.Begin(Rgb(0x746a5c), kInk, kLine);
        s.Rectangle(Tw(x - 6), Tw(kWallTop - 44), Tw(42), Tw(14));
    }
}

// One leaf of the gate, hinged at x 0, reaching towards +x (or -x) by width: upright bars
// with spear tips, and over them the rails, the stiles and the lock plate.
void GateLeaf(TDrawing& d, double width, bool towardsLeft, bool lockPlate) {
    double const sign = towardsLeft ? -1 : 1, h = kWallFoot - kGateTop, left = towardsLeft ? -width : 0;
    TSwfShape& bars = d.Layer();
    bars.Begin(kIron);
    for (double x = 6; x < width - 6; x += 11) {
        double bx = sign * x - (towardsLeft ? 4 : 0);
        bars.Rectangle(Tw(bx), Tw(12), Tw(4), Tw(h - 12));
        bars.Polygon({{Tw(bx - 2), Tw(12)}, {Tw(bx + 6), Tw(12)}, {Tw(bx + 2), 0}});
    }
    TSwfShape& frame = d.Layer();
    frame.Begin(kIron);
    for (double y : {22.0, 80.0, h - 14}) frame.Rectangle(Tw(left + 4), Tw(y), Tw(width - 8), Tw(6));
    frame.Rectangle(Tw(left), Tw(8), Tw(4), Tw(h - 8));
    frame.Rectangle(Tw(left + width - 4), Tw(8), Tw(4), Tw(h - 8));
    if (!lockPlate) return;
    TSwfShape& lock = Inked(d, Rgb(0x6e645a));
    lock.Rectangle(Tw(sign * width - (towardsLeft ? 0 : 12)), Tw(72), Tw(12), Tw(24));
}

// A crescent moon round (0, 0).
void Moon(TSwfShape& s) {
    s.Begin(Rgb(0xfaf2d2));
    s.MoveTo(0, Tw(-14));
    s.CurveTo(Tw(-15), Tw(-14), Tw(-15), 0);
    s.CurveTo(Tw(-15), Tw(14), 0, Tw(14));
    s.CurveTo(Tw(-8), Tw(8), Tw(-8), 0);
    s.CurveTo(Tw(-8), Tw(-8), 0, Tw(-14));
}

// Wren's home: a cottage with its windows lit and its door open on the warm kitchen, its
// doorstep at (0, 0).
void Home(TDrawing& d) {
    TSwfShape& chimney = Inked(d, Rgb(0x6a4a3a));
    chimney.Rectangle(Tw(84), Tw(-290), Tw(28), Tw(80));
    TSwfShape& walls = Inked(d, Rgb(0xe2cca0));
    walls.Rectangle(Tw(-150), Tw(-198), Tw(300), Tw(198));
    walls.Begin(Rgb(0xffd890), kInk, kLine);  // the open door and the windows, lit
    walls.Rectangle(Tw(-34), Tw(-150), Tw(68), Tw(150));
    walls.Rectangle(Tw(-126), Tw(-150), Tw(60), Tw(50));
    walls.Rectangle(Tw(66), Tw(-150), Tw(60), Tw(50));
    TSwfShape& roof = Inked(d, Rgb(0x9a4a3a));
    roof.Polygon({{Tw(-172), Tw(-196)}, {Tw(0), Tw(-300)}, {Tw(172), Tw(-196)}});
    TSwfShape& door = Inked(d, Rgb(0x5a3a2a));  // swung in
    door.Polygon({{Tw(-34), Tw(-150)}, {Tw(-20), Tw(-140)}, {Tw(-20), Tw(-8)}, {Tw(-34), 0}});
    TSwfShape& bars = d.Layer();  // the windows' crosses
    bars.Begin(Rgb(0x8a6a4a));
    for (double x : {-96.0, 96.0}) {
        bars.Rectangle(Tw(x - 2), Tw(-150), Tw(4), Tw(50));
        bars.Rectangle(Tw(x - 30), Tw(-127), Tw(28), Tw(4));
        bars.Rectangle(Tw(x + 2), Tw(-127), Tw(28), Tw(4));
    }
}

// Through grandmother's gate at nightfall, the lantern lit, over the hills to her own home,
// where grandmother waits in the door with the birthday cake; "The End".
std::string Outro(TFontOutlines& serif, TFontOutlines& sans) {
    constexpr double kHome = 5.6;  // the garden fades into Wren's home
    TScene scene(11.0);
    TSwfShape sky;
    Sky(sky, Rgb(0x1c1c46), Rgb(0x4a3a70), Rgb(0xc8786e), 390);
    scene.Still(scene.Shape(sky));
    TSwfShape stars;
    Stars(stars);
    scene.Still(scene.Shape(stars));
    TSwfShape moon;
    Moon(moon);
    scene.Still(scene.Shape(moon), 660, 70);
    TSwfShape far;
    Hill(far, Rgb(0x463c60), 340, 560, 292, 330);
    scene.Still(scene.Shape(far));
    TSwfShape cottage;  // far off on the hill, home
    cottage.Begin(Rgb(0x8a7c78), kInk, kLine);
    cottage.Rectangle(Tw(-10), Tw(-12), Tw(20), Tw(12));
    cottage.Begin(Rgb(0x5a3040), kInk, kLine);
    cottage.Polygon({{Tw(-13), Tw(-11)}, {0, Tw(-22)}, {Tw(13), Tw(-11)}});
    cottage.Begin(kLampLight);
    cottage.Rectangle(Tw(-6), Tw(-9), Tw(5), Tw(5));
    scene.Still(scene.Shape(cottage), 560, 294);
    TSwfShape near;
    Hill(near, Rgb(0x34423a), 420, 260, 392, 410);
    scene.Still(scene.Shape(near));
    TSwfShape path;
    path.Begin(Rgb(0x7a6a5a), kInk, kLine);
    path.MoveTo(Tw(378), Tw(kWallFoot));
    path.CurveTo(Tw(392), Tw(380), Tw(552), Tw(298));
    path.LineTo(Tw(560), Tw(300));
    path.CurveTo(Tw(430), Tw(390), Tw(424), Tw(kWallFoot));
    path.LineTo(Tw(378), Tw(kWallFoot));
    scene.Still(scene.Shape(path));

    TDrawing wren;
    Wren(wren, true);
    std::vector<uint16_t> const wrenIds = scene.Shapes(wren);
    TDrawing glow;
    LanternGlow(glow);
    std::vector<uint16_t> const glowIds = scene.Shapes(glow);
    // From the lawn to the gateway, then beyond the wall up the path, smaller and smaller.
    auto toGate = [](double t) {
        double u = Ease(t, 0.8, 2.8);
        double bob = std::fabs(std::sin(t * 7.0)) * 4 * (u > 0 && u < 1 ? 1 : 0);
        return At(400, 650 - (650 - kWallFoot) * u - bob, 1.2 - 0.45 * u);
    };
    auto beyond = [](double t) {
        double u = Ease(t, 2.8, 5.2);
        double x = 400 + 20 * u + 135 * u * u, y = kWallFoot - 180 * u;
        double bob = std::fabs(std::sin(t * 7.0)) * 3 * (u < 1 ? 1 : 0) * (1 - u);
        return At(x, y - bob, 0.75 - 0.6 * u, 1.0 - Ease(t, 4.8, 5.3));
    };
    auto lantern = [](std::function<TPlacement(double)> feet) {
        return [feet](double t) {
            TPlacement p = feet(t);
            p.x += static_cast<float>(Tw(kLanternX) * p.scaleX);
            p.y += static_cast<float>(Tw(kLanternY) * p.scaleY);
            return p;
        };
    };
    scene.Add(wrenIds, beyond, 2.8, kHome);
    scene.Add(glowIds, lantern(beyond), 2.8, kHome);
    TSwfShape wall;
    Wall(wall);
    scene.Still(scene.Shape(wall));
    // The gate stands open, as Wren left it in the game: its leaves swung back against the
    // pillars, seen edge-on, swaying a little on their hinges.
    double const leafW = (kGateRight - kGateLeft) / 2;
    TDrawing leftLeaf, rightLeaf;
    GateLeaf(leftLeaf, leafW, false, true);
    GateLeaf(rightLeaf, leafW, true, false);
    auto open = [](double hinge, double phase) {
        return [hinge, phase](double t) {
            TPlacement p = At(hinge, kGateTop);
            p.scaleX = static_cast<float>(0.22 + 0.04 * std::sin(t * 1.3 + phase) * (1 - Ease(t, 0, 4)));
            return p;
        };
    };
    scene.Add(scene.Shapes(leftLeaf), open(kGateLeft, 0));
    scene.Add(scene.Shapes(rightLeaf), open(kGateRight, 1.7));
    TSwfShape lawn;
    lawn.Begin(Rgb(0x2e4434), kInk, kLine);
    lawn.Rectangle(Tw(-20), Tw(kWallFoot), Tw(840), Tw(140));
    lawn.Begin(Rgb(0x5e5448));  // the garden's path to the gate
    lawn.Polygon({{Tw(372), Tw(kWallFoot + 1)}, {Tw(428), Tw(kWallFoot + 1)}, {Tw(470), Tw(600)}, {Tw(330), Tw(600)}});
    scene.Still(scene.Shape(lawn));
    scene.Add(wrenIds, toGate, 0, 2.8);
    scene.Add(glowIds, lantern(toGate), 0, 2.8);

    // Home: the cottage, grandmother in the door with the cake, and Wren coming up the path.
    TSwfShape night;
    Sky(night, Rgb(0x1c1c46), Rgb(0x443a6c), Rgb(0x9a6a78), 430);
    scene.Add(TActor{scene.Shape(night), [](double) { return At(0, 0); }, kHome});
    scene.Add(TActor{scene.Shape(stars), [](double) { return At(0, 0); }, kHome});
    scene.Add(TActor{scene.Shape(moon), [](double) { return At(150, 90); }, kHome});
    TSwfShape hills;
    Hill(hills, Rgb(0x3e3658), 420, 300, 380, 400);
    scene.Add(TActor{scene.Shape(hills), [](double) { return At(0, 0); }, kHome});
    TSwfShape garden;
    garden.Begin(Rgb(0x34483a), kInk, kLine);
    garden.Rectangle(Tw(-20), Tw(500), Tw(840), Tw(120));
    garden.Begin(Rgb(0x6a5e50));  // the path to the door
    garden.Polygon({{Tw(-20), Tw(560)}, {Tw(300), Tw(540)}, {Tw(470), Tw(502)}, {Tw(530), Tw(502)}, {Tw(330), Tw(566)}, {Tw(-20), Tw(590)}});
    garden.Begin(Rgb(0xe8c880, 110));  // the light from the door
    garden.Polygon({{Tw(466), Tw(500)}, {Tw(534), Tw(500)}, {Tw(600), Tw(600)}, {Tw(400), Tw(600)}});
    scene.Add(TActor{scene.Shape(garden), [](double) { return At(0, 0); }, kHome});
    TDrawing home;
    Home(home);
    scene.Add(scene.Shapes(home), [](double) { return At(500, 500); }, kHome);
    TDrawing gran;
    Gran(gran);
    scene.Add(scene.Shapes(gran), [](double) { return At(500, 500); }, kHome);
    auto arrive = [](double t) {
        double u = Ease(t, kHome + 0.4, kHome + 3.2);
        double bob = std::fabs(std::sin(t * 7.0)) * 4 * (u > 0 && u < 1 ? 1 : 0);
        return At(-50 + 470 * u, 575 - 55 * u - bob, 1.0 - 0.05 * u);
    };
    scene.Add(wrenIds, arrive, kHome);
    scene.Add(glowIds, lantern(arrive), kHome);

    TSwfShape veil;
    veil.Begin(Rgb(0x120c24, 255));
    veil.Rectangle(0, 0, Tw(800), Tw(600));
    scene.Add(TActor{scene.Shape(veil),
                     [](double t) { return At(0, 0, 1, Ease(t, kHome - 0.8, kHome) * (1 - Ease(t, kHome, kHome + 0.8))); },
                     kHome - 0.8, kHome + 0.8});
    // "The End" in the sky above the roof, whose ridge is at y 200.
    Title(serif, sans, scene, "The End", nullptr, 9.0, 120);
    return scene.Write(Rgb(0x1c1c46));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "intro") != 0 && std::strcmp(argv[1], "outro") != 0)) {
        std::fprintf(stderr, "usage: qmswf intro|outro OUTPUT.swf [FONT-FOLDER]\n");
        return 2;
    }
    std::string fonts = argc > 3 ? argv[3] : "/usr/share/fonts/truetype/dejavu";
    TFontOutlines serif((fonts + "/DejaVuSerif-Bold.ttf").c_str());
    TFontOutlines sans((fonts + "/DejaVuSans-Bold.ttf").c_str());
    if (!serif.IsValid() || !sans.IsValid()) return 1;
    std::string movie = std::strcmp(argv[1], "intro") == 0 ? Intro(serif, sans) : Outro(serif, sans);
    std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(movie.data(), static_cast<std::streamsize>(movie.size()));
        if (!out) {
            std::fprintf(stderr, "qmswf: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "qmswf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
