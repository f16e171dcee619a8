// Flat shaded shapes with outlines, depth-sorted frames and the SVG sheet they are laid out in.
#include "svgsheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace art {

namespace {
// Turns shapes into SVG text and lays the finished pictures out as the cells of one sheet. The
// shape methods of Picture widen its bounds, note the gradient colours they refer to and store an
// element with its depth; sorting waits until Svg is called. Sheet then gathers those colours from
// its frames, writes one definition for each, and places every unmirrored picture in its cell. Xml
// describes the same grid to the engine, so both rely on the frame order kept by Sheet::Add, where
// originals come before mirrored frames. Frames should all be added before numbers, sizes or text
// are asked for.
constexpr Rgb kInk{42, 28, 30};

// The gradient's stops: the colour itself fills the middle, so a figure keeps its colour on
// screen; the lit edge is a little lighter, the shaded edge darker.
constexpr double kLight = 1.12, kShade = 0.74;
}  // namespace

// Clamped because a factor above 1 can leave the byte range: 240 * 1.12 rounds to 269 and is
// stored as 255 instead of wrapping round to 13.
Rgb Scale(Rgb c, double f) {
    auto s = [f](uint8_t v) { return uint8_t(std::clamp(std::lround(v * f), 0L, 255L)); };
    return {s(c.r), s(c.g), s(c.b)};
}

// t runs from 0 (all a) to 1 (all b) and must stay in that range, as the result is not clamped.
// The difference is taken in int, so it may be negative: 200 towards 100 at 0.25 gives 175.
Rgb Blend(Rgb a, Rgb b, double t) {
    auto l = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return {l(a.r, b.r), l(a.g, b.g), l(a.b, b.b)};
}

