// Shared furniture and the writers of walk meshes, click zones and prop animations.
#include "assetgen/props.h"

#include <map>

namespace assetgen {

// Paints the scenery that rooms share and writes the text files describing floors, click zones and
// looping animations. The painters either return a new canvas or draw straight into the caller's,
// where the order of calls decides what covers what; scattered details such as blades, stars and
// board joints are placed by Hash of loop counters. The writers gather vertex lines and triangle
// lines in separate strings and join them at the end, because triangles name vertices by their
// position in the file. Labelled points follow the mesh's own vertices so that they shift none of
// those numbers.
Canvas Door(int w, int h, bool open, Rgba wood, Rgba beyond) {
    Canvas c(w, h);
    Box(c, 0, 0, w, h, Shade(wood, 0.6f), kOutline, 3);
    if (open) {
        c.VGradient(6, 6, w - 6, h, Shade(beyond, 1.1f), Shade(beyond, 0.7f));
        // The open leaf hangs from the left side of the frame; its free edge at a quarter of the
        // width is shorter, which makes it look swung away from the viewer.
        c.Polygon({3, 3, float(w) / 4, 12, float(w) / 4, float(h) - 4, 3, float(h)}, Shade(wood, 0.9f));
        return c;
    }
    c.Rect(5, 5, w - 5, h, wood);
    // The 30 pixels are the two margins and the gap between the panels, 10 each: a door 90 wide
    // gets panels from 10 to 40 and from 50 to 80.
    int pw = (w - 30) / 2;
    for (int i = 0; i < 2; ++i) {
        int x = 10 + i * (pw + 10);
        Box(c, x, 14, x + pw, h / 2 - 8, Shade(wood, 1.1f), Shade(wood, 0.7f));
        Box(c, x, h / 2 + 4, x + pw, h - 14, Shade(wood, 1.1f), Shade(wood, 0.7f));
    }
    Blob(c, float(w) - 16, float(h) / 2 + 2, 5, 5, kBrass, kOutline, 1.5f);
    return c;
}

// The picture spreads beyond the given rectangle, by 14 pixels at each side, 8 above and 16 below,
// so leave that much room. The view is placed without scaling and should measure w by h. Bars and
// glint go over it, and the sill comes last to cover the frame's lower edge.
void PanedWindow(Canvas& c, int x, int y, int w, int h, Canvas const& view) {
    Box(c, x - 8, y - 8, x + w + 8, y + h + 8, kWood, kOutline, 2);
    c.Blit(view, x, y);
    for (int i = 1; i < 3; ++i) c.Rect(x + w * i / 3 - 2, y, x + w * i / 3 + 2, y + h, kDarkWood);
    c.Rect(x, y + h / 2 - 2, x + w, y + h / 2 + 2, kDarkWood);
    c.Polygon({float(x + 6), float(y + h - 6), float(x + w / 3), float(y + 6), float(x + w / 3 + 10), float(y + 6),
               float(x + 16), float(y + h - 6)},
              Rgba{255, 255, 255, 50});
    Box(c, x - 14, y + h + 6, x + w + 14, y + h + 16, Shade(kWood, 1.1f), kOutline, 2);
}

void PanedWindow(Canvas& c, int x, int y, int w, int h, Rgba skyTop, Rgba skyBottom) {
    Canvas view(w, h);
    view.VGradient(0, 0, w, h, skyTop, skyBottom);
    PanedWindow(c, x, y, w, h, view);
}

Canvas EveningView(int w, int h) {
    Canvas view(w, h);
    int const horizon = h * 4 / 5;
    DuskSky(view, 0, 0, w, horizon, 0.7f);
    // Continues the sky's last row down to the bottom, so no gap shows beside the hills. One pixel
    // is enough, as the gradient runs downwards and the stars are placed higher up.
    view.Rect(0, horizon, w, h, view.At(0, horizon - 1));
    // Both hills are ellipses centred below the picture, so only their tops show: with h 100 the
    // horizon is at 80, this crest at 75 and the next at 80.
    view.Ellipse(float(w) * 0.3f, float(h) * 1.1f, float(w) * 0.7f, float(h) * 0.35f, Rgba{70, 62, 100, 255});
    view.Ellipse(float(w) * 0.9f, float(h) * 1.05f, float(w) * 0.5f, float(h) * 0.25f, Rgba{62, 56, 94, 255});
    return view;
}

void LeafyTree(Canvas& c, int x, int foot, int r, Rgba leaf) {
    c.Polygon({float(x - 10), float(foot), float(x - 6), float(foot - 2 * r), float(x + 6), float(foot - 2 * r),
               float(x + 12), float(foot)},
              kOutline);
    c.Polygon({float(x - 7), float(foot - 2), float(x - 4), float(foot - 2 * r), float(x + 4), float(foot - 2 * r),
               float(x + 9), float(foot - 2)},
              Rgba{112, 74, 44, 255});
    // The crown's centre sits half a radius above the trunk's top, so the main disc hides the
    // joint: with r 40 and foot 200 the trunk ends at 120 and the disc reaches down to 140.
    float cy = float(foot - 2 * r - r / 2);
    struct Disc {
        float dx, dy, k;
    } const discs[] = {{0, 0, 1}, {-0.7f, 0.25f, 0.7f}, {0.7f, 0.2f, 0.72f}, {-0.3f, -0.5f, 0.65f}, {0.4f, -0.45f, 0.6f}};
    // All outlines are drawn before any leaf colour; inking disc by disc would leave dark arcs
    // inside the crown.
    for (Disc const& d : discs) c.Circle(x + d.dx * r, cy + d.dy * r, d.k * r + 3, kOutline);
    for (Disc const& d : discs) c.Circle(x + d.dx * r, cy + d.dy * r, d.k * r, leaf);
    for (Disc const& d : discs) c.Circle(x + d.dx * r - d.k * r * 0.3f, cy + d.dy * r - d.k * r * 0.3f, d.k * r * 0.45f, Shade(leaf, 1.15f));
}

void Floorboards(Canvas& c, int x0, int y0, int x1, int y1, Rgba wood) {
    c.VGradient(x0, y0, x1, y1, Shade(wood, 1.05f), Shade(wood, 0.75f));
    // The step uses the row number before it is raised, so seams fall 14, 28, 45 and 65 pixels
    // below y0 and the boards widen towards the viewer.
    for (int y = y0 + 14, row = 0; y < y1; y += 14 + row * 3, ++row) {
        c.Rect(x0, y, x1, y + 2, Shade(wood, 0.6f));
        for (int x = x0 + int(Hash(row, 1) % 160); x < x1; x += 180 + int(Hash(row, x) % 60)) c.Rect(x, y - 12 - row, x + 2, y, Shade(wood, 0.65f));
    }
    // The skirting has to follow the boards, since it covers the joints of the first row.
    c.Rect(x0, y0, x1, y0 + 12, Shade(wood, 0.55f));
    c.Rect(x0, y0 + 12, x1, y0 + 14, kOutline);
}

void Grass(Canvas& c, int x0, int y0, int x1, int y1, Rgba top, Rgba bottom) {
    c.VGradient(x0, y0, x1, y1, top, bottom);
    // One blade for each 300 square pixels, so 600 by 100 gets 200. An area of zero gets none,
    // which also keeps the remainders below from dividing by zero. Blades may hang up to 7 pixels
    // past y1, so paint whatever lies below the grass afterwards.
    for (int i = 0; i < (x1 - x0) * (y1 - y0) / 300; ++i) {
        int x = x0 + int(Hash(i, 7) % uint32_t(x1 - x0)), y = y0 + int(Hash(i, 11) % uint32_t(y1 - y0));
        Rgba blade = Shade(Mix(top, bottom, float(y - y0) / float(y1 - y0)), 0.8f + 0.3f * float(Hash(i, 3) % 100) / 100.f);
        c.Rect(x, y, x + 2, y + 5 + int(Hash(i, 5) % 4), blade);
    }
}

void DuskSky(Canvas& c, int x0, int y0, int x1, int y1, float late) {
    Rgba const top = Mix(kDuskTop, kNightSky, late);
    Rgba const glow = Mix(kDuskLow, Rgba{190, 110, 120, 255}, late * 0.6f);
    Rgba const middle = Mix(Mix(kDuskTop, kDuskLow, 0.5f), top, late * 0.7f);
    // The split between the two gradients sinks from three fifths of the height to four fifths as
    // late goes from 0 to 1. Both gradients meet there in the same middle colour, so no edge
    // shows.
    int const split = y0 + (y1 - y0) * 3 / 5 + int(late * float(y1 - y0) / 5);
    c.VGradient(x0, y0, x1, split, top, middle);
    c.VGradient(x0, split, x1, y1, middle, glow);
    // Stars grow with the area above the split and with lateness: 1000 by 400 at late 0.5 puts the
    // split at 280, and 1000 * 280 * 25 / 100000 gives 70 stars.
    int const stars = (x1 - x0) * (split - y0) * int(10 + 30 * late) / 100000;
    for (int i = 0; i < stars; ++i) {
        int x = x0 + int(Hash(i, 21) % uint32_t(x1 - x0)), y = y0 + int(Hash(i, 22) % uint32_t(split - y0));
        // Stars fade towards the glow, from an opacity of 230 at the top to about 60 at the split.
        float fade = 1.f - float(y - y0) / float(split - y0);
        c.Circle(float(x), float(y), i % 7 ? 1.1f : 1.7f, Rgba{255, 250, 225, uint8_t(60 + 170 * fade)});
    }
}

void DuskLight(Canvas& c) {
    // Each channel is scaled and then lifted, blue the most: white becomes 197, 190, 233 and black
    // 8, 6, 24. It works on the whole canvas, so lamps and other lights that should stay bright
    // must be drawn after it, and a second call would darken the picture again.
    c.Recolour([](Rgba p) {
        auto light = [](uint8_t v, float k, int lift) { return uint8_t(std::min(255, int(std::lround(v * k)) + lift)); };
        return Rgba{light(p.r, 0.74f, 8), light(p.g, 0.72f, 6), light(p.b, 0.82f, 24), p.a};
    });
}

// Lays a grid from (x0, y0) and skips the cells that meet a hole. The cell size must be above
// zero, or the loops would not advance.
void WriteFloor(fs::path const& sources, std::string const& name, int x0, int y0, int x1, int y1, int cell,
                std::vector<Hole> const& holes, std::vector<NamedPoint> const& points) {
    auto blocked = [&](int cx, int cy) {
        for (Hole const& h : holes)
            if (cx < h.x1 && cx + cell > h.x0 && cy < h.y1 && cy + cell > h.y0) return true;
        return false;
    };
    std::map<std::pair<int, int>, int> index;
    std::string verts, tris;
    int count = 0;
    // Returns the number of the vertex at this point, writing its line only on first use.
    // Neighbouring cells thereby share vertices, which is what joins them into one mesh.
    auto vertex = [&](int x, int y) {
        auto key = std::make_pair(x, y);
        auto it = index.find(key);
        if (it != index.end()) return it->second;
        verts += "v " + std::to_string(x) + " " + std::to_string(y) + "\n";
        return index[key] = count++;
    };
    // Only whole cells are laid, so a strip narrower than a cell stays off the floor at the right
    // and bottom: 100 pixels in cells of 30 end at 90.
    for (int y = y0; y + cell <= y1; y += cell)
        for (int x = x0; x + cell <= x1; x += cell) {
            if (blocked(x, y)) continue;
            int a = vertex(x, y), b = vertex(x + cell, y), c = vertex(x + cell, y + cell), d = vertex(x, y + cell);
            tris += "t " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
            tris += "t " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
        }
    for (NamedPoint const& p : points)
        verts += "v " + std::to_string(p.x) + " " + std::to_string(p.y) + " label=" + p.label + "\n";
    WriteText(sources / (name + ".txt"), "# the floor of " + name + ": cells of " + std::to_string(cell) +
                                             " pixels, the furniture left out\n" + verts + tris);
}

FloorPiece BoxPiece(int x0, int y0, int x1, int y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

void WriteFloorPieces(fs::path const& sources, std::string const& name, std::vector<FloorPiece> const& pieces,
                      std::vector<NamedPoint> const& points) {
    std::map<std::pair<int, int>, int> index;
    std::string verts, tris;
    auto vertex = [&](Corner c) {
        // The size is taken before the insertion, so a new corner gets the number of corners
        // written so far; a known one keeps its old number. Pieces join only where their corners
        // match exactly.
        auto [it, added] = index.emplace(std::make_pair(c.x, c.y), int(index.size()));
        if (added) verts += "v " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
        return std::to_string(it->second);
    };
    for (FloorPiece const& piece : pieces) {
        std::vector<std::string> corners;
        for (Corner c : piece) corners.push_back(vertex(c));
        // A fan from the first corner: four corners give triangles 0 1 2 and 0 2 3, and fewer than
        // three give none. It fills the piece properly only if that is convex.
        for (size_t k = 2; k < corners.size(); ++k)
            tris += "t " + corners[0] + " " + corners[k - 1] + " " + corners[k] + "\n";
    }
    for (NamedPoint const& p : points)
        verts += "v " + std::to_string(p.x) + " " + std::to_string(p.y) + " label=" + p.label + "\n";
    WriteText(sources / (name + ".txt"), "# the floor of " + name + ": whole pieces\n" + verts + tris);
}

// The rectangle's corners are vertices 0 to 3, which the two triangles name by number, so the
// labelled points must stay behind them.
void WriteZone(fs::path const& sources, std::string const& name, int x0, int y0, int x1, int y1, int walkX, int walkY) {
    auto v = [](int x, int y) { return "v " + std::to_string(x) + " " + std::to_string(y); };
    WriteText(sources / (name + ".txt"), "# click zone of " + name + "\n" + v(x0, y0) + "\n" + v(x1, y0) + "\n" + v(x1, y1) +
                                             "\n" + v(x0, y1) + "\n" + v(walkX, walkY) + " label=walkto\n" +
                                             v((x0 + x1) / 2, (y0 + y1) / 2) + " label=lookat\nt 0 1 2\nt 0 2 3\n");
}

// Needs at least one frame, since the first one sets the cell size for all; frames of another size
// would not fit their cells.
void WriteLoop(fs::path const& assets, fs::path const& sources, std::string const& path,
               std::vector<Canvas> const& frames, int regX, int regY, int ms) {
    int w = frames.front().W(), h = frames.front().H();
    Canvas sheet(w * int(frames.size()), h);
    std::string list, order;
    std::string stem = fs::path(path).filename().string();
    for (size_t i = 0; i < frames.size(); ++i) {
        sheet.Blit(frames[i], int(i) * w, 0);
        list += "  <frame name=\"" + stem + std::to_string(i) + "\" x=\"" + std::to_string(int(i) * w) + "\" y=\"0\" w=\"" +
                std::to_string(w) + "\" h=\"" + std::to_string(h) + "\" regx=\"" + std::to_string(regX) + "\" regy=\"" +
                std::to_string(regY) + "\"/>\n";
        // The script counts frames from 1, while the names and sheet positions count from 0: three
        // frames are named with 0, 1 and 2 but played as 1,2,3.
        order += (i ? "," : "") + std::to_string(i + 1);
    }
    Save(sheet, assets / (path + ".png"));
    // The text closes both the endless loop and the function around it, so it can be put straight
    // after each function's heading.
    std::string loop = "    delay(" + std::to_string(ms) + ");\n    while true do frames{" + order + "}; end\nend\n";
    WriteText(sources / (path + ".xml"),
              "<sequence name=\"" + stem + "\" source=\"qmassetgen\">\n <img name=\"" + stem + ".png\" w=\"" +
                  std::to_string(sheet.W()) + "\" h=\"" + std::to_string(h) + "\"/>\n <framelist>\n" + list +
                  " </framelist>\n <script>function DoStand()\n" + loop + "function DoAnim()\n" + loop +
                  "</script>\n</sequence>\n");
}

}  // namespace assetgen
