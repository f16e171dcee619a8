// Out of doors and the workshop: grandmother's garden with its wall and gate, the pond, and her
// workshop in the garden shed, with their props, walk meshes and click zones.
#include "assetgen/rooms.h"

namespace assetgen {

namespace {

// The garden's layout, shared by its pictures, its walk mesh and its click zones: a stone wall
// across the back with a gateway in it, the lawn in front.
constexpr int kWallTop = 236, kWallFoot = 372;
constexpr int kGatewayLeft = 548, kGatewayRight = 652;
constexpr int kGateW = kGatewayRight - kGatewayLeft, kGateH = 160;
constexpr Rgba kStone{158, 146, 128, 255};
constexpr Rgba kMortar{118, 108, 94, 255};
constexpr Rgba kIron = kIronBar;
constexpr float kMoonX = 700, kMoonY = 56;
constexpr int kGlowFoot = 250;  // the sky's glow ends behind the hills beyond the wall
constexpr int kWallLeft = 170, kWallCap = 8;
// The back door of the house at the left, 120 x 232, and the shed's door, 80 x 134, in frames
// drawn into the garden's picture; the shed's lit window.
constexpr int kBackDoorX = 30, kBackDoorY = 148, kBackDoorW = 120, kBackDoorH = 232;
constexpr int kShedDoorX = 1008, kShedDoorY = 250, kShedDoorW = 80, kShedDoorH = 134;
constexpr int kShedWindowX = 1110, kShedWindowY = 200;
// The apple tree, the raven's perch: the middle and the foot of its trunk, and the size of its
// crown (LeafyTree's r).
constexpr int kAppleTreeX = 820, kAppleTreeFoot = 392, kAppleTreeR = 70;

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
            gate.Rect(x1 - 4, 92, x1, 102, kOutline);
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

// Wooden planks, upright, with a grain.
void Planks(Canvas& c, int x0, int y0, int x1, int y1, Rgba wood) {
    c.Rect(x0, y0, x1, y1, wood);
    for (int x = x0; x < x1; x += 36) {
        c.Rect(x, y0, x + 2, y1, Shade(wood, 0.65f));
        for (int k = 0; k < 3; ++k) {
            int y = y0 + int(Hash(x, k) % uint32_t(std::max(1, y1 - y0 - 30)));
            c.Rect(x + 10 + k * 6, y, x + 12 + k * 6, y + 24, Shade(wood, 0.85f));
        }
    }
}

}  // namespace

void DrawGarden(fs::path const& assets, fs::path const& sources) {
    constexpr int W = 1200;
    // Nearly dark: the sunset's last glow low over the hills beyond the wall, a new moon.
    Canvas c(W, 600);
    DuskSky(c, 0, 0, W, kGlowFoot, 0.7f);
    c.Rect(0, kGlowFoot, W, 330, c.At(0, kGlowFoot - 1));
    Rgba const behindMoon = c.At(kMoonX + 6, kMoonY - 4);
    c.Circle(kMoonX, kMoonY, 13, Rgba{250, 244, 214, 255});
    c.Circle(kMoonX + 6, kMoonY - 4, 12, behindMoon);
    // the country beyond the wall, dark against the glow: hills and, far off, the cottage of
    // Wren's home with a light in its window
    c.Ellipse(250, 300, 330, 90, Rgba{84, 72, 112, 255});
    c.Ellipse(700, 290, 300, 80, Rgba{76, 66, 104, 255});
    c.Ellipse(1100, 300, 260, 80, Rgba{80, 70, 108, 255});
    c.Rect(0, 330, W, kWallFoot, Rgba{62, 70, 84, 255});
    c.Rect(586, 206, 614, 226, Rgba{150, 136, 132, 255});
    c.Polygon({582, 207, 600, 193, 618, 207}, Rgba{104, 50, 56, 255});
    c.Rect(597, 214, 603, 226, Rgba{60, 44, 40, 255});
    c.Rect(589, 210, 594, 215, kLitWindow);
    c.Polygon({592, 372, 608, 372, 603, 226, 597, 226}, Rgba{130, 116, 112, 255});  // the lane beyond

    // The garden itself, drawn in the colours of day and then put in the evening's light.
    Canvas land(W, 600);
    Grass(land, 0, kWallFoot - 2, W, 600, Rgba{80, 170, 70, 255}, Rgba{40, 120, 40, 255});
    StoneWall(land, kWallLeft, kWallTop, kGatewayLeft - 28, kWallFoot);
    StoneWall(land, kGatewayRight + 28, kWallTop, 930, kWallFoot);
    land.Rect(kWallLeft, kWallTop - kWallCap, kGatewayLeft - 28, kWallTop, Shade(kStone, 0.8f));
    land.Rect(kGatewayRight + 28, kWallTop - kWallCap, 930, kWallTop, Shade(kStone, 0.8f));
    Pillar(land, kGatewayLeft - 28, kGatewayLeft, kWallTop - 30, kWallFoot);
    Pillar(land, kGatewayRight, kGatewayRight + 28, kWallTop - 30, kWallFoot);
    for (int x : {kGatewayLeft - 2, kGatewayRight - 3}) {
        land.Rect(x, kWallFoot - 120, x + 5, kWallFoot - 112, kIron);
        land.Rect(x, kWallFoot - 40, x + 5, kWallFoot - 32, kIron);
    }
    // the back of the house at the left, brick, with its door frame (the door is an actor)
    land.Rect(0, 60, 172, 380, Rgba{170, 90, 70, 255});
    for (int y = 64; y < 380; y += 12)
        for (int x = (y / 12 % 2) * 12; x < 172; x += 24) land.Rect(x, y, std::min(x + 22, 172), y + 10, Rgba{186, 104, 80, 255});
    land.Rect(kBackDoorX - 6, kBackDoorY - 8, kBackDoorX + kBackDoorW + 6, kBackDoorY + kBackDoorH, kOutline);
    // the apple tree, the raven's perch, with a nest in the fork
    constexpr int treeX = kAppleTreeX, treeFoot = kAppleTreeFoot;
    LeafyTree(land, treeX, treeFoot, kAppleTreeR, Rgba{70, 150, 60, 255});
    for (int i = 0; i < 9; ++i)
        Blob(land, float(treeX - 60 + Hash(i, 1) % 120), float(treeFoot - 212 + Hash(i, 2) % 90), 6, 6,
             Rgba{220, 40, 40, 255}, kOutline, 1);
    Blob(land, treeX + 40, treeFoot - 162, 24, 9, Rgba{130, 100, 60, 255}, kOutline);
    // the workshop shed at the right: planks, a roof, a window; its door is an actor
    Planks(land, 940, 160, 1180, 384, Rgba{150, 110, 70, 255});
    land.Frame(940, 160, 1180, 384, 3, kOutline);
    land.Polygon({920, 166, 1060, 90, 1200, 166}, kOutline);
    land.Polygon({928, 162, 1060, 96, 1192, 162}, Rgba{90, 100, 110, 255});
    land.Rect(kShedDoorX - 2, kShedDoorY - 4, kShedDoorX + kShedDoorW + 6, kShedDoorY + kShedDoorH, kOutline);
    // flower beds along the wall and a gap in the hedge at the right: the path to the pond
    for (int i = 0; i < 80; ++i) {
        int x = 180 + i * 13 + (i % 3) * 4;
        if ((x > 250 && x < 360) || (x > 500 && x < 700) || x > 930) continue;
        land.Circle(float(x), float(kWallFoot + 3 + (i % 2) * 3), 5, i % 2 ? Rgba{240, 120, 160, 255} : Rgba{250, 220, 90, 255});
    }
    land.Polygon({1130, 600, 1200, 600, 1200, 420, 1170, 420}, Rgba{200, 180, 140, 255});
    land.Polygon({330, 600, 470, 600, 640, kWallFoot, 560, kWallFoot}, Rgba{200, 180, 140, 255});
    DuskLight(land);
    c.Blit(land, 0, 0);
    // the shed's window, lit from inside by the workshop's candle
    PanedWindow(c, kShedWindowX, kShedWindowY, 50, 50, kLitWindow, Shade(kLitWindow, 0.85f));
    Save(c, assets / "quest/garden/garden_bg.png");

    Save(Gate(false), assets / "quest/garden/gate.png");
    Save(Gate(true), assets / "quest/garden/gate_open.png");
    Save(Door(kBackDoorW, kBackDoorH, false, Rgba{120, 70, 30, 255}, Rgba{150, 110, 70, 255}),
         assets / "quest/garden/backdoor.png");
    Save(Door(kShedDoorW, kShedDoorH, false, Rgba{110, 120, 90, 255}, Rgba{60, 50, 40, 255}),
         assets / "quest/garden/sheddoor.png");
    Save(Door(kShedDoorW, kShedDoorH, true, Rgba{110, 120, 90, 255}, Rgba{230, 200, 140, 255}),
         assets / "quest/garden/sheddoor_open.png");
    // the shed door's lock: a brass plate with three dials
    Canvas lock(34, 44);
    Box(lock, 0, 0, 34, 44, kBrass, kOutline, 2);
    for (int i = 0; i < 3; ++i) Blob(lock, 17, float(9 + i * 13), 4, 4, Rgba{60, 50, 40, 255}, kOutline, 1);
    Save(lock, assets / "quest/garden/dials.png");
    // the hive: a straw skep on a stand
    Canvas hive(80, 100);
    Box(hive, 8, 74, 72, 82, kWood, kOutline, 2);
    Box(hive, 14, 82, 22, 100, kWood, kOutline, 2);
    Box(hive, 58, 82, 66, 100, kWood, kOutline, 2);
    hive.Ellipse(40, 44, 36, 36, kOutline);
    hive.Ellipse(40, 44, 33, 33, Rgba{214, 170, 80, 255});
    hive.Rect(4, 60, 76, 76, kClear);
    for (int y = 16; y < 74; y += 9) hive.Rect(8, y, 72, y + 2, Rgba{170, 130, 50, 255});
    Blob(hive, 40, 66, 6, 4, Rgba{40, 30, 20, 255}, kOutline, 1);
    Save(Inked(hive, kOutline, 1), assets / "quest/garden/hive.png");
    // the way to the pond: stepping stones through the hedge
    Canvas path(70, 90);
    for (int i = 0; i < 4; ++i) Blob(path, float(20 + i * 12), float(80 - i * 20), 12, 6, kStoneGrey, kOutline, 1.5f);
    Save(path, assets / "quest/garden/pondpath.png");

    // The hero comes in from the hall by the back door, up from the pond or out of the shed.
    WriteFloor(sources, "quest/garden/garden", 40, 390, 1180, 500, 20, {},
               {{"start", 150, 440}, {"gate", 600, 400}, {"pond", 1120, 450}, {"workshop", 1050, 410}});
    WriteZone(sources, "quest/garden/gate_halo", 0, 0, kGateW, kGateH, kGateW / 2, kGateH + 30);
    WriteZone(sources, "quest/garden/backdoor_halo", 0, 0, kBackDoorW, kBackDoorH, 70, 262);
    WriteZone(sources, "quest/garden/sheddoor_halo", 0, 0, kShedDoorW, kShedDoorH, kShedDoorW / 2, 156);
    WriteZone(sources, "quest/garden/hive_halo", 0, 0, 80, 100, 116, 100);  // beside the hive, not on it
    WriteZone(sources, "quest/garden/pondpath_halo", 0, 0, 70, 90, 30, 70);
    WriteZone(sources, "quest/garden/raven_halo", 4, 76, 60, 126, 32, 300);
    WriteZone(sources, "quest/garden/tree_halo", 0, 0, 180, 200, 40, 210);
    // drawn in the garden's picture: the wall (answered from where the hero stands) and the
    // workshop's window
    WriteZone(sources, "quest/garden/wall_halo", 0, 0, 760, 144, 380, 170);
    WriteZone(sources, "quest/garden/shedwindow_halo", 0, 0, 58, 58, 28, 212);
    constexpr int m = kWindowZoneMargin;
    WriteLayout(assets, "garden",
                {{"backdoor", kBackDoorX, kBackDoorY, 380, "backdoor.png"},
                 {"gate", kGatewayLeft, kWallFoot - kGateH, kWallFoot, "gate.png"},
                 {"hive", 270, 300, 400, "hive.png"},
                 {"tree", kAppleTreeX - 80, kAppleTreeFoot - 222, 150, ""},
                 {"sheddoor", kShedDoorX, kShedDoorY, kShedDoorY + kShedDoorH, "sheddoor.png"},
                 {"wall", kWallLeft, kWallTop - kWallCap, 100, ""},
                 {"shedwindow", kShedWindowX - m, kShedWindowY - m, 200, ""},
                 {"pondpath", 1130, 400, 400, "pondpath.png"}});
}

// The willow at the pond's right, the kite caught in it: the middle of its crown (an oval, its
// half width and half height) and the foot of its trunk.
constexpr int kWillowX = 630, kWillowCrownY = 170, kWillowCrownRX = 130, kWillowCrownRY = 90;
constexpr int kWillowFoot = 460;

void DrawPond(fs::path const& assets, fs::path const& sources) {
    // The same evening as the garden's: the glow behind the trees, the water taking its colour.
    Canvas c(800, 600);
    DuskSky(c, 0, 0, 800, 320, 0.6f);
    Canvas land(800, 600);
    for (int i = 0; i < 8; ++i) LeafyTree(land, 30 + i * 100, 320, 24 + int(Hash(i, 1) % 12), Rgba{90, 150, 90, 255});
    Grass(land, 0, 300, 800, 600, Rgba{90, 160, 70, 255}, Rgba{50, 120, 50, 255});
    // the pond: a wide oval of water with a darker rim, the sky's glow on it, and lily pads
    Rgba const pool{66, 84, 128, 255}, glow{kDuskLow.r, kDuskLow.g, kDuskLow.b, 90};
    land.Ellipse(260, 372, 330, 82, Rgba{60, 90, 60, 255});
    land.Ellipse(260, 372, 322, 76, pool);
    land.Ellipse(240, 360, 260, 50, Shade(pool, 1.12f));
    land.Ellipse(250, 338, 210, 12, glow);
    land.Ellipse(270, 338, 150, 6, glow);
    land.Ellipse(280, 356, 120, 5, glow);
    for (int i = 0; i < 7; ++i) {
        float x = float(60 + Hash(i, 3) % 420), y = float(340 + Hash(i, 4) % 50);
        Blob(land, x, y, 12, 5, Rgba{70, 150, 70, 255}, kOutline, 1);
        land.Polygon({x, y, x + 12, y - 3, x + 12, y + 2}, Shade(pool, 1.12f));
    }
    // the jetty out into the water, planks on posts
    for (int x : {262, 372}) Box(land, x, 390, x + 8, 450, kDarkWood, kOutline, 2);
    Box(land, 256, 384, 384, 446, kWood, kOutline, 2);
    for (int x = 272; x < 384; x += 16) land.Rect(x, 386, x + 2, 444, Shade(kWood, 0.7f));
    // the willow on the right
    constexpr int wx = kWillowX, crown = kWillowCrownY, foot = kWillowFoot;
    land.Polygon({wx - 30, foot, wx - 18, crown - 10, wx + 10, crown - 10, wx + 30, foot}, kOutline);
    land.Polygon({wx - 26, foot - 2, wx - 15, crown - 6, wx + 7, crown - 6, wx + 25, foot - 2}, Rgba{120, 90, 60, 255});
    land.Ellipse(wx, crown, kWillowCrownRX, kWillowCrownRY, kOutline);
    land.Ellipse(wx, crown, kWillowCrownRX - 4, kWillowCrownRY - 4, Rgba{110, 160, 80, 255});
    for (int i = 0; i < 22; ++i) {  // its hanging branches
        float x = float(wx - 120 + i * 11);
        Line(land, x, crown - 20, x + float(Hash(i, 5) % 10) - 5, float(crown + 80 + Hash(i, 6) % 120), 3,
             Rgba{90, 140, 70, 255});
    }
    land.Polygon({0, 600, 80, 600, 60, 450, 0, 440}, Rgba{200, 180, 140, 255});  // the path back to the garden
    DuskLight(land);
    c.Blit(land, 0, 0);
    Save(c, assets / "quest/pond/pond_bg.png");

    Canvas kite(80, 100);
    kite.Polygon({40, 0, 78, 40, 40, 70, 2, 40}, kOutline);
    kite.Polygon({40, 5, 73, 40, 40, 65, 7, 40}, Rgba{230, 70, 60, 255});
    kite.Polygon({40, 5, 73, 40, 40, 40}, Rgba{250, 200, 60, 255});
    kite.Polygon({7, 40, 40, 65, 40, 40}, Rgba{250, 200, 60, 255});
    for (int i = 0; i < 4; ++i) {
        Line(kite, float(40 + i * 3), float(70 + i * 7), float(43 + i * 3), float(76 + i * 7), 2, kOutline);
        Blob(kite, float(44 + i * 3), float(77 + i * 7), 4, 2, Rgba{60, 120, 200, 255}, kOutline, 1);
    }
    Save(kite, assets / "quest/pond/kite.png");
    Canvas reeds(90, 100);
    for (int i = 0; i < 14; ++i) {
        float x = float(8 + i * 6), top = float(10 + Hash(i, 8) % 30);
        Line(reeds, x, 98, x + float(Hash(i, 9) % 9) - 4, top, 3, Rgba{150, 140, 70, 255});
        if (i % 3 == 0) Blob(reeds, x, top + 8, 3, 8, Rgba{120, 80, 40, 255}, kOutline, 1);
    }
    Save(reeds, assets / "quest/pond/reeds.png");
    Canvas cut(90, 100);  // the clump once the dry reeds are cut: short stubble
    for (int i = 0; i < 14; ++i) Line(cut, float(8 + i * 6), 98, float(8 + i * 6), 84, 3, Rgba{150, 140, 70, 255});
    Save(cut, assets / "quest/pond/reeds_cut.png");
    Canvas water(400, 120);  // the pond's click zone; drawn faintly so the glint shows where to fish
    water.Circle(240, 50, 5, Rgba{255, 255, 230, 160});
    water.Circle(240, 50, 2, Rgba{255, 255, 255, 255});
    Save(water, assets / "quest/pond/water.png");
    Canvas path(60, 80);
    Save(path, assets / "quest/pond/gardenpath.png");

    // the bank along the front, below the water's rim, and the jetty out over the water
    WriteFloorPieces(sources, "quest/pond/pond",
                     {BoxPiece(40, 470, 260, 500), BoxPiece(260, 470, 380, 500), BoxPiece(380, 470, 760, 500),
                      BoxPiece(260, 390, 380, 470)},
                     {{"start", 80, 480}, {"jetty", 320, 410}});
    WriteZone(sources, "quest/pond/kite_halo", 0, 0, 80, 100, 10, 350);
    WriteZone(sources, "quest/pond/reeds_halo", 0, 0, 90, 100, 120, 110);
    // Tobin fishes from the jetty's far end, on its right; the hero stands beside him on its left,
    // to talk and to fish.
    WriteZone(sources, "quest/pond/water_halo", 0, 0, 400, 120, 230, 115);
    WriteZone(sources, "quest/pond/tobin_halo", 8, 16, 56, 124, -16, 124);
    WriteZone(sources, "quest/pond/gardenpath_halo", 0, 0, 60, 80, 40, 60);
    WriteZone(sources, "quest/pond/willow_halo", 0, 0, 200, 300, 40, 392);
    WriteLayout(assets, "pond",
                {{"kite", kWillowX - 30, kWillowCrownY - 50, 200, "kite.png"},
                 {"reeds", 60, 360, 460, "reeds.png"},
                 {"water", 60, 310, 310, "water.png"},
                 {"willow", kWillowX - 90, kWillowCrownY - kWillowCrownRY, 150, ""},
                 {"gardenpath", 0, 440, 440, "gardenpath.png"}});
}

// What stands in the workshop's picture: the window, the tool rack, the bench with the box of
// seed packets and the pots on it, the drawers, and the half-made kite (its middle).
constexpr int kWorkshopWindowX = 60, kWorkshopWindowY = 70;
constexpr int kToolRackX = 250, kToolRackY = 60;
constexpr int kBenchX = 40, kBenchY = 300, kBenchW = 290;
constexpr int kSeedBoxX = 60, kSeedBoxY = 270;
constexpr int kPotsX = 150, kPotsY = 260;
constexpr int kDrawersX = 470, kDrawersY = 210;
constexpr int kHalfKiteX = 150, kHalfKiteY = 100;
// The candle on the box of seed packets, whose flame is scenery of its own (workshop.lua places
// it on the candle's click zone): the middle of the flame's foot, on the box's lid.
constexpr int kCandleX = kSeedBoxX + 40, kCandleY = kSeedBoxY;
// What is drawn on the workshop's planks is framed 2 pixels out, and answers a click there.
constexpr int kFrameLine = 2;

void DrawWorkshop(fs::path const& assets, fs::path const& sources) {
    Canvas c(800, 600);
    Planks(c, 0, 0, 800, 340, Rgba{170, 130, 90, 255});
    Box(c, 0, 0, 800, 24, kDarkWood, kOutline, 2);
    Floorboards(c, 0, 330, 800, 600, Rgba{130, 96, 64, 255});
    PanedWindow(c, kWorkshopWindowX, kWorkshopWindowY, 150, 110, EveningView(150, 110));
    // the pegboard of tools and the work bench below it
    Box(c, kToolRackX, kToolRackY, kToolRackX + 220, kToolRackY + 130, Rgba{200, 170, 120, 255}, kOutline, 3);
    for (int i = 0; i < 5; ++i) {
        int x = kToolRackX + 25 + i * 42;
        Line(c, float(x), float(kToolRackY + 20), float(x), float(kToolRackY + 90), 4, Rgba{110, 110, 120, 255});
        Blob(c, float(x), float(kToolRackY + 96), 8, 5, i % 2 ? Rgba{200, 60, 50, 255} : kBrass, kOutline, 1);
    }
    constexpr int benchFoot = kBenchY + 22;
    Box(c, kBenchX, kBenchY, kBenchX + kBenchW, benchFoot, kWood, kOutline, 3);
    for (int x : {kBenchX + 10, kBenchX + kBenchW - 30}) Box(c, x, benchFoot, x + 18, 410, kDarkWood, kOutline, 2);
    Box(c, kSeedBoxX, kSeedBoxY, kSeedBoxX + 70, kBenchY, Rgba{190, 80, 70, 255}, kOutline, 2);  // seed packets
    for (int i = 0; i < 4; ++i)
        Box(c, kPotsX + i * 40, kPotsY, kPotsX + 30 + i * 40, kBenchY, Rgba{230, 220, 170, 255}, kOutline, 2);
    // drawers of seeds and a half-made lantern kite hanging from the beam
    Box(c, kDrawersX, kDrawersY, kDrawersX + 50, kDrawersY + 120, Rgba{150, 110, 70, 255}, kOutline, 2);
    for (int y = kDrawersY + 10; y < kDrawersY + 110; y += 26)
        Box(c, kDrawersX + 6, y, kDrawersX + 44, y + 20, Rgba{170, 130, 90, 255}, kOutline, 1);
    constexpr float kiteX = kHalfKiteX, kiteY = kHalfKiteY;
    Line(c, kiteX, 24, kiteX, kiteY - 40, 2, kOutline);
    c.Polygon({kiteX, kiteY - 40, kiteX + 40, kiteY, kiteX, kiteY + 40, kiteX - 40, kiteY}, Rgba{250, 230, 170, 200});
    SideDoorFrame(c);  // the door is an actor
    Save(c, assets / "quest/workshop/workshop_bg.png");

    Save(Door(kSideDoorW, kSideDoorH, false, Rgba{110, 120, 90, 255}, Rgba{90, 170, 90, 255}),
         assets / "quest/workshop/gardendoor.png");
    // grandmother's wall clock: its case shut, or open with the key hanging inside
    auto clock = [](bool open) {
        Canvas k(110, 230);
        Box(k, 0, 0, 110, 230, kDarkWood, kOutline, 3);
        k.Polygon({0, 0, 55, -20, 110, 0}, kOutline);
        Blob(k, 55, 50, 38, 38, kPaper, kOutline, 3);
        for (int h = 0; h < 12; ++h) {
            float a = float(h) * 3.14159f / 6;
            k.Circle(55 + 30 * std::sin(a), 50 - 30 * std::cos(a), 2, kOutline);
        }
        Line(k, 55, 50, 40, 34, 3, kOutline);
        Line(k, 55, 50, 72, 50, 2, kOutline);
        Box(k, 14, 100, 96, 220, open ? Rgba{50, 34, 22, 255} : Rgba{90, 60, 36, 255}, kOutline, 2);
        if (open) {
            Line(k, 55, 106, 55, 190, 2, kBrass);
            Blob(k, 55, 196, 12, 12, kBrass, kOutline, 1.5f);
            k.Polygon({14, 100, 2, 110, 2, 226, 14, 220}, Rgba{110, 80, 50, 255});
        } else {
            k.Rect(20, 106, 90, 214, Rgba{180, 200, 210, 90});
            Line(k, 55, 106, 55, 190, 2, kBrass);
            Blob(k, 55, 196, 12, 12, kBrass, kOutline, 1.5f);
            Blob(k, 88, 160, 3, 3, kBrass, kOutline, 1);
        }
        return k;
    };
    Save(clock(false), assets / "quest/workshop/clock.png");
    Save(clock(true), assets / "quest/workshop/clock_open.png");
    Canvas plans(110, 86);
    Box(plans, 0, 0, 110, 86, kPaper, Rgba{190, 160, 110, 255}, 3);
    plans.Polygon({55, 10, 85, 40, 55, 70, 25, 40}, Rgba{200, 90, 80, 120});
    for (int y = 18; y < 80; y += 10) plans.Rect(8, y, 20, y + 2, Rgba{120, 110, 150, 255});
    Blob(plans, 55, 4, 4, 4, Rgba{200, 40, 40, 255}, kOutline, 1);
    Save(plans, assets / "quest/workshop/plans.png");
    Canvas lantern(44, 70);
    Line(lantern, 22, 0, 22, 12, 2, kOutline);
    Box(lantern, 6, 12, 38, 20, kBrass, kOutline, 2);
    Box(lantern, 8, 20, 36, 60, Rgba{190, 200, 210, 255}, kOutline, 2);  // cold: no flame yet
    Line(lantern, 22, 40, 22, 48, 2, kOutline);
    Box(lantern, 4, 60, 40, 68, kBrass, kOutline, 2);
    Save(lantern, assets / "quest/workshop/lantern.png");

    // The bench stands in the corner: the floor runs in front of it and to its right, round its
    // one corner that stands out, (340, 420).
    WriteFloorPieces(sources, "quest/workshop/workshop",
                     {{{340, 420}, {340, 370}, {760, 370}, {760, 500}}, {{40, 500}, {40, 420}, {340, 420}, {760, 500}}},
                     {{"start", 720, 440}});
    WriteZone(sources, "quest/workshop/gardendoor_halo", 0, 0, 96, 236, 30, 262);
    WriteZone(sources, "quest/workshop/clock_halo", 0, 0, 110, 230, 55, 300);
    WriteZone(sources, "quest/workshop/plans_halo", 0, 0, 110, 86, 55, 290);
    WriteZone(sources, "quest/workshop/lantern_halo", 0, 0, 44, 70, 20, 300);
    WriteZone(sources, "quest/workshop/bench_halo", 0, 0, 290, 60, 200, 120);
    // drawn in the workshop's picture: the window, the half-made kite, the tool rack, the box
    // of seed packets with the candle on it, the pots and the drawers
    WriteZone(sources, "quest/workshop/window_halo", 0, 0, 156, 122, 79, 359);
    WriteZone(sources, "quest/workshop/halfkite_halo", 0, 0, 84, 84, 42, 367);
    WriteZone(sources, "quest/workshop/toolrack_halo", 0, 0, 224, 134, 112, 367);
    WriteZone(sources, "quest/workshop/seedbox_halo", 0, 0, 74, 34, 37, 152);
    WriteZone(sources, "quest/workshop/candle_halo", 0, 0, 24, 30, 12, 178);
    WriteZone(sources, "quest/workshop/pots_halo", 0, 0, 184, 44, 92, 162);
    WriteZone(sources, "quest/workshop/drawers_halo", 0, 0, 54, 124, 27, 202);
    constexpr int m = kWindowZoneMargin, f = kFrameLine;
    WriteLayout(assets, "workshop",
                {{"gardendoor", kSideDoorX, kSideDoorY, 300, "gardendoor.png"},
                 {"clock", 520, 60, 290, "clock.png"},
                 {"plans", 360, 200, 200, "plans.png"},
                 {"lantern", 230, 232, 330, "lantern.png"},
                 {"bench", kBenchX, kBenchY, 320, ""},
                 {"window", kWorkshopWindowX - m, kWorkshopWindowY - m, 60, ""},
                 {"halfkite", kHalfKiteX - 42, kHalfKiteY - 42, 70, ""},
                 {"toolrack", kToolRackX - f, kToolRackY - f, 60, ""},
                 {"seedbox", kSeedBoxX - f, kSeedBoxY - f, 300, ""},
                 {"candle", kCandleX - 12, kCandleY - 28, 305, ""},
                 {"pots", kPotsX - f, kPotsY - f, 300, ""},
                 {"drawers", kDrawersX - f, kDrawersY - f, 300, ""}});
}

}  // namespace assetgen
