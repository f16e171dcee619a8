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

TColor const kInk = Rgb(0x2a1a26);
unsigned const kLine = 40;  // two pixels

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
void House(TSwfShape& s) {
    s.Begin(Rgb(0x6a4a3a), kInk, kLine);  // chimney
    s.Rectangle(Tw(60), Tw(-150), Tw(22), Tw(50));
    s.Begin(Rgb(0xd8b48a), kInk, kLine);  // walls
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

// A figure standing on (0, 0), about 130 pixels tall: dress, arms, head and hair.
void Figure(TSwfShape& s, TColor dress, TColor hair, bool bun) {
    s.Begin(Rgb(0x3a2a2a), kInk, kLine);  // legs
    s.Rectangle(Tw(-13), Tw(-40), Tw(10), Tw(40));
    s.Rectangle(Tw(3), Tw(-40), Tw(10), Tw(40));
    s.Begin(dress, kInk, kLine);
    s.Polygon({{Tw(-30), Tw(-36)}, {Tw(-14), Tw(-100)}, {Tw(14), Tw(-100)}, {Tw(30), Tw(-36)}});
    s.Begin(Rgb(0xf0c8a0), kInk, kLine);  // head
    s.Ellipse(0, Tw(-114), Tw(15), Tw(16));
    s.Begin(hair, kInk, kLine);
    s.Polygon({{Tw(-16), Tw(-112)}, {Tw(-14), Tw(-128)}, {Tw(0), Tw(-133)}, {Tw(14), Tw(-128)},
               {Tw(16), Tw(-112)}, {Tw(10), Tw(-124)}, {Tw(-10), Tw(-124)}});
    if (bun) s.Ellipse(0, Tw(-134), Tw(8), Tw(7));
    else s.Polygon({{Tw(-16), Tw(-114)}, {Tw(-20), Tw(-86)}, {Tw(-10), Tw(-92)}, {Tw(-10), Tw(-112)}});
}

// An arm hanging from the shoulder at (0, 0).
void Arm(TSwfShape& s, TColor sleeve) {
    s.Begin(sleeve, kInk, kLine);
    s.Rectangle(Tw(-4), 0, Tw(8), Tw(34));
    s.Begin(Rgb(0xf0c8a0), kInk, kLine);
    s.Ellipse(0, Tw(37), Tw(5), Tw(5));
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
    TSwfShape houseShape;
    House(houseShape);
    scene.Still(scene.Shape(houseShape), 600, 350);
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

    TSwfShape wren;
    Figure(wren, Rgb(0x3f6fa0), Rgb(0x7a3b22), false);
    uint16_t wrenId = scene.Shape(wren);
    // Along the lane, smaller as she nears the house.
    auto walk = [](double t) {
        double u = Ease(t, 0, 4.6);
        double x = -40 + (470 + 40) * u, y = 575 - 150 * u;
        double bob = std::fabs(std::sin(t * 7.0)) * 4 * (u < 1 ? 1 : 0);
        return At(x, y - bob, 1.0 - 0.45 * u);
    };
    scene.Add(TActor{wrenId, walk});
    TSwfShape veil;
    veil.Begin(Rgb(0x1a1230, 255));
    veil.Rectangle(0, 0, Tw(800), Tw(600));
    uint16_t veilId = scene.Shape(veil);
    scene.Add(TActor{veilId, [](double t) { return At(0, 0, 1, 0.45 * Ease(t, 3.2, 4.2)); }, 3.2});
    Title(serif, sans, scene, "Tinderloft", "The Garden Key", 3.4, 250);
    return scene.Write(Rgb(0x2b2352));
}

// The gate in grandmother's garden wall opens on the morning hills; Wren goes through and over
// the hills towards home while grandmother waves from the gate; "The End".
std::string Outro(TFontOutlines& serif, TFontOutlines& sans) {
    TScene scene(7.5);
    TSwfShape sky;
    Sky(sky, Rgb(0x6fa6d8), Rgb(0xf4c48e), Rgb(0xffe2a8), 420);
    scene.Still(scene.Shape(sky));
    TSwfShape sun;
    sun.Begin(Rgb(0xfff0b0), Rgb(0xf0b060), kLine);
    sun.Ellipse(0, 0, Tw(40), Tw(40));
    uint16_t sunId = scene.Shape(sun);
    scene.Add(TActor{sunId, [](double t) { return At(560, 250 - 60 * Ease(t, 0, 7), 1); }});
    TSwfShape far;
    Hill(far, Rgb(0x7aa060), 330, 520, 260, 300);
    scene.Still(scene.Shape(far));
    TSwfShape path;
    path.Begin(Rgb(0xc9a070), kInk, kLine);
    path.MoveTo(Tw(370), Tw(600));
    path.CurveTo(Tw(400), Tw(400), Tw(515), Tw(262));
    path.LineTo(Tw(525), Tw(262));
    path.CurveTo(Tw(440), Tw(420), Tw(450), Tw(600));
    path.LineTo(Tw(370), Tw(600));
    scene.Still(scene.Shape(path));

    TSwfShape wren;
    Figure(wren, Rgb(0x3f6fa0), Rgb(0x7a3b22), false);
    uint16_t wrenId = scene.Shape(wren);
    auto walk = [](double t) {
        double u = Ease(t, 1.4, 5.6);
        double x = 410 + 110 * u, y = 590 - 325 * u;
        double bob = std::fabs(std::sin(t * 7.0)) * 4 * (u > 0 && u < 1 ? 1 : 0);
        return At(x, y - bob, 1.0 - 0.8 * u, 1.0 - Ease(t, 5.4, 6.0));
    };
    scene.Add(TActor{wrenId, walk, 0, 6.0});

    // The wall with its opening, and the gate's door swinging open on its left hinge.
    TSwfShape wall;
    wall.Begin(Rgb(0xb07a58), kInk, kLine);
    wall.Polygon({{Tw(-20), Tw(300)}, {Tw(330), Tw(300)}, {Tw(330), Tw(620)}, {Tw(-20), Tw(620)}});
    wall.Polygon({{Tw(490), Tw(300)}, {Tw(820), Tw(300)}, {Tw(820), Tw(620)}, {Tw(490), Tw(620)}});
    wall.Begin(Rgb(0x8a5a40), kInk, kLine);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 9; ++col) {
            double x = col * 90 + (row % 2) * 45 - 30;
            if (x + 70 > 330 && x < 490) continue;
            wall.Rectangle(Tw(x), Tw(312 + row * 48), Tw(70), Tw(34));
        }
    wall.Begin(Rgb(0x5a7a3a), kInk, kLine);  // ivy over the arch
    for (int i = 0; i < 7; ++i) wall.Ellipse(Tw(300 + i * 37), Tw(298 + (i % 2) * 8), Tw(26), Tw(18));
    scene.Still(scene.Shape(wall));
    TSwfShape door;
    door.Begin(Rgb(0x6a4a2e), kInk, kLine);
    door.Rectangle(0, Tw(310), Tw(160), Tw(290));
    door.Begin(Rgb(0x4a3220), kInk, kLine);
    for (int plank = 1; plank < 4; ++plank) door.Rectangle(Tw(plank * 40 - 2), Tw(310), Tw(4), Tw(290));
    door.Begin(Rgb(0xe0b040), kInk, kLine);
    door.Ellipse(Tw(140), Tw(460), Tw(7), Tw(7));
    uint16_t doorId = scene.Shape(door);
    scene.Add(TActor{doorId, [](double t) {
                         TPlacement p = At(330, 0);
                         p.scaleX = static_cast<float>(1.0 - 0.85 * Ease(t, 0.2, 1.4));
                         return p;
                     }});

    TSwfShape granny;
    Figure(granny, Rgb(0x8a4a6a), Rgb(0xd8d0c8), true);
    uint16_t grannyId = scene.Shape(granny);
    scene.Still(grannyId, 600, 590);
    TSwfShape arm;
    Arm(arm, Rgb(0x8a4a6a));
    uint16_t armId = scene.Shape(arm);
    scene.Add(TActor{armId, [](double t) { return At(616, 494, 1, 1, M_PI + 0.7 + 0.4 * std::sin(t * 6.0)); }});

    Title(serif, sans, scene, "The End", nullptr, 5.6, 200);
    return scene.Write(Rgb(0x6fa6d8));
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
