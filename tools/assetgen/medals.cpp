// The awards' medals (gfx/<award>.png, 96 x 96): a gold disc, each with an emblem of what it
// was earned for, most of them the bag's own picture of the thing found; the grey medal of an
// award still to be won, and the plain medal the awards screen falls back on.
#include "assetgen/medals.h"

#include <map>

namespace assetgen {

namespace {

constexpr Rgba kGold{235, 190, 40, 255};
constexpr Rgba kMedalFace{250, 220, 90, 255};
constexpr Rgba kEmblemInk{200, 120, 20, 255};
constexpr int kSide = 96;
constexpr float kCentre = kSide / 2.f;

Canvas Disc() {
    Canvas medal(kSide, kSide);
    medal.Circle(kCentre, kCentre, 44, kGold);
    medal.Circle(kCentre, kCentre, 34, kMedalFace);
    return medal;
}

// A picture made smaller (to w x h), each new pixel the mean of those it covers, weighed by
// their opacity so that the edges do not darken.
Canvas Smaller(Canvas const& picture, int w, int h) {
    Canvas out(w, h);
    float const sx = float(picture.W()) / float(w), sy = float(picture.H()) / float(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int v = int(float(y) * sy); v < int(float(y + 1) * sy); ++v)
                for (int u = int(float(x) * sx); u < int(float(x + 1) * sx); ++u, ++n) {
                    Rgba p = picture.At(u, v);
                    float k = p.a / 255.f;
                    r += p.r * k, g += p.g * k, b += p.b * k, a += k;
                }
            if (a <= 0) continue;
            auto channel = [a](float v) { return uint8_t(std::lround(std::min(255.f, v / a))); };
            out.Plot(x, y, Rgba{channel(r), channel(g), channel(b), uint8_t(std::lround(255 * a / float(n)))});
        }
    return out;
}

// The medal with a picture of side `size` in its middle (moved by dx, dy).
Canvas WithPicture(Canvas const& picture, int size, int dx = 0, int dy = 0) {
    Canvas medal = Disc();
    int h = picture.H() * size / picture.W();
    medal.Blit(Smaller(picture, size, h), (kSide - size) / 2 + dx, (kSide - h) / 2 + dy);
    return medal;
}

// The way home: a house.
Canvas Home() {
    Canvas medal = Disc();
    medal.Polygon({24, 50, 48, 26, 72, 50}, Rgba{200, 70, 40, 255});
    medal.Rect(32, 50, 64, 72, kEmblemInk);
    medal.Rect(44, 58, 52, 72, Rgba{120, 60, 20, 255});
    return medal;
}

// The house key and the stone hare it lay under.
Canvas HareAndKey(Canvas const& houseKey) {
    Canvas medal = Disc();
    Rgba const stone = kStoneGrey;
    Blob(medal, 44, 44, 14, 10, stone, kOutline, 1.5f);
    Blob(medal, 57, 36, 7, 6, stone, kOutline, 1.5f);
    Blob(medal, 55, 24, 2, 7, stone, kOutline, 1.5f);
    Blob(medal, 60, 24, 2, 7, stone, kOutline, 1.5f);
    medal.Circle(59, 35, 1.3f, kOutline);
    medal.Blit(Smaller(Inked(houseKey, kOutline, 2), 44, 22), 26, 54);
    return medal;
}

// The raven, a shiny thing in its beak.
Canvas Raven() {
    Canvas medal = Disc();
    Rgba const black{44, 42, 58, 255};
    medal.Polygon({30, 56, 18, 70, 36, 62}, black);                   // the tail
    Blob(medal, 44, 52, 16, 11, black, kOutline, 1);                  // the body
    Blob(medal, 58, 38, 9, 8, black, kOutline, 1);                    // the head
    medal.Polygon({65, 35, 76, 40, 65, 42}, Rgba{230, 170, 40, 255}); // the beak
    medal.Circle(60, 36, 1.8f, Rgba{255, 255, 255, 255});
    Blob(medal, 76, 44, 4, 4, Rgba{220, 225, 235, 255}, kOutline, 1);  // the thimble's glint
    medal.Circle(75, 43, 1.3f, Rgba{255, 255, 255, 255});
    Line(medal, 40, 63, 38, 72, 2, kOutline);
    Line(medal, 48, 63, 50, 72, 2, kOutline);
    return medal;
}

// The workshop's dial lock: a brass plate, three dials.
Canvas DialLock() {
    Canvas medal = Disc();
    Box(medal, 26, 30, 70, 66, Rgba{196, 140, 40, 255}, kOutline, 2);
    for (int i = 0; i < 3; ++i) {
        float x = 35 + i * 13.f;
        Blob(medal, x, 44, 4.5f, 4.5f, Rgba{250, 245, 230, 255}, kOutline, 1.5f);
        Line(medal, x, 44, x + (i == 1 ? -2.f : 2.f), 40, 1.2f, kOutline);
    }
    Box(medal, 40, 54, 56, 60, Shade(kBrass, 0.7f), kOutline, 1);  // the handle
    return medal;
}

// A fish on the line.
Canvas Fish() {
    Canvas medal = Disc();
    Rgba const scales{120, 160, 200, 255};
    Line(medal, 58, 20, 58, 38, 1.2f, kOutline);
    medal.Polygon({22, 38, 34, 50, 22, 62}, kOutline);
    medal.Polygon({24, 42, 32, 50, 24, 58}, Shade(scales, 0.85f));
    Blob(medal, 50, 50, 20, 10, scales, kOutline, 2);
    medal.Polygon({44, 42, 54, 44, 46, 50}, Shade(scales, 1.2f));
    medal.Circle(62, 47, 2, kOutline);
    Line(medal, 58, 38, 66, 45, 1.2f, kOutline);  // the line to its mouth
    return medal;
}

// The lane's well: a roof on two posts over a ring of stones.
Canvas Well() {
    Canvas medal = Disc();
    Box(medal, 33, 32, 37, 56, kDarkWood, kOutline, 1);
    Box(medal, 59, 32, 63, 56, kDarkWood, kOutline, 1);
    medal.Polygon({26, 34, 48, 20, 70, 34}, kOutline);
    medal.Polygon({29, 32, 48, 23, 67, 32}, Rgba{170, 70, 56, 255});
    Line(medal, 48, 38, 48, 46, 1, kOutline);
    Box(medal, 45, 46, 51, 51, kWood, kOutline, 1);
    Box(medal, 28, 54, 68, 72, kStoneGrey, kOutline, 2);
    for (int x = 36; x < 66; x += 10) medal.Rect(x, 56, x + 1, 70, Shade(kStoneGrey, 0.7f));
    return medal;
}

// A question mark of height about 3.2 r, its hook round (cx, cy).
void QuestionMark(Canvas& c, float cx, float cy, float r, float width, Rgba ink) {
    float const pi = 3.14159265f;
    float lastX = 0, lastY = 0;
    for (int i = 0; i <= 24; ++i) {
        float a = pi * (1.1f - 1.55f * float(i) / 24.f);  // from the left, over the top, round to below
        float x = cx + r * std::cos(a), y = cy - r * std::sin(a);
        if (i) Line(c, lastX, lastY, x, y, width, ink);
        lastX = x, lastY = y;
    }
    Line(c, lastX, lastY, cx, cy + r * 1.05f, width, ink);
    Line(c, cx, cy + r * 1.05f, cx, cy + r * 1.45f, width, ink);
    c.Circle(cx, cy + r * 2.15f, width * 0.7f, ink);
}

// No hint asked for: a question in a speech bubble, crossed out.
Canvas NoHints() {
    Canvas medal = Disc();
    Blob(medal, 48, 44, 22, 17, Rgba{255, 255, 250, 255}, kOutline, 2);
    medal.Polygon({36, 58, 46, 60, 30, 70}, kOutline);
    medal.Polygon({37, 57, 44, 58, 33, 66}, Rgba{255, 255, 250, 255});
    QuestionMark(medal, 48, 38, 7, 3.5f, Rgba{110, 90, 150, 255});
    Line(medal, 30, 64, 66, 26, 5, Rgba{200, 50, 40, 255});
    return medal;
}

Canvas Icon(std::vector<ItemIcon> const& icons, std::string const& key) {
    for (ItemIcon const& icon : icons)
        if (icon.key == key) return icon.image;
    std::fprintf(stderr, "qmassetgen: no item icon \"%s\" for a medal\n", key.c_str());
    gFailed = true;
    return Canvas(64, 64);
}

}  // namespace

