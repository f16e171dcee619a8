// Triangle and segment geometry of the walk mesh and of path finding.
#include "world/trigeometry.h"

#include <algorithm>
#include <cmath>

bool SameSide(tVector2<float> p, tVector2<float> q, tVector2<float> a, tVector2<float> b) {
    tVector2<float> d = b - a;
    float cp = (p.y - a.y) * d.x - d.y * (p.x - a.x);
    if (std::fabs(static_cast<double>(cp)) < 0.02)
        return true;
    float cq = d.x * (q.y - a.y) - d.y * (q.x - a.x);
    return cp * cq >= 0.0f;
}

namespace {

bool IsDegenerate(tVector2<float> const& a, tVector2<float> const& b, tVector2<float> const& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) == 0.0f;
}

// A triangle without area is the segment its corners span: p must lie within their bounds and
// on the line of the farthest pair within the side test's tolerance. The side tests alone would
// let such a triangle contain the whole plane, every corner lying on every edge line.
bool IsPointOnFlatTriangle(tVector2<float> const& p, tVector2<float> const& a,
                           tVector2<float> const& b, tVector2<float> const& c) {
    if (p.x < std::min({a.x, b.x, c.x}) || p.x > std::max({a.x, b.x, c.x}) ||
        p.y < std::min({a.y, b.y, c.y}) || p.y > std::max({a.y, b.y, c.y}))
        return false;
    tVector2<float> from = a;
    tVector2<float> to = b;
    if ((c - a).LengthSquared() > (to - from).LengthSquared())
        to = c;
    if ((c - b).LengthSquared() > (to - from).LengthSquared()) {
        from = b;
        to = c;
    }
    tVector2<float> d = to - from;
    float cp = (p.y - from.y) * d.x - d.y * (p.x - from.x);
    return std::fabs(static_cast<double>(cp)) < 0.02;
}

} // namespace

bool aIsPointInTriangle(tVector2<float> const& p, tVector2<float> const& a,
                        tVector2<float> const& b, tVector2<float> const& c) {
    if (IsDegenerate(a, b, c))
        return IsPointOnFlatTriangle(p, a, b, c);
    return SameSide(p, a, b, c) && SameSide(p, b, c, a) && SameSide(p, c, a, b);
}

bool IsPointInTriangle(tVector2<float> const& p, tVector2<float> const& a,
                       tVector2<float> const& b, tVector2<float> const& c) {
    return aIsPointInTriangle(p, a, b, c);
}

tVector2<float> ClosestPointToLine(tVector2<float> const& p, tVector2<float> const& a,
                                   tVector2<float> const& b) {
    if (a == b)
        return a;
    float lengthSquared = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
    float t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / lengthSquared;
    t = t >= 0.0f ? std::min(1.0f, t) : 0.0f;
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

tVector2<float> ClosestPointToTriangle(tVector2<float> const& p, tVector2<float> const& a,
                                       tVector2<float> const& b, tVector2<float> const& c) {
    tVector2<float> c1 = ClosestPointToLine(p, a, b);
    tVector2<float> c2 = ClosestPointToLine(p, b, c);
    tVector2<float> c3 = ClosestPointToLine(p, c, a);
    float d1 = (c1 - p).LengthSquared();
    float d2 = (c2 - p).LengthSquared();
    float d3 = (c3 - p).LengthSquared();
    // Among equally near candidates the later edge wins.
    if (d2 > d1)
        return d3 <= d1 ? c3 : c1;
    return d3 <= d2 ? c3 : c2;
}

namespace {

struct SegmentParameters {
    float denom;
    float ua;
    float ub;
};

// Where each segment meets the other's line, as fractions of its length; denom 0 when parallel.
SegmentParameters IntersectLines(tVector2<float> const& p1, tVector2<float> const& p2,
                                 tVector2<float> const& q1, tVector2<float> const& q2) {
    tVector2<float> dp = p2 - p1;
    tVector2<float> dq = q2 - q1;
    SegmentParameters s{dp.x * dq.y - dp.y * dq.x, 0.0f, 0.0f};
    if (s.denom != 0.0f) {
        s.ua = ((p1.y - q1.y) * dq.x - dq.y * (p1.x - q1.x)) / s.denom;
        s.ub = ((p1.y - q1.y) * dp.x - (p1.x - q1.x) * dp.y) / s.denom;
    }
    return s;
}

} // namespace

bool CheckIntersectionOfTwoLines(tVector2<float> const& p1, tVector2<float> const& p2,
                                 tVector2<float> const& q1, tVector2<float> const& q2) {
    SegmentParameters s = IntersectLines(p1, p2, q1, q2);
    if (s.denom == 0.0f)
        return false;
    return s.ua >= 0.0f && s.ua <= 1.0f && s.ub >= 0.0f && s.ub <= 1.0f;
}

bool CheckCrossingOfTwoLines(tVector2<float> const& p1, tVector2<float> const& p2,
                             tVector2<float> const& q1, tVector2<float> const& q2) {
    if (q1 == p1 || q2 == p1 || q1 == p2 || q2 == p2)
        return false;
    SegmentParameters s = IntersectLines(p1, p2, q1, q2);
    if (std::fabs(s.denom) < 0.01f)
        return false;
    return s.ua > 0.0001f && s.ua < 0.9999f && s.ub > 0.0001f && s.ub < 0.9999f;
}
