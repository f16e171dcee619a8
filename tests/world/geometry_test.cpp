// Triangle and segment geometry: tolerances, tie-breaks and end-point rules.
#include <gtest/gtest.h>

#include <cmath>

#include "world/trigeometry.h"

using V = tVector2<float>;

namespace {

struct InsideCase {
    V p;
    bool inside;
    char const* what;
};

TEST(TriangleGeometry, PointInTriangleCountsEdgesAndTheTolerance) {
    V a(0, 0), b(100, 0), c(0, 100);
    // The edge a-b is 100 long: the cross-product tolerance 0.02 allows 0.0002 units outside.
    InsideCase cases[] = {
        {{10, 10}, true, "inside"},
        {{50, 0}, true, "on an edge"},
        {{0, 0}, true, "on a corner"},
        {{50, -0.0001f}, true, "outside but within the tolerance"},
        {{50, -0.01f}, false, "outside beyond the tolerance"},
        {{60, 60}, false, "beyond the hypotenuse"},
        {{-5, 50}, false, "left of the triangle"},
    };
    for (auto const& k : cases)
        EXPECT_EQ(IsPointInTriangle(k.p, a, b, c), k.inside) << k.what;
}

TEST(TriangleGeometry, FlatTriangleHoldsOnlyItsOwnSegment) {
    // Every corner lies on every edge line, so the side tests alone would accept the plane.
    V a(50, 0), b(0, 0), c(100, 0);
    EXPECT_TRUE(IsPointInTriangle({25, 0}, a, b, c));
    EXPECT_FALSE(IsPointInTriangle({25, 30}, a, b, c));
    EXPECT_FALSE(IsPointInTriangle({150, 0}, a, b, c));
    EXPECT_TRUE(IsPointInTriangle({7, 7}, {7, 7}, {7, 7}, {7, 7}));
    EXPECT_FALSE(IsPointInTriangle({8, 7}, {7, 7}, {7, 7}, {7, 7}));
}

TEST(TriangleGeometry, ClosestPointToLineClampsToTheEnds) {
    V a(0, 0), b(10, 0);
    EXPECT_EQ(ClosestPointToLine({5, 3}, a, b), V(5, 0));
    EXPECT_EQ(ClosestPointToLine({-4, 2}, a, b), a);
    EXPECT_EQ(ClosestPointToLine({14, -2}, a, b), b);
    EXPECT_EQ(ClosestPointToLine({3, 3}, a, a), a);
}

TEST(TriangleGeometry, ClosestPointToTriangleLiesOnTheBoundary) {
    V a(0, 0), b(100, 0), c(0, 100);
    EXPECT_EQ(ClosestPointToTriangle({10, 30}, a, b, c), V(0, 30));  // inside: nearest edge c-a
    EXPECT_EQ(ClosestPointToTriangle({40, -20}, a, b, c), V(40, 0));
    // Equally near to a-b and c-a (the corner a): the later edge c-a wins, giving a itself.
    EXPECT_EQ(ClosestPointToTriangle({-5, -5}, a, b, c), a);
}

struct SegmentCase {
    V p1, p2, q1, q2;
    bool intersect;
    bool cross;
    char const* what;
};

TEST(TriangleGeometry, IntersectionIncludesEndsCrossingDoesNot) {
    SegmentCase cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, true, "proper crossing"},
        {{0, 0}, {10, 0}, {10, 0}, {10, 10}, true, false, "shared end point"},
        {{0, 0}, {10, 0}, {5, 0}, {5, 10}, true, false, "touching the other's end"},
        {{0, 0}, {10, 0}, {5, 0}, {15, 0}, false, false, "collinear and overlapping"},
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false, false, "parallel"},
        {{0, 0}, {10, 10}, {20, 0}, {30, -10}, false, false, "apart"},
        // The crossing lies 0.00005 of q's length from q1: too near its end to count.
        {{-5, 0.0005f}, {5, 0.0005f}, {0, 0}, {0, 10}, true, false, "near an end"},
    };
    for (auto const& k : cases) {
        EXPECT_EQ(CheckIntersectionOfTwoLines(k.p1, k.p2, k.q1, k.q2), k.intersect) << k.what;
        EXPECT_EQ(CheckCrossingOfTwoLines(k.p1, k.p2, k.q1, k.q2), k.cross) << k.what;
    }
}

TEST(TriangleGeometry, VectorHelpers) {
    V v(1, 0);
    v.RotateZ(static_cast<float>(M_PI / 2));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    EXPECT_EQ(lerp(V(0, 0), V(10, 20), 0.25f), V(2.5f, 5));
    EXPECT_FLOAT_EQ(V::Distance(V(1, 1), V(4, 5)), 5.0f);
    EXPECT_EQ(V(3, 6) / 3.0f, V(1, 2));
}

} // namespace
