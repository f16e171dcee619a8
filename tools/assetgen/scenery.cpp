// The scenery sprites: each a function that draws its frames into a sheet and writes its
// animation script. Motion that would need a large cell (a falling leaf, rising sparks) is
// made by moving the frames' registration points; the cells stay small.
#include "scenery.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "puppet.h"
#include "svgsheet.h"

namespace art {

namespace {

// A small fixed-seed generator: the same scenery on every run.
class Dice {
public:
    // The seed is the whole state, so two Dice with equal seeds give equal draws in equal order. A
    // piece that makes its own Dice is unaffected by draws made in another.
    explicit Dice(uint32_t seed) : mState(seed) {}
    // Steps a linear congruential generator and returns a number from 0 up to, but not including,
    // 1.
    double Next() {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on; a signed state
        // would overflow.
        mState = mState * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so the low 8 are dropped and
        // the upper 24 scaled by 2^24.
        return (mState >> 8) / double(1 << 24);
    }
    double Range(double a, double b) { return a + (b - a) * Next(); }

private:
    uint32_t mState;
};

// Uses floor rather than truncation, so a negative value also lands in 0..1: Frac(-0.04) is 0.96.
// Rising needs this, as its first phase can fall just below zero.
double Frac(double v) { return v - std::floor(v); }
// A sine with period 1. A loop whose t runs from 0 towards 1 closes without a jump when t is
// multiplied by a whole number here.
double Wave(double t) { return std::sin(2 * kPi * t); }

// Turns p about a point. With y growing downwards a positive angle looks clockwise: {1, 0} turned
// by 90 becomes {0, 1}, which is below the centre.
V2 Turn(V2 p, double degrees, V2 about = {0, 0}) {
    double a = Rad(degrees), c = std::cos(a), s = std::sin(a);
    double x = p.x - about.x, y = p.y - about.y;
    return {about.x + x * c - y * s, about.y + x * s + y * c};
}

// For highlights, glints and small marks that should show as a flat colour without shading or an
// edge.
Paint Soft(Rgb c, double opacity = 1.0) {
    Paint p{c};
    p.shaded = false;
    p.outline = false;
    p.opacity = opacity;
    return p;
}

// Gives n + 1 points, the last falling on the first, so that an outline drawn through them with
// Line closes into a ring.
std::vector<V2> EllipsePoints(V2 c, double rx, double ry, int n = 40) {
    std::vector<V2> pts;
    for (int i = 0; i <= n; ++i) pts.push_back({c.x + rx * std::cos(2 * kPi * i / n), c.y + ry * std::sin(2 * kPi * i / n)});
    return pts;
}

// "a, a+1, ..., b" for a frame list.
std::string Run(int a, int b) {
    std::string s;
    // The separator goes before all but the first number: Run(2, 4) gives "2, 3, 4". When b is
    // less than a the list is empty.
    for (int i = a; i <= b; ++i) s += (i > a ? ", " : "") + std::to_string(i);
    return s;
}

// Builds a script function that sets its delay once and then repeats the frames without end. It
// does not return, so nothing placed after a call to it would run.
std::string Loop(std::string const& name, int ms, std::string const& frames) {
    return "function " + name + "()\n    delay(" + std::to_string(ms) + ")\n    while true do frames{" + frames + "} end\nend\n";
}

// The script refers to frames by number, counted from 1 in the order they were added to the sheet.
// Adding or reordering frames therefore means changing the script as well.
struct Piece {
    Sheet sheet;
    std::string script;
};

// A teardrop of flame from its base (centred on base.x) up to its tip.
std::string FlamePath(V2 base, double halfWidth, double height, double sway) {
    // Only the tip moves with sway; the base stays put, so the flame bends instead of sliding.
    V2 tip{base.x + sway, base.y - height};
    auto n = [](double v) { return Num(v); };
    // Two cubic curves climb the left flank and come down the right, and a quadratic rounds off
    // the bottom. The lower control points stand straight above the ends of the base, so the
    // flanks start upright; those near the tip are 0.3 of the half width apart from it, which
    // draws the flame to a point.
    return "M" + n(base.x - halfWidth) + " " + n(base.y) + "C" + n(base.x - halfWidth) + " " + n(base.y - height * 0.45) + " " +
           n(tip.x - halfWidth * 0.3) + " " + n(tip.y + height * 0.3) + " " + n(tip.x) + " " + n(tip.y) + "C" +
           n(tip.x + halfWidth * 0.3) + " " + n(tip.y + height * 0.3) + " " + n(base.x + halfWidth) + " " +
           n(base.y - height * 0.45) + " " + n(base.x + halfWidth) + " " + n(base.y) + "Q" + n(base.x) + " " +
           n(base.y + halfWidth * 0.5) + " " + n(base.x - halfWidth) + " " + n(base.y) + "Z";
}

void Flame(Picture& pic, double depth, V2 base, double halfWidth, double height, double sway, Rgb colour, double opacity) {
    // The path is handed over as ready SVG text, so its extent is given separately. The bottom
    // curve has its control point 0.5 halfWidth below the base and so dips half of that, 0.25
    // halfWidth, which the 0.3 below covers.
    pic.Include({base.x - halfWidth, base.y - height}, 1);
    pic.Include({base.x + halfWidth, base.y + halfWidth * 0.3}, 1);
    pic.Add(depth, "<path d=\"" + FlamePath(base, halfWidth, height, sway) + "\" fill=\"" + Hex(colour) + "\" opacity=\"" +
                       Num(opacity) + "\"/>");
}

// --- birds ---

// A small songbird in profile facing right, its body centre at c; wing -1..1 (down..up), or
// folded when sitting.
void Songbird(Picture& pic, V2 c, double wing, bool flying, double headTurn = 0, double headDown = 0, bool tailUp = false,
              bool eyeShut = false) {
    Rgb back{132, 98, 70}, belly{214, 186, 150}, wingColour{104, 76, 56}, beak{214, 160, 60};
    // A negative angle lifts the right-hand, head end and drops the tail: slightly in flight,
    // steeply when perched.
    double tilt = flying ? -6 : -28;
    // Takes offsets from the body centre as if the bird were level and tilts them, so the parts
    // placed through it keep together.
    auto at = [&](double x, double y) { return Turn({c.x + x, c.y + y}, tilt, c); };
    auto wingShape = [&](double lift, double shade, double depth) {
        // The sine eases the wing at both ends of its stroke. A lift of 1 gives 13, putting the
        // wing tip 14 above the body centre before the tilt; a lift of -1 puts it 12 below.
        double s = std::sin(lift * kPi / 2) * 13;
        std::vector<V2> w = {at(3, -1), at(-1, -2 - s * 0.7), at(-6, -1 - s), at(-5, 0), at(-3, 1)};
        Paint p{Scale(wingColour, shade)};
        p.stroke = 0.9;
        pic.Blob(depth, w, p);
    };
    // The far wing lies behind the body, darker, and its lift runs from -0.9 to 0.7 instead of -1
    // to 1, so it doesn't coincide with the near one.
    if (flying) wingShape(wing * 0.8 - 0.1, 0.8, 0);
    std::vector<V2> tail = {at(-6, -1), at(-14, tailUp ? -6 : -2.5), at(-14.5, tailUp ? -3 : 1), at(-6, 2)};
    Paint tp{wingColour};
    tp.stroke = 0.9;
    pic.Polygon(0.5, tail, tp);
    Paint bp{back};
    bp.stroke = 1.0;
    pic.Blob(1, EllipsePoints(c, 8, 4.6, 24), bp);
    std::vector<V2> bellyPts = EllipsePoints({c.x + 1, c.y + 1.8}, 5.5, 2.4, 20);
    for (V2& p : bellyPts) p = Turn(p, tilt, c);
    pic.Blob(1.1, bellyPts, Soft(belly));
    if (!flying) {
        std::vector<V2> folded = {at(4, -2), at(-3, -3), at(-9, 0), at(-2, 2)};
        Paint fp{wingColour};
        fp.stroke = 0.9;
        pic.Blob(1.2, folded, fp);
    }
    // The head, turned back or down.
    V2 head = at(7 - headTurn * 4 + headDown * 3, -3.5 + headDown * 6);
    // The head is a plain circle, so facing back means mirroring just the beak and the eye. Any
    // headTurn above 0.5 flips them at once, while the head's position shifts gradually.
    double dir = headTurn > 0.5 ? -1 : 1;
    Paint hp{back};
    hp.stroke = 1.0;
    pic.Circle(2, head, 3.7, hp);
    double beakTilt = headDown * 50;
    // The pitch is multiplied by dir because the mirrored beak must turn the other way round to
    // dip: clockwise lowers a beak that points right, but raises one that points left.
    std::vector<V2> bk = {Turn({head.x + dir * 2.8, head.y - 1.2}, dir * beakTilt, head),
                          Turn({head.x + dir * 7.2, head.y + 0.1}, dir * beakTilt, head),
                          Turn({head.x + dir * 2.8, head.y + 1.1}, dir * beakTilt, head)};
    Paint bkp{beak};
    bkp.stroke = 0.7;
    pic.Polygon(2.1, bk, bkp);
    V2 eye = {head.x + dir * 1.3, head.y - 0.8};
    if (eyeShut) pic.Line(2.2, {{eye.x - 0.9, eye.y}, {eye.x + 0.9, eye.y}}, {30, 22, 20}, 0.7);
    else pic.Circle(2.2, eye, 0.8, Soft({24, 18, 16}));
    // The near wing is drawn at the greatest depth value, over body and head.
    if (flying) wingShape(wing, 1.0, 3);
}

Piece BirdFly() {
    Piece p{Sheet("bird_fly", 44, 36, 22, 18, 6), ""};
    for (int i = 0; i < 6; ++i) {
        SheetFrame f;
        f.name = "flyE" + std::to_string(i + 1);
        // The cosine puts the wing fully up in the first frame and fully down in the fourth.
        // Dividing by 6, not 5, keeps the last frame a step short of the first, so the loop has no
        // doubled frame.
        Songbird(f.picture, {0, 0}, std::cos(2 * kPi * i / 6), true);
        // Negative offsets move the frame up, so the body rises by up to about 1.3 while the wing
        // beats down and sinks while it comes up again.
        f.offsetY = -1.5 * std::sin(2 * kPi * i / 6);
        p.sheet.Add(std::move(f));
    }
    // These frames have no drawing of their own and name the matching flyE frame instead. They are
    // added after all six of those, which makes them frames 7 to 12 for DoFlyW.
    for (int i = 0; i < 6; ++i) p.sheet.Add({"flyW" + std::to_string(i + 1), {}, "flyE" + std::to_string(i + 1)});
    p.script = Loop("DoFlyE", 55, Run(1, 6)) + Loop("DoFlyW", 55, Run(7, 12)) + "function DoAnim() DoFlyE() end\n";
    return p;
}

Piece BirdPerch() {
    Piece p{Sheet("bird_perch", 40, 36, 20, 31, 8), ""};
    // The order of the poses fixes their frame numbers in the script below: sit is 1, look 2,
    // pecka 3, peckb 4, tail 5, hop 6, blink 7.
    struct Still {
        char const* name;
        double headTurn, headDown, lift;
        bool tailUp, eyeShut;
    } const stills[] = {{"sit", 0, 0, 0, false, false},  {"look", 1, 0, 0, false, false}, {"pecka", 0, 0.5, 0, false, false},
                        {"peckb", 0, 1, 0, true, false}, {"tail", 0, 0, 0, true, false},  {"hop", 0, 0, 5, true, false},
                        {"blink", 0, 0, 0, false, true}};
    for (Still const& s : stills) {
        SheetFrame f;
        f.name = s.name;
        Picture& pic = f.picture;
        // The perch is at y = 0, with the body 9 above it. In the hop both body and feet go up by
        // lift, so the bird leaves the perch whole.
        V2 body{0, -9 - s.lift};
        for (double x : {-1.5, 1.5}) {
            pic.Line(-1, {{body.x + x, body.y + 3}, {body.x + x + 0.5, -s.lift}}, {70, 50, 40}, 1.1);
            pic.Line(-1, {{body.x + x - 1.5, -s.lift}, {body.x + x + 2.5, -s.lift}}, {70, 50, 40}, 1.0);
        }
        Songbird(pic, body, 0, false, s.headTurn, s.headDown, s.tailUp, s.eyeShut);
        p.sheet.Add(std::move(f));
    }
    // Every round goes back to the sitting frame for a random while before picking a move. The
    // tests go from the highest value down, so each branch gets just the band the earlier ones
    // left: the peck, for instance, takes values above 2 and up to 4. DoPeck is a single peck that
    // ends on the sitting frame and returns.
    p.script = "function DoAnim()\n"
               "    while true do\n"
               "        delay(random(700, 2200)); frames{1}\n"
               "        local pick = random(0, 7)\n"
               "        if pick > 5 then delay(120); frames{7}\n"
               "        elseif pick > 4 then delay(90); frames{6, 1}\n"
               "        elseif pick > 2 then delay(110); frames{3, 4, 3, 4, 3}\n"
               "        elseif pick > 1 then delay(random(500, 1200)); frames{2}\n"
               "        else delay(140); frames{5} end\n"
               "    end\n"
               "end\n"
               "function DoPeck() delay(110); frames{3, 4, 3, 4, 3, 1} end\n";
    return p;
}

// --- leaves and water ---

Piece LeafFall() {
    constexpr int kSteps = 36;
    Piece p{Sheet("leaf_fall", 28, 28, 14, 14, 13), ""};
    // The blank frame is number 1, shown while no leaf falls, so the drawn frames are numbers 2 to
    // 37.
    p.sheet.Add({"none", {}, "", 0.0});
    for (int i = 0; i < kSteps; ++i) {
        // Divided by kSteps - 1 so that the last frame reaches t = 1. The fall has an end and need
        // not join up with its start.
        double t = i / double(kSteps - 1);
        SheetFrame f;
        f.name = "fall" + std::to_string(i + 1);
        // The leaf turns 200 degrees over the fall while rocking 40 either way. Tumble narrows it
        // as if it were rolling over, five times edge-on; the floor of 0.25 keeps it from
        // shrinking to a line.
        double turn = 40 * Wave(t * 2.5) + t * 200, tumble = std::max(0.25, std::abs(std::cos(t * 5 * kPi)));
        // The squeeze comes before the turn, so it acts across the leaf's own axis whichever way
        // the leaf points.
        auto leaf = [&](double x, double y) { return Turn({x * 1.0, y * tumble}, turn); };
        std::vector<V2> outline;
        for (int k = 0; k <= 10; ++k) {
            double u = k / 10.0;
            outline.push_back(leaf(-7 + 14 * u, -3.6 * std::sin(kPi * u)));
        }
        // Comes back along the other edge from 9 to 1, leaving out both tips because the first
        // pass already holds them: 11 + 9 points in all.
        for (int k = 9; k > 0; --k) {
            double u = k / 10.0;
            outline.push_back(leaf(-7 + 14 * u, 3.6 * std::sin(kPi * u)));
        }
        Paint lp{{214, 122, 40}};
        lp.stroke = 0.9;
        f.picture.Polygon(0, outline, lp);
        f.picture.Line(0.1, {leaf(-8.5, 0), leaf(6, 0)}, {150, 76, 26}, 0.8);
        // The drift and the 220 of fall are put in the frame's offsets, which is why a cell of 28
        // by 28 is enough.
        f.offsetX = 28 * Wave(t * 1.6);
        f.offsetY = 220 * t;
        // Opacity starts at 0.2, is full from t = 0.1, begins to fade at about t = 0.85 and
        // reaches zero at the end, so the leaf neither pops in nor stops short.
        f.alpha = std::min({1.0, t * 8 + 0.2, (1 - t) * 6.5});
        p.sheet.Add(std::move(f));
    }
    // DoFallOnce plays one fall, ends on the blank frame and returns, so it can also be called by
    // itself; DoAnim repeats it after random waits.
    p.script = "function DoFallOnce()\n    delay(65); frames{" + Run(2, kSteps + 1) +
               "}\n    frames{1}\nend\n"
               "function DoAnim()\n    while true do\n        delay(random(1200, 5200)); frames{1}\n        DoFallOnce()\n    end\nend\n";
    return p;
}

Piece Ripple() {
    constexpr int kSteps = 14;
    Piece p{Sheet("ripple", 80, 28, 40, 14, 12), ""};
    p.sheet.Add({"none", {}, "", 0.0});
    for (int i = 0; i < kSteps; ++i) {
        SheetFrame f;
        f.name = "ring" + std::to_string(i + 1);
        // The second ring follows 0.32 of the run behind the first. Its t is negative until the
        // sixth frame (5/13 is about 0.38), and until then it is skipped.
        for (double lag : {0.0, 0.32}) {
            double t = i / double(kSteps - 1) - lag;
            if (t < 0) continue;
            // The radius grows from 4 to 36 and the height is 0.3 of it, at most 10.8, so the ring
            // stays inside the 40 by 14 on each side of the centre. Line width and opacity fall as
            // it spreads.
            double rx = 4 + 32 * t;
            f.picture.Line(t, EllipsePoints({0, 0}, rx, rx * 0.3), {226, 238, 246}, 0.6 + 1.4 * (1 - t), 0.9 * (1 - t));
        }
        p.sheet.Add(std::move(f));
    }
    p.script = "function DoAnim()\n    while true do\n        delay(random(800, 3000)); frames{1}\n        delay(80); frames{" +
               Run(2, kSteps + 1) + "}\n    end\nend\n";
    return p;
}

Piece WaterGlint() {
    constexpr int kSteps = 10;
    Piece p{Sheet("water_glint", 132, 40, 66, 20, 7), ""};
    // The glints are drawn by lot once, before the frames, so that they keep their places and just
    // change in brightness.
    Dice dice(7);
    struct Glint {
        V2 at;
        double phase, size;
    };
    std::vector<Glint> glints;
    // Values in braces are evaluated left to right, so the draws have a set order: x, y, phase,
    // size. An extra draw or a swapped field changes all the glints that follow.
    for (int k = 0; k < 9; ++k) glints.push_back({{dice.Range(-56, 56), dice.Range(-12, 12)}, dice.Next(), dice.Range(2.5, 5)});
    for (int i = 0; i < kSteps; ++i) {
        SheetFrame f;
        f.name = "glint" + std::to_string(i + 1);
        for (Glint const& g : glints) {
            // Cutting off the negative half leaves each glint dark for half the loop, and squaring
            // makes the flash shorter and sharper. The phase shifts the flash without disturbing
            // the loop.
            double b = std::pow(std::max(0.0, Wave(i / double(kSteps) + g.phase)), 2);
            if (b < 0.05) continue;
            double s = g.size * (0.5 + 0.5 * b);
            f.picture.Glow(0, g.at, s * 1.6, {230, 244, 255}, 0.5 * b);
            // Two thin diamonds cross to make a sparkle, the upright one half as long as the level
            // one.
            f.picture.Polygon(1, {{g.at.x - s, g.at.y}, {g.at.x, g.at.y - 0.6}, {g.at.x + s, g.at.y}, {g.at.x, g.at.y + 0.6}},
                              Soft({255, 255, 255}, b));
            f.picture.Polygon(1, {{g.at.x, g.at.y - s * 0.5}, {g.at.x + 0.5, g.at.y}, {g.at.x, g.at.y + s * 0.5}, {g.at.x - 0.5, g.at.y}},
                              Soft({255, 255, 255}, b));
        }
        p.sheet.Add(std::move(f));
    }
    p.script = Loop("DoAnim", 120, Run(1, kSteps));
    return p;
}

Piece Reeds() {
    constexpr int kSteps = 12;
    Piece p{Sheet("reeds", 84, 124, 42, 120, 12), ""};
    Dice dice(11);
    struct Blade {
        double x, h, lean, width, phase;
        bool head;
        Rgb colour;
    };
    std::vector<Blade> blades;
    // Every third blade carries a head, so three of the nine do. The draws are taken in field
    // order, the colour last.
    for (int k = 0; k < 9; ++k)
        blades.push_back({dice.Range(-18, 18), dice.Range(62, 108), dice.Range(-16, 16), dice.Range(2, 3.4), dice.Next(),
                          k % 3 == 0, Blend({84, 136, 56}, {150, 170, 70}, dice.Next())});
    for (int i = 0; i < kSteps; ++i) {
        SheetFrame f;
        f.name = "sway" + std::to_string(i + 1);
        for (size_t k = 0; k < blades.size(); ++k) {
            Blade const& b = blades[k];
            // Scaling the phase by 0.35 keeps the blades within about a third of a cycle, so they
            // lean together like reeds in one wind. Taller ones swing wider: 7 at a height of 100,
            // about 4.3 at 62.
            double sway = 7 * Wave(i / double(kSteps) + b.phase * 0.35) * b.h / 100;
            // A quadratic curve from root to tip. Sway is added to the end point alone, so the
            // root stays fixed and the bend grows towards the top.
            auto curve = [&](double u) {
                V2 a{b.x, 0}, c{b.x + b.lean * 0.5, -b.h * 0.55}, e{b.x + b.lean + sway, -b.h};
                return V2{(1 - u) * (1 - u) * a.x + 2 * u * (1 - u) * c.x + u * u * e.x,
                          (1 - u) * (1 - u) * a.y + 2 * u * (1 - u) * c.y + u * u * e.y};
            };
            std::vector<V2> left, right;
            for (int s = 0; s <= 10; ++s) {
                // The half width shrinks to 8 percent of its value by u = 1.
                double u = s / 10.0, w = b.width * (1 - u * 0.92);
                V2 q = curve(u), q2 = curve(std::min(1.0, u + 0.05));
                // The direction comes from a point a little further up the curve. At the tip both
                // points are the same and the length is zero; the tiny addend avoids dividing by
                // zero, and both edges then meet in one point.
                double dx = q2.x - q.x, dy = q2.y - q.y, len = std::hypot(dx, dy) + 1e-9;
                left.push_back({q.x - dy / len * w, q.y + dx / len * w});
                right.push_back({q.x + dy / len * w, q.y - dx / len * w});
            }
            // The right edge is appended backwards, so the outline runs up one side and down the
            // other without crossing itself.
            left.insert(left.end(), right.rbegin(), right.rend());
            Paint bp{b.colour};
            bp.stroke = 0.9;
            // A blade's index is its depth, and its head is set half a step above it, so the head
            // covers its own blade but not the next one.
            f.picture.Polygon(double(k), left, bp);
            if (b.head) {
                V2 q = curve(0.8), q2 = curve(0.9);
                // The head takes the slope of the blade between 0.8 and 0.9 of its length, and so
                // tips with the sway.
                double angle = std::atan2(q2.y - q.y, q2.x - q.x) * 180 / kPi;
                Paint hp{{124, 82, 44}};
                hp.stroke = 0.9;
                f.picture.Ellipse(k + 0.5, {(q.x + q2.x) / 2, (q.y + q2.y) / 2}, 7, 2.8, hp, angle);
            }
        }
        p.sheet.Add(std::move(f));
    }
    p.script = Loop("DoAnim", 120, Run(1, kSteps));
    return p;
}

// --- fire ---

Piece HearthFlame() {
    constexpr int kSteps = 10;
    Piece p{Sheet("flame", 88, 104, 44, 94, 11), ""};
    Dice dice(3);
    // The beat is 1 or 2 flickers per loop. It has to be a whole number, or the last frame would
    // not lead back to the first.
    struct Tongue {
        double x, h, w, phase;
        int beat;
    };
    std::vector<Tongue> tongues;
    // The tongues stand 8 apart, shifted by up to 2. Each step from the middle one takes 14
    // percent off the height, so the outermost keep 58 percent of theirs.
    for (int k = 0; k < 7; ++k)
        tongues.push_back({-24 + 8 * k + dice.Range(-2, 2), dice.Range(34, 64) * (1 - std::abs(k - 3) * 0.14), dice.Range(7, 10),
                           dice.Next(), 1 + k % 2});
    for (int i = 0; i < kSteps; ++i) {
        double t = i / double(kSteps);
        SheetFrame f;
        Picture& pic = f.picture;
        f.name = "flame" + std::to_string(i + 1);
        pic.Glow(-1, {0, -34}, 40, {255, 150, 60}, 0.38);
        // From the wide dark red outside to the small pale core. Since the layer number is the
        // depth, a layer covers the outer layers of all tongues and the flames melt into one fire.
        struct Layer {
            Rgb colour;
            double scale, opacity;
        } const layers[] = {{{214, 70, 26}, 1.0, 0.92}, {{246, 142, 40}, 0.78, 0.95}, {{255, 214, 96}, 0.55, 0.95},
                            {{255, 246, 200}, 0.3, 0.9}};
        for (size_t l = 0; l < 4; ++l)
            for (Tongue const& g : tongues) {
                // The height swings between 0.56 and 1 of the tongue's own, then is scaled for the
                // layer. The sway runs a quarter cycle ahead, so the tip leans furthest when the
                // height is midway.
                double h = g.h * (0.78 + 0.22 * Wave(t * g.beat + g.phase)) * layers[l].scale;
                double sway = 5 * Wave(t * g.beat + g.phase + 0.25);
                // Inner layers are pulled towards the middle as well as narrowed: at scale 0.3 the
                // position is multiplied by 0.72 and the half width by 0.65.
                Flame(pic, double(l), {g.x * (0.6 + 0.4 * layers[l].scale), 0}, g.w * (0.5 + 0.5 * layers[l].scale), h, sway,
                      layers[l].colour, layers[l].opacity);
            }
        p.sheet.Add(std::move(f));
    }
    p.script = Loop("DoAnim", 85, Run(1, kSteps));
    return p;
}

Piece Candle() {
    constexpr int kSteps = 6;
    Piece p{Sheet("candle", 20, 30, 10, 25, 6), ""};
    for (int i = 0; i < kSteps; ++i) {
        double t = i / double(kSteps);
        SheetFrame f;
        f.name = "candle" + std::to_string(i + 1);
        // Height goes through one cycle per loop and sway through two, so both return to their
        // start after the six frames.
        double h = 13 + 2 * Wave(t), sway = 1.2 * Wave(t * 2 + 0.2);
        f.picture.Glow(-1, {0, -7}, 9, {255, 200, 110}, 0.5);
        Flame(f.picture, 0, {0, 0}, 3.2, h, sway, {255, 170, 60}, 0.95);
        Flame(f.picture, 1, {0, 0}, 1.8, h * 0.6, sway * 0.6, {255, 244, 190}, 0.95);
        p.sheet.Add(std::move(f));
    }
    // Going back through frames 4 and 2 after the sixth makes eight steps out of six drawings and
    // a less even flicker.
    p.script = "function DoAnim()\n    delay(90)\n    while true do frames{1, 2, 3, 4, 5, 6, 4, 2} end\nend\n";
    return p;
}

// Things that rise from a base and fade: sparks and smoke puffs, each on its own phase.
Piece Rising(char const* name, int cellW, int cellH, int steps, int count, uint32_t seed, int ms,
             std::function<void(Picture&, double u, double phase)> const& draw) {
    // The origin is midway across and 6 above the bottom edge, so draw works upwards into negative
    // y. The integer division keeps a row of cells within 1024: 20 cells of width 50, or 10 of
    // width 96.
    Piece p{Sheet(name, cellW, cellH, cellW / 2, cellH - 6, 1024 / cellW), ""};
    Dice dice(seed);
    std::vector<double> phases;
    // Even spacing keeps the stream steady, and the small random shift hides the regularity.
    for (int k = 0; k < count; ++k) phases.push_back(k / double(count) + dice.Range(-0.04, 0.04));
    for (int i = 0; i < steps; ++i) {
        SheetFrame f;
        f.name = std::string(name) + std::to_string(i + 1);
        // A thing moves up by 1/steps per frame and starts again at the base when its u passes 1.
        // With 16 steps, one with phase 0.5 starts halfway up and is back at the base in the ninth
        // frame. The draw function must fade things towards u = 1 to hide that jump.
        for (double ph : phases) draw(f.picture, Frac(i / double(steps) + ph), ph);
        p.sheet.Add(std::move(f));
    }
    p.script = Loop("DoAnim", ms, Run(1, steps));
    return p;
}

Piece Sparks() {
    return Rising("sparks", 50, 130, 16, 9, 5, 70, [](Picture& pic, double u, double ph) {
        // The phase also sets the spark's place across the fire, about 11 to either side, so
        // sparks at different heights don't share one line.
        double y = -6 - 112 * u, x = (ph - 0.5) * 22 + 7 * Wave(u * 1.5 + ph * 3);
        double s = 1.5 * (1 - u) + 0.4;
        Rgb c = Blend({255, 236, 140}, {230, 80, 30}, u);
        pic.Glow(0, {x, y}, s * 3.2, c, 0.6 * (1 - u));
        pic.Circle(1, {x, y}, s, Soft(c, 1 - u * 0.8));
    });
}

Piece Smoke() {
    return Rising("smoke", 96, 190, 16, 6, 9, 110, [](Picture& pic, double u, double ph) {
        double y = -8 - 150 * u, x = 9 * Wave(u + ph * 2) + u * 14;
        // The factor u * 6 fades the puff in over the first sixth of its rise and 1 - u clears it
        // by the top, so its return to the base can't be seen. The radius grows from 7 to 22 on
        // the way.
        double r = 7 + 15 * u, o = 0.8 * (1 - u) * std::min(1.0, u * 6);
        pic.Glow(u, {x, y}, r, {168, 162, 158}, o);
        // A smaller, lighter puff up and to the left gives the smoke its lit side. Its depth is
        // just above that of its own puff.
        pic.Glow(u + 0.01, {x - r * 0.25, y - r * 0.25}, r * 0.6, {196, 192, 188}, o * 0.7);
    });
}

// --- creatures of the pond ---

Piece Fireflies() {
    constexpr int kSteps = 24;
    Piece p{Sheet("fireflies", 170, 110, 85, 55, 6), ""};
    Dice dice(13);
    struct Fly {
        double ax, ay, px, py, pulse;
        int mx, my;
    };
    std::vector<Fly> flies;
    // The draws stay at 74 and 44 at most, so with the glow radius of 7.5 a fly reaches 81.5 and
    // 51.5, inside the half cell of 85 by 55. The last two fields give one or two swings per loop
    // in x and y, whole numbers so the paths close.
    for (int k = 0; k < 7; ++k)
        flies.push_back({dice.Range(30, 74), dice.Range(16, 44), dice.Next(), dice.Next(), dice.Next(), 1 + k % 2, 1 + (k / 2) % 2});
    for (int i = 0; i < kSteps; ++i) {
        double t = i / double(kSteps);
        SheetFrame f;
        f.name = "flies" + std::to_string(i + 1);
        for (Fly const& fl : flies) {
            V2 at{fl.ax * Wave(t * fl.mx + fl.px), fl.ay * Wave(t * fl.my + fl.py)};
            // Each fly lights up twice per loop and keeps a faint 0.25 in between, so it can still
            // be followed.
            double b = 0.25 + 0.75 * std::max(0.0, Wave(t * 2 + fl.pulse));
            f.picture.Glow(0, at, 7.5, {214, 255, 120}, b);
            f.picture.Circle(1, at, 1.3, Soft({255, 255, 210}, std::min(1.0, b + 0.3)));
        }
        p.sheet.Add(std::move(f));
    }
    p.script = Loop("DoAnim", 90, Run(1, kSteps));
    return p;
}

Piece Dragonfly() {
    // Hovers, darts, hovers: the path as way points, a number of frames to reach each.
    struct Leg {
        V2 to;
        int frames;
        bool hover;
    } const legs[] = {{{-60, 0}, 8, true},  {{30, -22}, 3, false}, {{30, -22}, 8, true}, {{74, 14}, 3, false},
                      {{74, 14}, 6, true}, {{-60, 0}, 5, false}};
    Piece p{Sheet("dragonfly", 44, 32, 22, 16, 23), ""};
    // Starts from where the last leg ends, which is also where the first one hovers, so the path
    // is a closed circuit.
    V2 at = legs[5].to;
    double facing = 1;
    int n = 0;
    for (Leg const& leg : legs) {
        V2 from = at;
        // The facing changes on darts alone, so during a hover the insect keeps looking the way it
        // last flew.
        if (!leg.hover) facing = leg.to.x >= from.x ? 1 : -1;
        // i counts from 1, so the last frame of a dart lies exactly on the way point. n runs on
        // through all legs and ends at 33, the number of frames that the script's list is built
        // from.
        for (int i = 1; i <= leg.frames; ++i, ++n) {
            double u = i / double(leg.frames);
            V2 pos = leg.hover ? V2{leg.to.x + 1.5 * Wave(n * 0.23), leg.to.y + 1.2 * Wave(n * 0.31)}
                               : V2{from.x + (leg.to.x - from.x) * u, from.y + (leg.to.y - from.y) * u};
            SheetFrame f;
            f.name = "dart" + std::to_string(n + 1);
            Picture& pic = f.picture;
            // Mirrors an x offset when facing left. The wing angles go through it too, since a
            // mirrored shape needs its angle negated.
            auto x = [&](double v) { return v * facing; };
            bool up = n % 2 == 0;
            for (double wx : {2.0, -1.5}) {
                double spread = up ? -7 : 6;
                pic.Ellipse(0, {x(wx), -2 + spread * 0.5}, 2.2, 6.5, Soft({232, 242, 255}, 0.6), x(up ? 60 : 120));
            }
            pic.Line(1, {{x(-1), 0}, {x(-16), 1.5}}, {36, 112, 170}, 2.2);
            pic.Ellipse(1.1, {x(1.5), 0}, 3.5, 2.2, Paint{{40, 140, 150}});
            pic.Circle(1.2, {x(5.5), -0.5}, 2.2, Paint{{30, 90, 120}});
            for (double wx : {2.5, -1.0}) {
                double spread = up ? -8 : 7;
                pic.Ellipse(2, {x(wx), -1 + spread * 0.5}, 2.0, 7, Soft({240, 248, 255}, 0.7), x(up ? 75 : 105));
            }
            // The insect is drawn at the centre of its cell and carried by the offsets; the path
            // is 134 wide, the cell 44.
            f.offsetX = pos.x;
            f.offsetY = pos.y;
            p.sheet.Add(std::move(f));
        }
        at = leg.to;
    }
    p.script = Loop("DoAnim", 60, Run(1, n));
    return p;
}

// --- the garden's small life ---

// A bee seen from the side: striped body, a blur of wings up or down.
void Bee(Picture& pic, V2 at, double facing, bool wingsUp) {
    // Mirrors about the bee's own position, so the same offsets serve both directions.
    auto x = [&](double v) { return at.x + v * facing; };
    pic.Ellipse(0, {x(-0.5), at.y - (wingsUp ? 3.5 : 1.5)}, 2.2, 3.2, Soft({240, 246, 255}, 0.7), facing * (wingsUp ? -20 : 30));
    Paint body{{242, 190, 50}};
    body.stroke = 0.8;
    pic.Ellipse(1, at, 3.4, 2.4, body);
    for (double sx : {-1.0, 0.8}) pic.Line(1.1, {{x(sx), at.y - 2}, {x(sx), at.y + 2}}, {50, 36, 24}, 0.9);
    pic.Circle(1.2, {x(3.6), at.y - 0.4}, 1.4, Paint{{60, 44, 30}});
}

Piece Bees() {
    constexpr int kSteps = 16;
    Piece p{Sheet("bees", 72, 48, 36, 24, 14), ""};
    Dice dice(17);
    struct Path {
        double ax, ay, px, py;
    };
    std::vector<Path> paths;
    for (int k = 0; k < 3; ++k) paths.push_back({dice.Range(14, 26), dice.Range(6, 12), dice.Next(), dice.Next()});
    for (int i = 0; i < kSteps; ++i) {
        double t = i / double(kSteps);
        SheetFrame f;
        f.name = "bees" + std::to_string(i + 1);
        for (Path const& q : paths) {
            // Two vertical swings to one horizontal make a looping path that closes after one run.
            V2 at{q.ax * Wave(t + q.px), q.ay * Wave(2 * t + q.py)};
            // This cosine has the sign of the horizontal speed, so a bee turns round just where
            // its path does. The wings change with each frame, and the even number of frames keeps
            // them alternating across the loop.
            double heading = std::cos(2 * kPi * (t + q.px));
            Bee(f.picture, at, heading >= 0 ? 1 : -1, i % 2 == 0);
        }
        p.sheet.Add(std::move(f));
    }
    p.script = Loop("DoAnim", 70, Run(1, kSteps));
    return p;
}

// A butterfly flutters along a loop, its wings opening and closing.
Piece Butterfly() {
    constexpr int kSteps = 32;
    Piece p{Sheet("butterfly", 30, 26, 15, 13, 32), ""};
    for (int i = 0; i < kSteps; ++i) {
        double t = i / double(kSteps);
        SheetFrame f;
        f.name = "flutter" + std::to_string(i + 1);
        // Folds and opens eight times per loop, four frames a beat: 1, 0.71, 0, 0.71.
        double open = std::abs(std::cos(t * 8 * kPi));
        for (double side : {-1.0, 1.0}) {
            Paint wing{{236, 150, 60}};
            wing.stroke = 0.8;
            // The constant added to the width leaves a thin sliver when the wings are shut. The
            // spot is left out below 0.4, where the wing is too narrow to hold it.
            f.picture.Ellipse(0, {side * 4.5 * open, -3}, 4.6 * open + 0.6, 5.2, wing, side * 20);
            f.picture.Ellipse(0.1, {side * 3.2 * open, 3}, 3.2 * open + 0.5, 3.4, wing, -side * 20);
            if (open > 0.4) f.picture.Circle(0.2, {side * 5 * open, -4}, 1.1, Soft({70, 40, 30}));
        }
        f.picture.Line(1, {{0, -5}, {0, 5}}, {60, 40, 30}, 1.5);
        // The multipliers of t are whole numbers here and in the line below, so the flight ends
        // where it began.
        f.offsetX = 60 * Wave(t) + 10 * Wave(3 * t);
        f.offsetY = 22 * Wave(2 * t + 0.2) - 8 * std::abs(Wave(4 * t));
        p.sheet.Add(std::move(f));
    }
    p.script = Loop("DoAnim", 70, Run(1, kSteps));
    return p;
}

// A fish jumps out of the pond in an arc now and then, with a splash where it leaves and where
// it comes back.
Piece FishJump() {
    constexpr int kSteps = 14;
    Piece p{Sheet("fish_jump", 64, 56, 32, 20, 16), ""};
    p.sheet.Add({"none", {}, "", 0.0});
    for (int i = 0; i < kSteps; ++i) {
        double u = i / double(kSteps - 1);
        SheetFrame f;
        f.name = "jump" + std::to_string(i + 1);
        double x = -26 + 52 * u, y = -44 * std::sin(kPi * u);
        // The fish points along its path: the angle comes from the arc's rates of change, -44 * pi
        // * cos(pi * u) down and 52 across. That is about -69 degrees at the start, level at the
        // top and 69 at the end.
        double angle = std::atan2(-44 * kPi * std::cos(kPi * u), 52) * 180 / kPi;
        auto at = [&](double bx, double by) { return Turn({bx, by}, angle); };
        // Hides the fish in the first and last of the 14 frames, where just the splash shows.
        if (u > 0.05 && u < 0.95) {
            Paint body{{206, 140, 80}};
            body.stroke = 0.9;
            f.picture.Polygon(1, {at(-6, 0), at(-11, -3.5), at(-11, 3.5)}, body);
            f.picture.Ellipse(1.1, {0, 0}, 7, 3, body, angle);
            f.picture.Circle(1.2, at(4, -0.8), 0.7, Soft({30, 24, 20}));
        }
        // Splashes: drops and a ring where the fish leaves the water and where it comes back.
        for (double at0 : {0.0, 1.0}) {
            double age = std::abs(u - at0);
            if (age > 0.16) continue;
            // The frame itself is moved by x and y, so the splash is drawn at its place on the
            // water minus that offset. In the second frame the fish is about 10.5 up, so the ring
            // is drawn that far below it and stays still on the pond.
            double sx = (at0 == 0 ? -26 : 26) - x, k = age / 0.16;
            f.picture.Line(0, EllipsePoints({sx, -y}, 4 + 12 * k, (4 + 12 * k) * 0.3), {226, 238, 246}, 1.4 * (1 - k) + 0.4,
                           1 - k);
            for (double d : {-1.0, 1.0})
                f.picture.Circle(0.1, {sx + d * 5 * k, -y - 9 * std::sin(kPi * k)}, 1.1, Soft({236, 246, 255}, 1 - k));
        }
        f.offsetX = x;
        f.offsetY = y;
        p.sheet.Add(std::move(f));
    }
    // Waits on the blank first frame, then plays the jump as frames 2 to 15.
    p.script = "function DoAnim()\n    while true do\n        delay(random(2500, 7000)); frames{1}\n        delay(70); frames{" +
               Run(2, kSteps + 1) + "}\n    end\nend\n";
    return p;
}

// --- the clock ---

Piece Pendulum() {
    constexpr int kSteps = 16;
    Piece p{Sheet("pendulum", 88, 122, 44, 6, 11), ""};
    for (int i = 0; i < kSteps; ++i) {
        // The cosine starts at the full 16 degrees and slows near both ends, as a pendulum does.
        // Sixteen frames of 125 ms make a full swing of two seconds.
        double angle = 16 * std::cos(2 * kPi * i / kSteps);
        SheetFrame f;
        f.name = "swing" + std::to_string(i + 1);
        // The pivot is the origin, near the top of the cell. At full swing the bob's centre is
        // about 27.6 to the side, and its radius of 11 brings it to 38.6 of the 44 available.
        V2 end = Turn({0, 96}, angle), bob = Turn({0, 100}, angle);
        // The wider dark line under the brass one leaves a border on both sides of the rod.
        f.picture.Line(0, {{0, 0}, end}, {60, 40, 20}, 4.2);
        f.picture.Line(0.1, {{0, 0}, end}, {196, 156, 64}, 2.2);
        Paint brass{{206, 164, 66}};
        brass.stroke = 1.2;
        f.picture.Circle(1, bob, 11, brass);
        // The highlight is shifted from the bob without being turned, so the light keeps coming
        // from the upper left.
        f.picture.Circle(1.1, {bob.x - 3.5, bob.y - 3.5}, 3, Soft({255, 236, 170}, 0.8));
        f.picture.Circle(2, {0, 0}, 2.6, Paint{{120, 90, 40}});
        p.sheet.Add(std::move(f));
    }
    p.script = Loop("DoAnim", 125, Run(1, kSteps));
    return p;
}

struct Entry {
    char const* name;
    Piece (*make)();
};

// A new piece of scenery needs an entry here to be listed and made. The name is what callers ask
// for and what the files are called; the order is that of SceneryNames.
constexpr Entry kScenery[] = {{"bird_fly", BirdFly},   {"bird_perch", BirdPerch}, {"leaf_fall", LeafFall},
                              {"ripple", Ripple},       {"water_glint", WaterGlint}, {"flame", HearthFlame},
                              {"sparks", Sparks},       {"smoke", Smoke},          {"candle", Candle},
                              {"fireflies", Fireflies}, {"dragonfly", Dragonfly},  {"reeds", Reeds},
                              {"pendulum", Pendulum},   {"bees", Bees},            {"butterfly", Butterfly},
                              {"fish_jump", FishJump}};

}  // namespace

std::vector<std::string> SceneryNames() {
    std::vector<std::string> names;
    for (Entry const& e : kScenery) names.push_back(e.name);
    return names;
}

// Draws the piece when it is asked for, so the others cost nothing. Overflow messages are appended
// to problems, which keeps what earlier calls put there, and the files are returned even when
// there are some.
std::vector<SourceFile> ScenerySources(std::string const& folder, std::string const& name, std::string& problems) {
    for (Entry const& e : kScenery) {
        if (name != e.name) continue;
        Piece piece = e.make();
        problems += piece.sheet.Overflows();
        return {{folder + "/" + name + ".svg", piece.sheet.Svg()}, {folder + "/" + name + ".xml", piece.sheet.Xml(piece.script)}};
    }
    return {};
}

}  // namespace art
