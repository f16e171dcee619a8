// The vector drawing the generator's figures and scenery sprites are made of: flat shapes with a
// dark outline and a soft light-to-shade gradient, collected per frame with a depth so that
// nearer parts cover farther ones, and laid out as the cells of one SVG sheet. The sheet is
// rendered to PNG at asset time (tools/make-assets, rsvg-convert); its animation description
// names each cell as a frame with its registration point.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace art {

struct Rgb {
    uint8_t r, g, b;
    bool operator<(Rgb const& o) const { return (r << 16 | g << 8 | b) < (o.r << 16 | o.g << 8 | o.b); }
};

Rgb Scale(Rgb c, double f);
Rgb Blend(Rgb a, Rgb b, double t);
std::string Hex(Rgb c);
std::string Num(double v);

struct V2 {
    double x, y;
};

// How a shape is filled: shaded fills get the sheet's gradient of their colour; the outline is
// the sheet's ink unless switched off.
struct Paint {
    Rgb fill;
    bool shaded = true;
    bool outline = true;
    double opacity = 1.0;
    double stroke = 1.3;
};

// The convex hull of a point set, counter-clockwise, without repeated points.
std::vector<V2> Hull(std::vector<V2> pts);

// A closed, rounded outline through the midpoints of a polygon's edges, the corners as control
// points of quadratic curves: a hull of many points becomes a smooth blob.
std::string SmoothPath(std::vector<V2> const& pts);
std::string PolyPath(std::vector<V2> const& pts, bool closed);

// One frame's drawing: elements with a depth, drawn farthest first (equal depths in the order
// they were added). The bounds of every point added are kept so that the sheet can tell a
// drawing that spills out of its cell.
class Picture {
public:
    void Add(double depth, std::string element);
    void Include(V2 p, double pad = 1.5);
    void Include(std::vector<V2> const& pts, double pad = 1.5);
    std::string Svg() const;
    double MinX() const { return mMinX * mScale; }
    double MinY() const { return mMinY * mScale; }
    double MaxX() const { return mMaxX * mScale; }
    double MaxY() const { return mMaxY * mScale; }
    // Draws the whole picture larger or smaller about its origin.
    void SetScale(double s) { mScale = s; }
    std::set<Rgb> const& Gradients() const { return mGradients; }
    std::set<Rgb> const& Glows() const { return mGlows; }

    // Shapes: a smooth hull, a polygon, a line, an ellipse and a circle.
    void Blob(double depth, std::vector<V2> const& pts, Paint const& paint);
    void Polygon(double depth, std::vector<V2> const& pts, Paint const& paint);
    void Line(double depth, std::vector<V2> const& pts, Rgb colour, double width, double opacity = 1.0);
    void Ellipse(double depth, V2 c, double rx, double ry, Paint const& paint, double degrees = 0);
    void Circle(double depth, V2 c, double r, Paint const& paint) { Ellipse(depth, c, r, r, paint); }
    // A soft round glow: the colour in the middle fading out to nothing at radius r.
    void Glow(double depth, V2 c, double r, Rgb colour, double opacity);

private:
    struct Element {
        double depth;
        size_t order;
        std::string svg;
    };
    std::string Fill(Paint const& paint);
    std::vector<Element> mElements;
    std::set<Rgb> mGradients, mGlows;
    double mMinX = 1e9, mMinY = 1e9, mMaxX = -1e9, mMaxY = -1e9;
    double mScale = 1.0;
};

// A frame of a sheet: its name, its picture (its origin drawn at the sheet's registration point
// in the cell) and, for a mirrored facing, the name of the frame whose cell it shows mirrored.
// A frame shown away from the sprite's position (a leaf on its way down) moves its registration
// point by the opposite of that offset instead of needing a larger cell.
struct SheetFrame {
    std::string name;
    Picture picture;
    std::string mirrorOf;
    double alpha = 1.0;
    double offsetX = 0, offsetY = 0;
};

// Cells of equal size in rows; mirrored frames take no cell, they reuse their original's with a
// mirroring transform (the engine mirrors a frame about its registration point).
class Sheet {
public:
    Sheet(std::string name, int cellW, int cellH, int regX, int regY, int columns);
    void Add(SheetFrame frame);
    int Count() const { return int(mFrames.size()); }
    // 1-based frame number, as animation scripts count, of a frame by name; 0 when missing.
    int Number(std::string const& name) const;
    std::string Svg() const;
    std::string Xml(std::string const& script) const;
    // The frames whose drawing leaves their cell, one line each; empty when all fit.
    std::string Overflows() const;
    int Width() const;
    int Height() const;

private:
    int CellOf(size_t frame) const;
    std::string mName;
    int mCellW, mCellH, mRegX, mRegY, mColumns;
    std::vector<SheetFrame> mFrames;
};

}  // namespace art
