// The items' pictures for the bag: 64 x 64 each, inked like the props.
#include "assetgen/rooms.h"
#include "assetgen/story.h"

namespace assetgen {

namespace {

// Each function here paints one bag item on a fresh 64 by 64 canvas, and DrawItemIcons collects
// the results under the string keys by which other code finds them. Shapes are laid down back to
// front, so a later call covers an earlier one and the order of the lines is part of the picture.
// Items with two states share one function with a flag, which keeps both pictures aligned when one
// replaces the other.
Canvas Icon() { return Canvas(64, 64); }

Canvas Note() {
    Canvas c = Icon();
    // The ink border is the strip left showing between this polygon and the smaller paper one laid
    // over it, so both need changing together.
    c.Polygon({10, 8, 50, 4, 56, 56, 14, 60}, kOutline);
    c.Polygon({13, 11, 48, 7, 53, 53, 16, 57}, kPaper);
    for (int i = 0; i < 5; ++i) Line(c, 19, float(18 + i * 8), 46, float(16 + i * 8), 1.5f, Rgba{110, 90, 150, 255});
    return c;
}

Canvas Twine() {
    Canvas c = Icon();
    Blob(c, 32, 34, 20, 16, Rgba{210, 190, 140, 255}, kOutline);
    for (int i = 0; i < 5; ++i) Line(c, float(16 + i * 7), 22, float(14 + i * 8), 48, 1.5f, Rgba{170, 150, 100, 255});
    Line(c, 50, 40, 60, 58, 2, Rgba{210, 190, 140, 255});
    return c;
}

Canvas Reeds(bool tied) {
    Canvas c = Icon();
    // The stalks spread from a narrow foot to a wide top: the first runs from x 24 up to 14, the
    // seventh from x 42 up to 50.
    for (int i = 0; i < 7; ++i) Line(c, float(24 + i * 3), 60, float(14 + i * 6), 6, 3, Rgba{170, 160, 80, 255});
    if (tied) {
        c.Rect(22, 36, 46, 42, Rgba{210, 190, 140, 255});
        c.Frame(22, 36, 46, 42, 1, kOutline);
    }
    // Inking comes last so that it takes in the whole bundle; whatever a caller adds afterwards,
    // like the torch's flame, has to bring its own rim.
    return Inked(c, kOutline, 1);
}

Canvas Torch(bool lit) {
    // An unlit torch is exactly the tied bundle of reeds, so a change to Reeds(true) changes both
    // torches as well.
    Canvas c = Reeds(true);
    if (lit) {
        Blob(c, 32, 12, 12, 12, Rgba{255, 160, 40, 255}, Rgba{255, 220, 120, 255}, 3);
        c.Circle(24, 4, 4, Rgba{160, 160, 160, 180});
        c.Circle(40, 2, 5, Rgba{170, 170, 170, 160});
    }
    return c;
}

Canvas Jar(bool honey) {
    Canvas c = Icon();
    Box(c, 14, 18, 50, 60, honey ? Rgba{240, 170, 30, 255} : Rgba{200, 225, 235, 255}, kOutline, 3);
    Box(c, 12, 8, 52, 20, Rgba{200, 80, 70, 255}, kOutline, 2);
    if (honey) c.Rect(20, 26, 26, 52, Rgba{255, 220, 120, 255});
    return c;
}

Canvas Broom() {
    Canvas c = Icon();
    Line(c, 52, 4, 26, 40, 4, kDarkWood);
    c.Polygon({14, 34, 32, 44, 22, 62, 2, 52}, kOutline);
    c.Polygon({16, 38, 29, 45, 21, 58, 6, 51}, Rgba{210, 180, 100, 255});
    return c;
}

Canvas Kite() {
    Canvas c = Icon();
    c.Polygon({32, 2, 58, 28, 32, 50, 6, 28}, kOutline);
    c.Polygon({32, 7, 53, 28, 32, 45, 11, 28}, Rgba{230, 70, 60, 255});
    // Covers only the upper right quarter of the red diamond, from its top and right corners to
    // the middle.
    c.Polygon({32, 7, 53, 28, 32, 28}, Rgba{250, 200, 60, 255});
    Line(c, 32, 50, 40, 62, 2, kOutline);
    return c;
}

Canvas Rod() {
    Canvas c = Icon();
    Line(c, 8, 58, 56, 6, 4, kDarkWood);
    Line(c, 56, 6, 58, 40, 1, Rgba{230, 230, 230, 255});
    Blob(c, 58, 44, 4, 4, Rgba{230, 50, 40, 255}, kOutline, 1);
    Blob(c, 18, 48, 6, 6, Rgba{120, 120, 130, 255}, kOutline, 1);
    return c;
}

Canvas Thimble() {
    Canvas c = Icon();
    c.Polygon({18, 56, 46, 56, 42, 18, 22, 18}, kOutline);
    c.Polygon({21, 53, 43, 53, 40, 21, 24, 21}, Rgba{210, 215, 225, 255});
    Blob(c, 32, 19, 10, 5, Rgba{210, 215, 225, 255}, kOutline, 2);
    for (int y = 26; y < 50; y += 6)
        for (int x = 25; x < 40; x += 5) c.Circle(float(x), float(y), 1, Rgba{150, 150, 165, 255});
    c.Rect(24, 26, 27, 46, Rgba{255, 255, 255, 160});
    return c;
}

Canvas Coin() {
    Canvas c = Icon();
    Blob(c, 32, 32, 20, 20, kBrass, kOutline, 3);
    c.Circle(32, 32, 14, Shade(kBrass, 0.85f));
    c.Rect(29, 22, 35, 42, kBrass);
    return c;
}

Canvas Spectacles() {
    Canvas c = Icon();
    // The lenses reach from x 8 to 32 and from 32 to 56, so they just touch; the bridge is drawn
    // after the loop to lie over both rims.
    for (float x : {20.f, 44.f}) {
        Blob(c, x, 34, 12, 10, Rgba{200, 230, 245, 255}, kOutline, 3);
        c.Circle(x - 4, 30, 3, Rgba{255, 255, 255, 200});
    }
    Line(c, 30, 32, 34, 32, 3, kOutline);
    Line(c, 6, 30, 2, 22, 3, kOutline);
    Line(c, 58, 30, 62, 22, 3, kOutline);
    return c;
}

Canvas Lantern(bool lit) {
    Canvas c = Icon();
    Line(c, 32, 2, 32, 10, 2, kOutline);
    Box(c, 18, 10, 46, 16, kBrass, kOutline, 2);
    Box(c, 20, 16, 44, 52, lit ? Rgba{255, 230, 150, 255} : Rgba{190, 200, 210, 255}, kOutline, 2);
    if (lit) Blob(c, 32, 36, 5, 9, Rgba{255, 160, 40, 255}, Rgba{255, 210, 90, 255}, 2);
    else Line(c, 32, 40, 32, 46, 2, kOutline);
    Box(c, 16, 52, 48, 60, kBrass, kOutline, 2);
    return c;
}

}  // namespace

// The medals look up "honey", "kite", "thimble", "specs" and "broom" by these keys, and a key not
// found there sets gFailed, so rename them in both places.
std::vector<ItemIcon> DrawItemIcons() {
    return {{"note", Note()},        {"twine", Twine()},    {"reeds", Reeds(false)},    {"torch", Torch(false)},
            {"smoketorch", Torch(true)}, {"jar", Jar(false)}, {"honey", Jar(true)},      {"broom", Broom()},
            {"kite", Kite()},        {"rod", Rod()},        {"thimble", Thimble()},     {"coin", Coin()},
            {"specs", Spectacles()}, {"lantern", Lantern(false)}, {"lantern_lit", Lantern(true)}};
}

}  // namespace assetgen