std::string Hex(Rgb c) {
    // Exactly the hash sign, six digits and the terminating zero.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

// Two decimals: enough for anti-aliased edges, and the same text on every run.
std::string Num(double v) {
    char buf[32];
    // Without the test a tiny negative value such as -0.004 would be written as "-0".
    std::snprintf(buf, sizeof buf, "%.2f", std::abs(v) < 0.005 ? 0.0 : v);
    // The decimal point stops the stripping of zeros, so those of the whole part survive: 10 goes
    // from "10.00" to "10." and then to "10".
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// Sorts by x, then y, and walks the points twice, building one side of the hull on the way out and
// the other on the way back. For the corners of a square and its centre, the centre is pushed and
// then dropped again once a later point shows that it makes a wrong turn.
std::vector<V2> Hull(std::vector<V2> pts) {
    std::sort(pts.begin(), pts.end(), [](V2 a, V2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (pts.size() < 3) return pts;
    auto cross = [](V2 o, V2 a, V2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    // Room for both walks before the repeated start is cut off.
    std::vector<V2> h(2 * pts.size());
    size_t k = 0;
    // A cross product that is not clearly positive means a right turn, a straight line or a
    // repeated point, so the middle point goes.
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 1e-9) --k;
        h[k++] = pts[i];
    }
    // t keeps the return walk from removing points of the finished first side, including the far
    // end it starts from.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts[i - 1]) <= 1e-9) --k;
        h[k++] = pts[i - 1];
    }
    // The return walk ends on the starting point, which is already first in the list.
    h.resize(k - 1);
    return h;
}

std::string SmoothPath(std::vector<V2> const& pts) {
    size_t n = pts.size();
    // Also keeps an empty list away from the modulo and the n - 1 below.
    if (n < 3) return PolyPath(pts, true);
    auto mid = [&](size_t i) {
        V2 a = pts[i % n], b = pts[(i + 1) % n];
        return V2{(a.x + b.x) / 2, (a.y + b.y) / 2};
    };
    // The last curve ends at this same midpoint, so the outline closes without a corner. For a
    // square (0,0), (4,0), (4,4), (0,4) the path starts at 0 2 and first curves round 0 0 to 2 0.
    V2 start = mid(n - 1);
    std::string d = "M" + Num(start.x) + " " + Num(start.y);
    for (size_t i = 0; i < n; ++i) {
        V2 m = mid(i);
        d += "Q" + Num(pts[i].x) + " " + Num(pts[i].y) + " " + Num(m.x) + " " + Num(m.y);
    }
    return d + "Z";
}

std::string PolyPath(std::vector<V2> const& pts, bool closed) {
    std::string d;
    for (size_t i = 0; i < pts.size(); ++i) d += (i ? "L" : "M") + Num(pts[i].x) + " " + Num(pts[i].y);
    return closed ? d + "Z" : d;
}

void Picture::Add(double depth, std::string element) {
    mElements.push_back({depth, mElements.size(), std::move(element)});
}

// The bounds start inside out, so the first point sets all four sides. They are kept unscaled; the
// getters apply the scale.
void Picture::Include(V2 p, double pad) {
    mMinX = std::min(mMinX, p.x - pad);
    mMinY = std::min(mMinY, p.y - pad);
    mMaxX = std::max(mMaxX, p.x + pad);
    mMaxY = std::max(mMaxY, p.y + pad);
}

void Picture::Include(std::vector<V2> const& pts, double pad) {
    for (V2 p : pts) Include(p, pad);
}

std::string Picture::Svg() const {
    std::vector<Element const*> order;
    for (Element const& e : mElements) order.push_back(&e);
    // Stability is what keeps elements of equal depth in the order they were added.
    std::stable_sort(order.begin(), order.end(), [](Element const* a, Element const* b) { return a->depth < b->depth; });
    std::string out;
    for (Element const* e : order) out += e->svg + "\n";
    return mScale == 1.0 ? out : "<g transform=\"scale(" + Num(mScale) + ")\">\n" + out + "</g>\n";
}

// Besides returning the attributes it records a shaded colour, so that Sheet::Svg defines the
// gradient named here. The id, g and the hex digits, must be spelled the same in both places.
std::string Picture::Fill(Paint const& paint) {
    std::string a;
    if (paint.shaded) {
        mGradients.insert(paint.fill);
        a = "fill=\"url(#g" + Hex(paint.fill).substr(1) + ")\"";
    } else {
        a = "fill=\"" + Hex(paint.fill) + "\"";
    }
    if (paint.outline)
        a += " stroke=\"" + Hex(kInk) + "\" stroke-width=\"" + Num(paint.stroke) + "\" stroke-linejoin=\"round\"";
    if (paint.opacity < 1) a += " opacity=\"" + Num(paint.opacity) + "\"";
    return a;
}

void Picture::Blob(double depth, std::vector<V2> const& pts, Paint const& paint) {
    std::vector<V2> hull = Hull(pts);
    // The curves stay inside the hull, so its corners bound the shape; half the stroke lies
    // outside the path, and the pad allows for the full width.
    Include(hull, paint.outline ? paint.stroke : 0.5);
    Add(depth, "<path d=\"" + SmoothPath(hull) + "\" " + Fill(paint) + "/>");
}

// The points are used in the order given, so unlike a blob this shape may have hollows.
void Picture::Polygon(double depth, std::vector<V2> const& pts, Paint const& paint) {
    Include(pts, paint.outline ? paint.stroke : 0.5);
    Add(depth, "<path d=\"" + PolyPath(pts, true) + "\" " + Fill(paint) + "/>");
}

void Picture::Line(double depth, std::vector<V2> const& pts, Rgb colour, double width, double opacity) {
    Include(pts, width);
    std::string a = "<path d=\"" + PolyPath(pts, false) + "\" fill=\"none\" stroke=\"" + Hex(colour) +
                    "\" stroke-width=\"" + Num(width) + "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
    if (opacity < 1) a += " opacity=\"" + Num(opacity) + "\"";
    Add(depth, a + "/>");
}

void Picture::Ellipse(double depth, V2 c, double rx, double ry, Paint const& paint, double degrees) {
    // A square box of the larger radius holds the ellipse at any angle: radii 10 and 4 with a
    // stroke of 1.3 reserve 11.3 each way.
    double r = std::max(rx, ry) + (paint.outline ? paint.stroke : 0.5);
    Include({c.x - r, c.y - r}, 0);
    Include({c.x + r, c.y + r}, 0);
    std::string e = "<ellipse cx=\"" + Num(c.x) + "\" cy=\"" + Num(c.y) + "\" rx=\"" + Num(rx) + "\" ry=\"" + Num(ry) +
                    "\" " + Fill(paint);
    if (degrees != 0) e += " transform=\"rotate(" + Num(degrees) + " " + Num(c.x) + " " + Num(c.y) + ")\"";
    Add(depth, e + "/>");
}

void Picture::Glow(double depth, V2 c, double r, Rgb colour, double opacity) {
    // Glow ids start with r instead of g, so one colour can have both kinds of gradient.
    mGlows.insert(colour);
    Include({c.x - r, c.y - r}, 0);
    Include({c.x + r, c.y + r}, 0);
    Add(depth, "<circle cx=\"" + Num(c.x) + "\" cy=\"" + Num(c.y) + "\" r=\"" + Num(r) + "\" fill=\"url(#r" +
                   Hex(colour).substr(1) + ")\" opacity=\"" + Num(opacity) + "\"/>");
}

// columns must be at least 1, since the cell positions and the height divide by it.
Sheet::Sheet(std::string name, int cellW, int cellH, int regX, int regY, int columns)
    : mName(std::move(name)), mCellW(cellW), mCellH(cellH), mRegX(regX), mRegY(regY), mColumns(columns) {}

void Sheet::Add(SheetFrame frame) {
    // A mirrored frame's transform would carry over to the frames after it in the description,
    // so the mirrored frames all come last.
    if (frame.mirrorOf.empty()) {
        // Without a mirrored frame this is the end of the list. Otherwise the insertion shifts the
        // mirrored frames, and a number obtained earlier for one of them no longer fits.
        auto firstMirror = std::find_if(mFrames.begin(), mFrames.end(), [](SheetFrame const& f) { return !f.mirrorOf.empty(); });
        mFrames.insert(firstMirror, std::move(frame));
    } else {
        mFrames.push_back(std::move(frame));
    }
}

int Sheet::Number(std::string const& name) const {
    for (size_t i = 0; i < mFrames.size(); ++i)
        if (mFrames[i].name == name) return int(i) + 1;
    return 0;
}

// An original's index is also its cell, because no mirrored frame stands before it. A mirrored
// frame takes the cell of the frame it names, or cell 0 if that name is missing.
int Sheet::CellOf(size_t frame) const {
    SheetFrame const& f = mFrames[frame];
    if (f.mirrorOf.empty()) return int(frame);
    int original = Number(f.mirrorOf);
    return original > 0 ? CellOf(size_t(original - 1)) : 0;
}

int Sheet::Width() const {
    int cells = 0;
    for (SheetFrame const& f : mFrames) cells += f.mirrorOf.empty();
    return mCellW * std::min(mColumns, std::max(cells, 1));
}

int Sheet::Height() const {
    int cells = 0;
    for (SheetFrame const& f : mFrames) cells += f.mirrorOf.empty();
    // Rounds up to whole rows: 9 originals in 4 columns need (9 + 3) / 4 = 3. An empty sheet still
    // gets one cell.
    return mCellH * ((std::max(cells, 1) + mColumns - 1) / mColumns);
}

std::string Sheet::Svg() const {
    std::set<Rgb> gradients, glows;
    for (SheetFrame const& f : mFrames) {
        gradients.insert(f.picture.Gradients().begin(), f.picture.Gradients().end());
        glows.insert(f.picture.Glows().begin(), f.picture.Glows().end());
    }
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(Width()) + "\" height=\"" +
                      std::to_string(Height()) + "\" viewBox=\"0 0 " + std::to_string(Width()) + " " +
                      std::to_string(Height()) + "\">\n<defs>\n";
    for (Rgb c : gradients) {
        out += "<linearGradient id=\"g" + Hex(c).substr(1) + "\" x1=\"0.1\" y1=\"0\" x2=\"0.95\" y2=\"0.4\">";
        out += "<stop offset=\"0\" stop-color=\"" + Hex(Scale(c, kLight)) + "\"/>";
        out += "<stop offset=\"0.3\" stop-color=\"" + Hex(c) + "\"/>";
        out += "<stop offset=\"0.68\" stop-color=\"" + Hex(c) + "\"/>";
        out += "<stop offset=\"1\" stop-color=\"" + Hex(Scale(c, kShade)) + "\"/></linearGradient>\n";
    }
    for (Rgb c : glows)
        out += "<radialGradient id=\"r" + Hex(c).substr(1) + "\"><stop offset=\"0\" stop-color=\"" + Hex(c) +
               "\"/><stop offset=\"0.35\" stop-color=\"" + Hex(c) + "\" stop-opacity=\"0.55\"/><stop offset=\"1\" stop-color=\"" +
               Hex(c) + "\" stop-opacity=\"0\"/></radialGradient>\n";
    out += "<clipPath id=\"cell\"><rect x=\"0\" y=\"0\" width=\"" + std::to_string(mCellW) + "\" height=\"" +
           std::to_string(mCellH) + "\"/></clipPath>\n</defs>\n";
    for (size_t i = 0; i < mFrames.size(); ++i) {
        SheetFrame const& f = mFrames[i];
        if (!f.mirrorOf.empty()) continue;
        // Frame index 5 in 4 columns of 100 x 120 cells lands at x 100, y 120. Xml must use the
        // same sum.
        int x = int(i) % mColumns * mCellW, y = int(i) / mColumns * mCellH;
        // The clip lies inside the translated group, so one rectangle at 0, 0 serves every cell
        // and keeps a drawing out of its neighbours.
        out += "<g transform=\"translate(" + std::to_string(x) + " " + std::to_string(y) + ")\"><g clip-path=\"url(#cell)\">";
        out += "<g transform=\"translate(" + std::to_string(mRegX) + " " + std::to_string(mRegY) + ")\">\n";
        out += f.picture.Svg() + "</g></g></g>\n";
    }
    return out + "</svg>\n";
}

std::string Sheet::Xml(std::string const& script) const {
    std::string out = "<sequence name=\"" + mName + "\" source=\"qmassetgen\">\n <img name=\"" + mName + ".png\" w=\"" +
                      std::to_string(Width()) + "\" h=\"" + std::to_string(Height()) + "\"/>\n <framelist>\n";
    for (size_t i = 0; i < mFrames.size(); ++i) {
        SheetFrame const& f = mFrames[i];
        int cell = CellOf(i);
        int x = cell % mColumns * mCellW, y = cell / mColumns * mCellH;
        SheetFrame const& shown = mFrames[size_t(cell)];
        // The offset comes from the frame that owns the cell, so a mirrored frame's own offset is
        // not read, though its alpha is. With registration 32 and offset 10 the result is 22,
        // which shows the drawing 10 further right.
        long regX = std::lround(mRegX - shown.offsetX), regY = std::lround(mRegY - shown.offsetY);
        out += "  <frame name=\"" + f.name + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" w=\"" +
               std::to_string(mCellW) + "\" h=\"" + std::to_string(mCellH) + "\" regx=\"" + std::to_string(regX) +
               "\" regy=\"" + std::to_string(regY) + "\"";
        if (f.alpha < 1) out += " alpha=\"" + Num(f.alpha) + "\"";
        if (!f.mirrorOf.empty()) out += " xform=\"-1 0 0 1 0 0\"";
        out += "/>\n";
    }
    // The script goes in unescaped, so it must already be valid as XML text.
    return out + " </framelist>\n <script>" + script + "</script>\n</sequence>\n";
}

// Bounds are relative to the picture's origin, so adding the registration point gives cell
// coordinates: in a 64 wide cell registered at 32, a right edge of 33 reaches 65 and is reported.
// Touching the border still fits, and so does a picture with no points.
std::string Sheet::Overflows() const {
    std::string out;
    for (SheetFrame const& f : mFrames) {
        if (!f.mirrorOf.empty()) continue;
        Picture const& p = f.picture;
        if (p.MinX() + mRegX < 0 || p.MinY() + mRegY < 0 || p.MaxX() + mRegX > mCellW || p.MaxY() + mRegY > mCellH)
            out += mName + ": frame " + f.name + " spills out of its " + std::to_string(mCellW) + "x" +
                   std::to_string(mCellH) + " cell (" + Num(p.MinX() + mRegX) + ", " + Num(p.MinY() + mRegY) + ") - (" +
                   Num(p.MaxX() + mRegX) + ", " + Num(p.MaxY() + mRegY) + ")\n";
    }
    return out;
}

}  // namespace art
