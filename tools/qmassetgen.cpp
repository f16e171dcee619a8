// qmassetgen: draws the game's pictures and writes its animation and walk-mesh descriptions,
// all from code, so that the data set is the project's own and the same on every run (no
// clock, no random seed from outside). tools/make-assets drives it and hands the descriptions
// to qmanim and qmdcombo; the sounds come from
// qmsoundgen and qmscore.
//
//   qmassetgen images ASSETS SOURCES   pictures into ASSETS, ".xml"/".txt"/".svg" sources into SOURCES
//   qmassetgen menu ASSETS             puts the hero from her rendered sheet into the menu picture
//   qmassetgen trim ASSETS SOURCES     packs the figures' rendered sheets, trimmed, and moves
//                                      their frames in the descriptions to match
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

#include "assetgen/canvas.h"
#include "assetgen/figures.h"
#include "assetgen/medals.h"
#include "assetgen/scenery.h"
#include "assetgen/sheettrim.h"
#include "assetgen/story.h"

namespace fs = std::filesystem;

namespace {

// --- pictures (the canvas: tools/assetgen/canvas.h) ---

using namespace assetgen;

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
constexpr int kChoiceLeft = 170, kChoiceTop = 14, kChoiceRight = 630, kChoiceBottom = 142;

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
void DrawHudAtlas(fs::path const& assets, std::vector<ItemIcon> const& icons) {
    struct Piece {
        std::string name;
        Canvas image;
    };
    // Shown over the room during a conversation: the top and the bottom of the screen darken.
    // At the top, above the speakers' heads, the panel the choice lines are written on
    // (shared.lua places them there).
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
    for (ItemIcon const& icon : icons) pieces.push_back({icon.key + "_icon.png", icon.image});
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

void Images(fs::path const& assets, fs::path const& sources) {
    DrawHero(assets, sources);
    DrawKeeper(assets, sources);
    DrawCast(sources);
    DrawScenery(sources);
    DrawFrontEnd(assets);
    DrawCursors(assets);
    DrawAwardNotice(assets);
    DrawGateKeyCursor(assets);
    DrawBubble(assets / "quest/shared/bubble_a.png", 340, 190, 35, 27, 300, 115, 170, 180);
    DrawBubble(assets / "quest/shared/bubble_a_small.png", 350, 175, 80, 47, 275, 119, 170, 168);
    std::vector<ItemIcon> icons = DrawStory(assets, sources);
    DrawHudAtlas(assets, icons);
    DrawMedals(assets, icons, KeyWithHole(64, 32));
    for (ItemIcon const& icon : icons) {  // the pointer while an item is held: its icon, smaller
        Canvas small(32, 32);
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 28; ++x) small.Plot(x + 2, y + 2, icon.image.At(x * 64 / 28, y * 64 / 28));
        Canvas cursor = Outlined(small);
        Save(cursor, assets / ("cursor/" + icon.key + ".hw.png"));
        Save(MagentaKeyed(cursor), assets / ("cursor/" + icon.key + ".sw.png"));
    }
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

// The figures' sheets are drawn in a grid of equal cells, most of each clear; once rendered (and
// once the menu has taken the hero from hers), each is packed trimmed, which about halves the
// texels a room holds for its characters.
int TrimFigureSheets(fs::path const& assets, fs::path const& sources) {
    fs::path const folder = "quest/actors";
    std::vector<fs::path> descriptions;
    for (auto const& entry : fs::directory_iterator(sources / folder))
        if (entry.path().extension() == ".xml") descriptions.push_back(entry.path());
    std::sort(descriptions.begin(), descriptions.end());
    for (fs::path const& description : descriptions) {
        fs::path const picture = assets / folder / (description.stem().string() + ".png");
        std::string problem;
        if (!TrimSheet(picture, description, problem)) {
            std::fprintf(stderr, "qmassetgen: %s\n", problem.c_str());
            gFailed = true;
        }
    }
    return gFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "images" && argc == 4) {
        Images(argv[2], argv[3]);
    } else if (mode == "menu" && argc == 3) {
        return ComposeMenu(argv[2]);
    } else if (mode == "trim" && argc == 4) {
        return TrimFigureSheets(argv[2], argv[3]);
    } else {
        std::fprintf(stderr, "usage: qmassetgen images ASSETS SOURCES | menu ASSETS | trim ASSETS SOURCES\n");
        return 2;
    }
    return gFailed ? 1 : 0;
}