void DrawMedals(fs::path const& assets, std::vector<ItemIcon> const& icons, Canvas const& houseKey) {
    std::map<std::string, Canvas> const medals = {
        {"award_key", HareAndKey(houseKey)},
        {"award_honey", WithPicture(Icon(icons, "honey"), 50)},
        {"award_kite", WithPicture(Icon(icons, "kite"), 52, 0, 2)},
        {"award_fish", WithPicture(Icon(icons, "thimble"), 60, 0, -2)},
        {"award_raven", Raven()},
        {"award_specs", WithPicture(Icon(icons, "specs"), 54)},
        {"award_lock", DialLock()},
        {"award_end", Home()},
        {"award_angler", Fish()},
        {"award_well", Well()},
        {"award_tidy", WithPicture(Icon(icons, "broom"), 60, 2, 0)},
        {"award_nohints", NoHints()},
    };
    for (auto const& [name, medal] : medals) Save(medal, assets / ("gfx/" + name + ".png"));
    Canvas noAward(kSide, kSide);
    noAward.Circle(kCentre, kCentre, 44, Rgba{120, 120, 120, 160});
    noAward.Circle(kCentre, kCentre, 34, Rgba{150, 150, 150, 160});
    QuestionMark(noAward, kCentre, 38, 11, 6, Rgba{90, 90, 90, 200});
    Save(noAward, assets / "gfx/award_none.png");
    Save(Disc(), assets / "gfx/award_generic.png");
}

}  // namespace assetgen
