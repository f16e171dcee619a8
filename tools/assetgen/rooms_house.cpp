// The house and its lane: the lane at dusk in planes that scroll apart, the entrance hall and
// the kitchen, with their props, walk meshes and click zones.
#include "assetgen/rooms.h"

namespace assetgen {

namespace {

// The top of a house front's windows, below its eaves, and their size.
constexpr int kHouseWindowDrop = 40, kHouseWindowW = 80, kHouseWindowH = 70;

// A house front: plastered wall, a tiled roof with a chimney, windows lit from inside; no
// window where the door goes (doorX0..doorX1). Returns the windows' left edges.
std::vector<int> HouseFront(Canvas& c, int x0, int x1, int eaves, int foot, bool lit, int doorX0, int doorX1) {
    Box(c, x0, eaves, x1, foot, Rgba{226, 204, 168, 255}, kOutline, 3);
    c.Polygon({float(x0 - 30), float(eaves + 4), float(x0 + 60), float(eaves - 110), float(x1 - 60),
               float(eaves - 110), float(x1 + 30), float(eaves + 4)},
              kOutline);
    c.Polygon({float(x0 - 24), float(eaves), float(x0 + 63), float(eaves - 105), float(x1 - 63), float(eaves - 105),
               float(x1 + 24), float(eaves)},
              Rgba{170, 70, 56, 255});
    // The rows of tiles end at the roof's slopes, which climb 105 pixels over 87.
    for (int y = eaves - 95; y < eaves; y += 14) {
        int in = (eaves - y) * 87 / 105;
        c.Rect(x0 - 20 + in, y, x1 + 20 - in, y + 2, Rgba{140, 54, 44, 255});
    }
    Box(c, x1 - 120, eaves - 160, x1 - 80, eaves - 80, Rgba{150, 80, 60, 255}, kOutline, 3);
    Rgba glass = lit ? Rgba{255, 214, 120, 255} : Rgba{120, 150, 190, 255};
    std::vector<int> windows;
    constexpr int w = kHouseWindowW;
    for (int x = x0 + 50; x + w < x1 - 50; x += 200) {
        if (x < doorX1 + 30 && x + w > doorX0 - 30) x = doorX1 + 30;
        if (x + w >= x1 - 30) continue;
        PanedWindow(c, x, eaves + kHouseWindowDrop, w, kHouseWindowH, glass, Shade(glass, 0.85f));
        windows.push_back(x);
    }
    return windows;
}

// Grandmother's front door, 100 x 168, in the lane's picture of her house.
constexpr int kLaneDoorX = 1330, kLaneDoorY = 236, kLaneDoorW = 100, kLaneDoorH = 168;
constexpr int kLaneEaves = 150;
// The fence along the lane, from its left edge: its posts' tops (their points reach 8 above) and
// feet.
constexpr int kFenceEnd = 1000, kFenceTop = 300, kFenceFoot = 372;

}  // namespace

void DrawLane(fs::path const& assets, fs::path const& sources) {
    // The sky stands still; the far hills, the village and the lane itself move ever faster as
    // the camera moves (lane.lua places the planes), and a hedge passes in front.
    // The script places a plane in the game step, from where the camera stood when the last
    // frame was drawn; the camera moves on as the next frame is drawn. So a plane is drawn a
    // step's worth of camera travel off, and each reaches kPlaneLead pixels past the screen on
    // either side, or its edge would leave a strip of nothing while the camera moves. lane.lua
    // places each kPlaneLead pixels left of the screen's edge.
    constexpr int kPlaneLead = 24;
    constexpr int L = kPlaneLead;
    Canvas sky(800 + 2 * L, 600);
    sky.VGradient(0, 0, sky.W(), 420, kDuskTop, kDuskLow);
    sky.Circle(560 + L, 300, 46, Rgba{255, 220, 150, 255});
    for (int i = 0; i < 6; ++i) {
        float x = float(60 + L + i * 140), y = float(60 + (i % 3) * 40);
        sky.Ellipse(x, y, 60, 12, Rgba{255, 200, 190, 110});
        sky.Ellipse(x + 30, y - 6, 40, 10, Rgba{255, 210, 200, 110});
    }
    for (int i = 0; i < 32; ++i)
        sky.Circle(float(Hash(i, 1) % uint32_t(sky.W())), float(Hash(i, 2) % 160), 1.2f, Rgba{255, 250, 230, 200});
    Save(sky, assets / "quest/lane/lane_sky.png");

    // Each plane is at most 1024 pixels wide (an actor's picture is one texture): wide enough
    // for the screen, its lead on both sides and its own travel, rate x the room's 800 pixels
    // of camera travel (the hills 0.1, the village 0.2).
    Canvas hills(960, 600);
    hills.Ellipse(200 + L, 330, 420, 110, Rgba{110, 96, 140, 255});
    hills.Ellipse(700 + L, 340, 400, 100, Rgba{120, 100, 146, 255});
    hills.Rect(0, 330, hills.W(), 600, Rgba{114, 98, 142, 255});
    Save(hills, assets / "quest/lane/lane_hills.png");

    Canvas village(1024, 600);
    for (int i = 0; i < 7; ++i) {
        int x = 40 + L + i * 140 + int(Hash(i, 4) % 40), top = 250 + int(Hash(i, 5) % 40);
        village.Rect(x, top, x + 90, 400, Rgba{92, 70, 100, 255});
        village.Polygon({float(x - 8), float(top), float(x + 45), float(top - 36), float(x + 98), float(top)}, Rgba{80, 56, 84, 255});
        village.Rect(x + 20, top + 30, x + 34, top + 44, Rgba{255, 210, 120, 255});
    }
    village.Rect(620 + L, 160, 650 + L, 400, Rgba{84, 64, 94, 255});  // the church tower and its spire
    village.Polygon({612 + L, 162, 635 + L, 90, 658 + L, 162}, Rgba{74, 54, 84, 255});
    village.Rect(0, 396, village.W(), 600, Rgba{96, 88, 80, 255});
    Save(village, assets / "quest/lane/lane_village.png");

    // The lane: the road, a fence, the well at the left, grandmother's house at the right; the
    // sky is left clear for the planes behind.
    Canvas lane(1600, 600);
    lane.VGradient(0, 380, 1600, 600, Rgba{150, 130, 110, 255}, Rgba{110, 92, 80, 255});
    for (int i = 0; i < 400; ++i)
        lane.Circle(float(Hash(i, 9) % 1600), float(390 + Hash(i, 10) % 210), 2, Rgba{128, 110, 94, 255});
    Grass(lane, 0, 360, 1600, 392, Rgba{70, 110, 70, 255}, Rgba{90, 120, 74, 255});
    constexpr int fence = kFenceTop;
    for (int x = 10; x < kFenceEnd; x += 60) {  // the fence along the lane
        Box(lane, x, fence, x + 12, kFenceFoot, Rgba{170, 130, 90, 255}, kOutline, 2);
        lane.Polygon({float(x), fence + 2, float(x + 6), fence - 8, float(x + 12), fence + 2}, kOutline);
    }
    Box(lane, 0, fence + 18, kFenceEnd, fence + 28, Rgba{170, 130, 90, 255}, kOutline, 2);
    Box(lane, 0, fence + 44, kFenceEnd, fence + 54, Rgba{170, 130, 90, 255}, kOutline, 2);
    constexpr int doorRight = kLaneDoorX + kLaneDoorW;
    std::vector<int> const windows = HouseFront(lane, 1080, 1600, kLaneEaves, 400, true, kLaneDoorX, doorRight);
    // the door's frame; the door is an actor
    lane.Rect(kLaneDoorX, kLaneDoorY, doorRight, kLaneDoorY + kLaneDoorH, kOutline);
    Box(lane, kLaneDoorX - 20, 396, doorRight + 20, 412, kStoneGrey, kOutline, 2);  // the doorstep
    Save(lane, assets / "quest/lane/lane_bg.png");

    Canvas hedge(500, 600);  // two bushes; lane.lua places four of these along the lane
    for (int i = 0; i < 2; ++i) {
        float x = float(120 + i * 260 + Hash(i, 6) % 40);
        hedge.Ellipse(x, 530, 90, 50, kOutline);
        hedge.Ellipse(x, 532, 86, 46, Rgba{40, 80, 50, 255});
        hedge.Ellipse(x - 30, 512, 40, 22, Rgba{56, 100, 60, 255});
    }
    Save(hedge, assets / "quest/lane/lane_hedge.png");

    Save(Door(kLaneDoorW, kLaneDoorH, false, Rgba{40, 90, 80, 255}, Rgba{190, 160, 110, 255}),
         assets / "quest/lane/frontdoor.png");
    Save(Door(kLaneDoorW, kLaneDoorH, true, Rgba{40, 90, 80, 255}, Rgba{200, 170, 120, 255}),
         assets / "quest/lane/frontdoor_open.png");
    Canvas letterbox(50, 110);
    Box(letterbox, 21, 40, 29, 110, kWood, kOutline, 2);
    Box(letterbox, 2, 4, 48, 46, Rgba{180, 40, 40, 255}, kOutline, 3);
    letterbox.Rect(12, 18, 38, 22, kOutline);
    Save(letterbox, assets / "quest/lane/letterbox.png");
    auto statue = [](bool hare) {
        Canvas s(70, 64);
        Rgba stone = kStoneGrey;
        Blob(s, 35, 56, 30, 6, Shade(stone, 0.7f), kOutline);
        if (hare) {
            Blob(s, 32, 40, 20, 16, stone, kOutline);
            Blob(s, 50, 28, 10, 9, stone, kOutline);
            Blob(s, 48, 10, 3, 11, stone, kOutline);
            Blob(s, 55, 10, 3, 11, stone, kOutline);
            s.Circle(53, 26, 2, kOutline);
        } else {
            Blob(s, 35, 42, 24, 14, Shade(stone, 0.95f), kOutline);
            Blob(s, 25, 30, 7, 7, stone, kOutline);
            Blob(s, 45, 30, 7, 7, stone, kOutline);
            s.Circle(25, 30, 2.5f, kOutline);
            s.Circle(45, 30, 2.5f, kOutline);
            s.Rect(24, 46, 46, 48, kOutline);
        }
        return s;
    };
    Save(statue(true), assets / "quest/lane/hare.png");
    Save(statue(false), assets / "quest/lane/frog.png");
    Canvas pot(50, 50);
    pot.Polygon({4, 14, 46, 14, 38, 48, 12, 48}, kOutline);
    pot.Polygon({8, 16, 42, 16, 35, 45, 15, 45}, Rgba{196, 104, 64, 255});
    Box(pot, 2, 8, 48, 18, Rgba{206, 116, 74, 255}, kOutline, 2);
    for (int i = 0; i < 4; ++i) Line(pot, float(16 + i * 6), 9, float(12 + i * 8), 0, 2, Rgba{120, 100, 60, 255});
    Save(pot, assets / "quest/lane/flowerpot.png");
    Canvas well(150, 170);
    Box(well, 20, 20, 30, 110, kDarkWood, kOutline, 2);
    Box(well, 120, 20, 130, 110, kDarkWood, kOutline, 2);
    well.Polygon({6, 26, 75, 0, 144, 26}, kOutline);
    well.Polygon({12, 23, 75, 4, 138, 23}, Rgba{150, 70, 56, 255});
    Line(well, 30, 50, 120, 50, 5, kDarkWood);
    Line(well, 75, 50, 75, 96, 2, Rgba{200, 190, 150, 255});
    Box(well, 66, 92, 84, 108, kWood, kOutline, 2);
    Box(well, 4, 100, 146, 168, kStoneGrey, kOutline, 3);
    for (int y = 104; y < 166; y += 16)
        for (int x = 8 + (y / 16 % 2) * 12; x < 142; x += 24) well.Rect(x, y, x + 2, y + 14, Shade(kStoneGrey, 0.7f));
    Save(well, assets / "quest/lane/well.png");
    Canvas sign(90, 150);
    Box(sign, 40, 20, 50, 150, kWood, kOutline, 2);
    sign.Polygon({4, 24, 74, 24, 88, 38, 74, 52, 4, 52}, kOutline);
    sign.Polygon({7, 27, 72, 27, 84, 38, 72, 49, 7, 49}, Rgba{220, 190, 140, 255});
    sign.Polygon({86, 64, 16, 64, 2, 78, 16, 92, 86, 92}, kOutline);
    sign.Polygon({83, 67, 18, 67, 6, 78, 18, 89, 83, 89}, Rgba{220, 190, 140, 255});
    Save(sign, assets / "quest/lane/signpost.png");

    // A new game starts at the lane's left; the hero comes out of the house on its doorstep.
    WriteFloor(sources, "quest/lane/lane", 40, 400, 1560, 500, 20, {},
               {{"start", 240, 460}, {"hall", kLaneDoorX + kLaneDoorW / 2, 430}});
    // The hero looks at the small things from beside them, clear of her own figure (half a
    // figure, some 36 pixels, to the side), not standing on them.
    WriteZone(sources, "quest/lane/frontdoor_halo", 0, 0, kLaneDoorW, kLaneDoorH, kLaneDoorW / 2, 190);
    WriteZone(sources, "quest/lane/letterbox_halo", 0, 0, 50, 110, -34, 112);
    WriteZone(sources, "quest/lane/hare_halo", 0, 0, 70, 64, -36, 62);
    WriteZone(sources, "quest/lane/frog_halo", 0, 0, 70, 64, -36, 64);
    WriteZone(sources, "quest/lane/flowerpot_halo", 0, 0, 50, 50, 30, 74);
    WriteZone(sources, "quest/lane/well_halo", 0, 0, 150, 170, -30, 176);
    WriteZone(sources, "quest/lane/signpost_halo", 0, 0, 90, 150, -30, 160);
    // drawn in the lane's picture: the fence (answered from where the hero stands) and the
    // house's two windows
    constexpr int fenceZoneTop = kFenceTop - 10;
    WriteZone(sources, "quest/lane/fence_halo", 0, 0, kFenceEnd, kFenceFoot + 2 - fenceZoneTop, kFenceEnd / 2, 110);
    WriteZone(sources, "quest/lane/window_halo", 0, 0, 88, 84, 44, 234);
    WriteZone(sources, "quest/lane/window2_halo", 0, 0, 88, 84, 44, 234);
    constexpr int m = kWindowZoneMargin, windowTop = kLaneEaves + kHouseWindowDrop - m;
    WriteLayout(assets, "lane",
                {{"frontdoor", kLaneDoorX, kLaneDoorY, 300, "frontdoor.png"},
                 {"letterbox", 1230, 310, 420, "letterbox.png"},
                 {"hare", 1480, 350, 414, "hare.png"},
                 {"frog", 1160, 346, 410, "frog.png"},
                 {"flowerpot", 1530, 360, 410, "flowerpot.png"},
                 {"well", 240, 250, 420, "well.png"},
                 {"signpost", 660, 270, 420, "signpost.png"},
                 {"fence", 0, fenceZoneTop, 300, ""},
                 {"window", windows.at(0) - m, windowTop, 300, ""},
                 {"window2", windows.at(1) - m, windowTop, 300, ""}});
}

// The hall's doors, 120 x 226, stand in frames drawn into its picture; the hero comes in from
// the lane, the kitchen or the garden in front of the door she came through.
constexpr int kHallDoorW = 120, kHallDoorH = 226, kHallDoorY = 110;
constexpr int kHallFrontDoorX = 70, kHallKitchenDoorX = 500, kHallGardenDoorX = 1330;
constexpr int kHallEntranceY = 380;
// What stands in the hall's picture: the window over the table, the coat stand (the middle and
// the top of its pole, under the hat), the bench and the two small portraits.
constexpr int kHallWindowX = 640, kHallWindowY = 60, kHallWindowSize = 130;
constexpr int kHallTableX = 600, kHallTableY = 330, kHallTableW = 240;
constexpr int kCoatStandX = 1014, kCoatStandTop = 110;
constexpr int kHallBenchX = 1060, kHallBenchY = 360, kHallBenchW = 180;
constexpr int kPortraitXs[] = {230, 1450};
constexpr int kPortraitY = 60;

void DrawHall(fs::path const& assets, fs::path const& sources) {
    Canvas c(1600, 600);
    c.VGradient(0, 0, 1600, 336, Rgba{120, 150, 120, 255}, Rgba{96, 124, 98, 255});  // green wallpaper
    for (int x = 0; x < 1600; x += 40)
        for (int y = 20; y < 210; y += 40) {
            c.Circle(float(x + 20 + (y / 40 % 2) * 20), float(y), 4, Rgba{150, 176, 140, 255});
            c.Circle(float(x + 20 + (y / 40 % 2) * 20), float(y), 2, Rgba{210, 190, 120, 255});
        }
    c.Rect(0, 210, 1600, 336, Rgba{120, 80, 50, 255});  // the panelling below the rail
    for (int x = 10; x < 1600; x += 100) Box(c, x, 224, x + 80, 320, Rgba{132, 88, 56, 255}, Rgba{96, 62, 38, 255});
    Box(c, 0, 204, 1600, 214, Rgba{150, 100, 60, 255}, kOutline, 2);
    Floorboards(c, 0, 322, 1600, 600, Rgba{150, 104, 64, 255});
    c.Polygon({260, 520, 1400, 520, 1320, 420, 340, 420}, Rgba{120, 36, 44, 255});  // the long rug
    c.Polygon({276, 514, 1384, 514, 1310, 426, 350, 426}, Rgba{156, 56, 60, 255});
    for (int x = 380; x < 1300; x += 60) c.Circle(float(x), 470, 8, Rgba{220, 170, 80, 255});
    PanedWindow(c, kHallWindowX, kHallWindowY, kHallWindowSize, kHallWindowSize, Rgba{250, 170, 120, 255},
                Rgba{120, 90, 140, 255});
    // the door frames; the doors are actors
    for (int x : {kHallFrontDoorX, kHallKitchenDoorX, kHallGardenDoorX})
        c.Rect(x - 6, kHallDoorY, x + kHallDoorW + 6, kHallDoorY + kHallDoorH, kOutline);
    // the hall table under the window, its legs standing on the floor
    constexpr int tableRight = kHallTableX + kHallTableW, tableFoot = kHallTableY + 16;
    Box(c, kHallTableX, kHallTableY, tableRight, tableFoot, kDarkWood, kOutline, 2);
    Box(c, kHallTableX + 10, tableFoot, kHallTableX + 24, 420, kDarkWood, kOutline, 2);
    Box(c, tableRight - 24, tableFoot, tableRight - 10, 420, kDarkWood, kOutline, 2);
    // a coat stand with a hat and a shawl, a bench, portraits
    constexpr int pole = kCoatStandX;
    Box(c, pole - 4, kCoatStandTop, pole + 4, 400, kDarkWood, kOutline, 2);
    Blob(c, pole, kCoatStandTop, 30, 8, Rgba{60, 50, 70, 255}, kOutline);
    c.Polygon({pole - 24, 140, pole + 26, 140, pole + 36, 260, pole - 34, 260}, Rgba{170, 120, 160, 255});
    Box(c, kHallBenchX, kHallBenchY, kHallBenchX + kHallBenchW, kHallBenchY + 20, kWood, kOutline, 2);
    for (int x : {kHallBenchX + 10, kHallBenchX + kHallBenchW - 20})
        Box(c, x, kHallBenchY + 20, x + 12, 420, kWood, kOutline, 2);
    for (int x : kPortraitXs) {  // small portraits of the family
        int const y = kPortraitY;
        Box(c, x, y, x + 60, y + 80, kBrass, kOutline, 3);
        c.Rect(x + 6, y + 6, x + 54, y + 74, Rgba{90, 110, 140, 255});
        Blob(c, float(x + 30), float(y + 32), 12, 14, Rgba{240, 200, 160, 255}, kOutline, 1.5f);
        c.Rect(x + 14, y + 50, x + 46, y + 74, Rgba{140, 60, 80, 255});
    }
    Save(c, assets / "quest/hall/hall_bg.png");

    constexpr int W = kHallDoorW, H = kHallDoorH;
    Save(Door(W, H, false, Rgba{40, 90, 80, 255}, Rgba{250, 170, 120, 255}), assets / "quest/hall/frontdoor.png");
    Save(Door(W, H, false, Rgba{150, 100, 58, 255}, Rgba{200, 150, 100, 255}), assets / "quest/hall/kitchendoor.png");
    Save(Door(W, H, false, Rgba{120, 70, 30, 255}, Rgba{90, 170, 90, 255}), assets / "quest/hall/door_closed.png");
    Save(Door(W, H, true, Rgba{120, 70, 30, 255}, Rgba{90, 170, 90, 255}), assets / "quest/hall/door_open.png");
    // The tall clock: a case with a face; its pendulum swings (an animation of its own).
    Canvas clock(80, 240);
    Box(clock, 6, 0, 74, 240, kDarkWood, kOutline, 3);
    Box(clock, 10, 70, 70, 200, Rgba{70, 44, 26, 255}, kOutline, 2);
    Blob(clock, 40, 36, 26, 26, kPaper, kOutline);
    for (int h = 0; h < 12; ++h) {
        float a = float(h) * 3.14159f / 6;
        clock.Circle(40 + 20 * std::sin(a), 36 - 20 * std::cos(a), 1.5f, kOutline);
    }
    Line(clock, 40, 36, 40, 20, 2.5f, kOutline);
    Line(clock, 40, 36, 52, 40, 2, kOutline);
    Save(clock, assets / "quest/hall/clock.png");
    std::vector<Canvas> swings;
    for (int i = 0; i < 8; ++i) {
        // The bob swings within the case's dark inside (60 pixels wide) and its own frame.
        Canvas p(64, 130);
        float a = 0.19f * std::sin(float(i) * 3.14159f / 4);
        float bx = 32 + 100 * std::sin(a), by = 8 + 100 * std::cos(a);
        Line(p, 32, 8, bx, by, 2.5f, kBrass);
        Blob(p, bx, by, 10, 10, kBrass, kOutline, 1.5f);
        swings.push_back(p);
    }
    WriteLoop(assets, sources, "quest/hall/pendulum", swings, 32, 0, 150);
    Canvas parcel(70, 50);
    Box(parcel, 2, 8, 68, 48, Rgba{196, 160, 110, 255}, kOutline, 2);
    parcel.Rect(32, 8, 38, 48, Rgba{240, 230, 200, 255});
    parcel.Rect(2, 24, 68, 30, Rgba{240, 230, 200, 255});
    Blob(parcel, 35, 8, 8, 5, Rgba{240, 230, 200, 255}, kOutline, 1);
    Save(parcel, assets / "quest/hall/parcel.png");
    Canvas bare(70, 50);
    Box(bare, 2, 8, 68, 48, Rgba{196, 160, 110, 255}, kOutline, 2);
    Save(bare, assets / "quest/hall/parcel_bare.png");
    // The wedding picture: the two of them under an arch of roses; the date in the corner.
    Canvas picture(150, 120);
    Box(picture, 0, 0, 150, 120, kBrass, kOutline, 4);
    picture.VGradient(10, 10, 140, 110, Rgba{170, 200, 230, 255}, Rgba{120, 170, 110, 255});
    for (int i = 0; i < 14; ++i) {
        float a = 3.14159f * float(i) / 13;
        picture.Circle(75 - 50 * std::cos(a), 100 - 70 * std::sin(a), 6, Rgba{220, 80, 110, 255});
    }
    Blob(picture, 60, 52, 8, 9, Rgba{240, 200, 160, 255}, kOutline, 1);
    picture.Polygon({50, 62, 70, 62, 76, 104, 44, 104}, Rgba{250, 250, 245, 255});
    Blob(picture, 90, 52, 8, 9, Rgba{240, 200, 160, 255}, kOutline, 1);
    picture.Rect(82, 62, 98, 104, Rgba{50, 50, 70, 255});
    for (int i = 0; i < 3; ++i) picture.Rect(112 + i * 8, 96, 117 + i * 8, 104, kOutline);  // the date's marks
    Save(picture, assets / "quest/hall/painting.png");

    // The table, the coat stand and the bench stand against the wall: the floor behind and
    // beside them, back to the wall and half a figure wide round them (round the shawl on the
    // stand), is left out, so the hero walks round in front. The table's front (y 424) and the
    // bench's (y 427) lie on different lines, and the floor between the table and the coat stand
    // stops short of the wall (y 346), so that no straight line runs through corners of both;
    // both stand out further from the wall than the floor in front of them is deep.
    constexpr int left = 40, wall = 340, right = 1560, front = 500;  // the floor's edges
    constexpr int tableL = kHallTableX - 20, tableR = tableRight + 20, tableY = 424;
    constexpr int standL = kCoatStandX - 54, benchR = kHallBenchX + kHallBenchW + 20, benchY = 427;
    constexpr int gapY = 346;
    WriteFloorPieces(sources, "quest/hall/hall",
                     {{{left, wall}, {tableL, wall}, {tableL, tableY}, {left, front}},        // left of the table
                      {{left, front}, {tableL, tableY}, {tableR, tableY}, {tableR, front}},   // in front of it
                      {{tableR, gapY}, {standL, gapY}, {standL, benchY}, {tableR, tableY}},   // by the coat stand
                      {{tableR, tableY}, {standL, benchY}, {standL, front}, {tableR, front}},
                      {{standL, benchY}, {benchR, benchY}, {right, front}, {standL, front}},  // in front of both
                      {{benchR, wall}, {right, wall}, {right, front}, {benchR, benchY}}},     // right of the bench
                     {{"start", 200, 460},
                      {"lane", kHallFrontDoorX + W / 2, kHallEntranceY},
                      {"kitchen", kHallKitchenDoorX + W / 2, kHallEntranceY},
                      {"garden", kHallGardenDoorX + W / 2, kHallEntranceY}});
    WriteZone(sources, "quest/hall/frontdoor_halo", 0, 0, W, H, W / 2, H + 36);
    WriteZone(sources, "quest/hall/kitchendoor_halo", 0, 0, W, H, W / 2, H + 36);
    WriteZone(sources, "quest/hall/door_halo", 0, 0, W, H, W / 2, H + 36);
    WriteZone(sources, "quest/hall/keeper_halo", 8, -30, 56, 124, -40, 134);
    WriteZone(sources, "quest/hall/clock_halo", 0, 0, 80, 240, 40, 272);
    WriteZone(sources, "quest/hall/parcel_halo", -6, -6, 76, 56, 35, 146);
    WriteZone(sources, "quest/hall/painting_halo", 0, 0, 150, 120, 75, 370);
    // drawn in the hall's picture: the portraits, the window over the table, the coat stand,
    // the table and the bench
    WriteZone(sources, "quest/hall/portrait_halo", 0, 0, 60, 80, 30, 290);
    WriteZone(sources, "quest/hall/portrait2_halo", 0, 0, 60, 80, 30, 290);
    WriteZone(sources, "quest/hall/window_halo", 0, 0, 138, 142, 69, 374);
    constexpr int m = kWindowZoneMargin;
    WriteLayout(assets, "hall",
                {{"frontdoor", kHallFrontDoorX, kHallDoorY, 300, "frontdoor.png"},
                 {"kitchendoor", kHallKitchenDoorX, kHallDoorY, 300, "kitchendoor.png"},
                 {"door", kHallGardenDoorX, kHallDoorY, 300, "door_closed.png"},
                 {"clock", 330, 96, 96, "clock.png"},
                 {"parcel", 700, 284, 334, "parcel.png"},
                 {"painting", 1150, 60, 100, "painting.png"},
                 {"portrait", kPortraitXs[0], kPortraitY, kPortraitY, ""},
                 {"portrait2", kPortraitXs[1], kPortraitY, kPortraitY, ""},
                 {"window", kHallWindowX - m, kHallWindowY - m, 60, ""},
                 {"coatstand", kCoatStandX - 36, kCoatStandTop - 10, 300, ""},
                 {"table", kHallTableX, kHallTableY, kHallTableY, ""},
                 {"hallbench", kHallBenchX, kHallBenchY, kHallBenchY, ""}});
    WriteZone(sources, "quest/hall/coatstand_halo", 0, 0, 74, 300, -30, 300);
    WriteZone(sources, "quest/hall/table_halo", 0, 0, 240, 90, 120, 100);
    WriteZone(sources, "quest/hall/hallbench_halo", 0, 0, 180, 60, 90, 70);
}

// What stands in the kitchen's picture: the window, the shelves of jars (the first shelf's
// board), the work top (the dresser) and the big table.
constexpr int kKitchenWindowX = 330, kKitchenWindowY = 70;
constexpr int kShelvesX = 500, kShelfY = 90;
constexpr int kWorkTopX = 300, kWorkTopY = 244;
constexpr int kKitchenTableX = 330, kKitchenTableY = 370, kKitchenTableW = 190;

void DrawKitchen(fs::path const& assets, fs::path const& sources) {
    Canvas c(800, 600);
    c.VGradient(0, 0, 800, 330, Rgba{236, 214, 170, 255}, Rgba{210, 186, 140, 255});
    for (int x = 0; x < 800; x += 60) c.Rect(x, 0, x + 6, 40, Rgba{110, 70, 40, 255});  // beams
    Box(c, 0, 30, 800, 44, Rgba{110, 70, 40, 255}, kOutline, 2);
    // tiles behind the hearth and the work top
    for (int y = 200; y < 330; y += 20)
        for (int x = 300; x < 660; x += 20) Box(c, x, y, x + 20, y + 20, Rgba{200, 220, 230, 255}, Rgba{150, 170, 180, 255}, 1);
    Floorboards(c, 0, 320, 800, 600, Rgba{170, 120, 80, 255});
    for (int y = 340; y < 600; y += 40)
        for (int x = (y / 40 % 2) * 40; x < 800; x += 80) c.Rect(x, y, x + 40, y + 40, Rgba{0, 0, 0, 14});
    // the hearth: a stone arch, the fire's bed (the flames are scenery and particles)
    Box(c, 40, 120, 280, 340, kStoneGrey, kOutline, 3);
    c.Ellipse(160, 250, 90, 100, kOutline);
    c.Ellipse(160, 250, 86, 96, Rgba{40, 26, 20, 255});
    c.Rect(70, 250, 250, 336, Rgba{40, 26, 20, 255});
    for (int i = 0; i < 5; ++i) Box(c, 96 + i * 26, 310, 120 + i * 26, 326, Rgba{110, 70, 40, 255}, kOutline, 2);
    Box(c, 30, 110, 290, 128, Shade(kStoneGrey, 0.8f), kOutline, 2);  // the mantel
    for (int i = 0; i < 4; ++i) Blob(c, float(70 + i * 60), 100, 12, 10, Rgba{200, 120, 60, 255}, kOutline);
    PanedWindow(c, kKitchenWindowX, kKitchenWindowY, 130, 100, Rgba{250, 180, 130, 255}, Rgba{140, 110, 160, 255});
    // shelves with jars and plates
    for (int s = 0; s < 2; ++s) {
        int y = kShelfY + s * 60;
        Box(c, kShelvesX, y, kShelvesX + 180, y + 8, kWood, kOutline, 2);
        for (int i = 0; i < 5; ++i) {
            int x = kShelvesX + 10 + i * 34;
            Rgba jar = i % 2 ? Rgba{200, 120, 80, 255} : Rgba{140, 170, 120, 255};
            Box(c, x, y - 30, x + 24, y, jar, kOutline, 2);
            c.Rect(x + 2, y - 34, x + 22, y - 28, Rgba{230, 220, 200, 255});
        }
    }
    // the work top and the big table
    Box(c, kWorkTopX, kWorkTopY + 6, kWorkTopX + 180, 330, kWood, kOutline, 2);
    Box(c, kWorkTopX, kWorkTopY, kWorkTopX + 180, kWorkTopY + 12, Shade(kWood, 1.2f), kOutline, 2);
    constexpr int tableRight = kKitchenTableX + kKitchenTableW, tableFoot = kKitchenTableY + 24;
    Box(c, kKitchenTableX, kKitchenTableY, tableRight, tableFoot, Shade(kWood, 1.1f), kOutline, 3);
    for (int x : {kKitchenTableX + 10, tableRight - 24}) Box(c, x, tableFoot, x + 16, 450, kDarkWood, kOutline, 2);
    SideDoorFrame(c);  // the door is an actor
    Save(c, assets / "quest/kitchen/kitchen_bg.png");

    Save(Door(kSideDoorW, kSideDoorH, false, Rgba{150, 100, 58, 255}, Rgba{150, 180, 140, 255}),
         assets / "quest/kitchen/halldoor.png");
    Canvas broom(50, 170);
    Line(broom, 36, 4, 22, 120, 5, kDarkWood);
    broom.Polygon({8, 118, 34, 118, 46, 168, 0, 168}, kOutline);
    broom.Polygon({11, 121, 32, 121, 42, 165, 4, 165}, Rgba{210, 180, 100, 255});
    for (int x = 8; x < 42; x += 5) Line(broom, float(x + 2), 124, float(x), 164, 1, Rgba{170, 140, 70, 255});
    Save(broom, assets / "quest/kitchen/broom.png");
    Canvas pie(90, 50);
    Blob(pie, 45, 34, 42, 12, Rgba{230, 230, 235, 255}, kOutline);
    Blob(pie, 45, 26, 34, 12, Rgba{214, 160, 90, 255}, kOutline);
    for (int i = 0; i < 5; ++i) Line(pie, float(20 + i * 12), 22, float(24 + i * 12), 30, 2, Rgba{170, 110, 60, 255});
    Save(pie, assets / "quest/kitchen/pie_empty.png");
    Canvas baked = pie;
    baked.Ellipse(45, 22, 30, 8, Rgba{190, 120, 60, 255});
    baked.Ellipse(40, 20, 10, 3, Rgba{240, 200, 120, 255});
    Save(baked, assets / "quest/kitchen/pie_baked.png");
    Canvas cat(80, 44);
    Blob(cat, 42, 30, 32, 13, Rgba{90, 90, 100, 255}, kOutline);
    Blob(cat, 14, 24, 12, 11, Rgba{90, 90, 100, 255}, kOutline);
    cat.Polygon({4, 18, 8, 6, 14, 16}, Rgba{90, 90, 100, 255});
    cat.Polygon({14, 14, 20, 4, 24, 16}, Rgba{90, 90, 100, 255});
    Line(cat, 8, 25, 12, 25, 1.5f, kOutline);
    Line(cat, 16, 25, 20, 25, 1.5f, kOutline);
    Line(cat, 70, 36, 78, 24, 4, Rgba{90, 90, 100, 255});
    Save(cat, assets / "quest/kitchen/cat.png");
    Canvas hearth(180, 40);  // the fire's glow, a click zone for the hearth
    hearth.Ellipse(90, 30, 80, 14, Rgba{255, 140, 40, 90});
    Save(hearth, assets / "quest/kitchen/hearth.png");

    // The table stands free in the floor, a hole from the back of its top to y 444, deeper than
    // the floor in front of it; the hearth's corner (up to x 120, y 380) is left out too.
    constexpr int left = 40, wall = 340, right = 760, front = 500;  // the floor's edges
    constexpr int tableL = kKitchenTableX, tableR = tableRight, tableBack = kKitchenTableY + 12, tableY = 444;
    constexpr int hearthR = 120, hearthY = 380;
    WriteFloorPieces(sources, "quest/kitchen/kitchen",
                     {{{hearthR, wall}, {right, wall}, {tableR, tableBack}, {tableL, tableBack}},    // behind the table
                      {{right, wall}, {right, front}, {tableR, tableY}, {tableR, tableBack}},        // right of it
                      {{right, front}, {left, front}, {tableL, tableY}, {tableR, tableY}},           // in front of it
                      {{hearthR, hearthY}, {hearthR, wall}, {tableL, tableBack}, {tableL, tableY}},  // by the hearth
                      {{left, front}, {left, hearthY}, {hearthR, hearthY}, {tableL, tableY}}},
                     {{"start", 700, 440}});
    WriteZone(sources, "quest/kitchen/halldoor_halo", 0, 0, 96, 236, 40, 262);
    WriteZone(sources, "quest/kitchen/nell_halo", 8, -14, 56, 124, -40, 130);
    // The hero takes the broom, strokes the cat and warms herself at the hearth from beside them,
    // not standing on them or in the fire.
    WriteZone(sources, "quest/kitchen/broom_halo", 0, 0, 50, 170, 84, 184);
    WriteZone(sources, "quest/kitchen/pie_halo", 0, 0, 90, 50, 45, 124);
    WriteZone(sources, "quest/kitchen/cat_halo", 0, 0, 80, 44, 116, 46);
    WriteZone(sources, "quest/kitchen/hearth_halo", -20, -200, 200, 40, 240, 100);
    // drawn in the kitchen's picture: the window, the shelves of jars, the dresser and the table
    WriteZone(sources, "quest/kitchen/window_halo", 0, 0, 138, 112, 69, 300);
    WriteZone(sources, "quest/kitchen/jars_halo", 0, 0, 180, 104, 90, 300);
    WriteZone(sources, "quest/kitchen/dresser_halo", 0, 0, 180, 86, 90, 116);
    WriteZone(sources, "quest/kitchen/table_halo", 0, 0, 190, 80, 95, 90);
    constexpr int m = kWindowZoneMargin;
    WriteLayout(assets, "kitchen",
                {{"halldoor", kSideDoorX, kSideDoorY, 300, "halldoor.png"},
                 {"hearth", 70, 300, 340, "hearth.png"},
                 {"broom", 250, 200, 370, "broom.png"},
                 {"pie", 380, 330, 380, "pie_empty.png"},
                 {"cat", 180, 352, 396, "cat.png"},
                 {"window", kKitchenWindowX - m, kKitchenWindowY - m, 60, ""},
                 {"jars", kShelvesX, kShelfY - 34, 60, ""},
                 {"dresser", kWorkTopX, kWorkTopY, kWorkTopY, ""},
                 {"table", kKitchenTableX, kKitchenTableY, kKitchenTableY, ""}});
}

}  // namespace assetgen
