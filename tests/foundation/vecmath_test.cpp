/*
 * Pins down the conventions of the vector, matrix, rectangle and colour types with small worked
 * values. Points are row vectors multiplied from the left, and a matrix keeps its translation in
 * its last row.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/vecmath.h"

TEST(VecMath, Mat3RotateAndScale) {
    TVec2 p = TVec2(3, 4) * TMat3();
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, 4);
    TMat3 r;
    r.Rotate(float(M_PI / 2));
    TVec2 q = TVec2(1, 0) * r;
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NEAR(q.y, 1, 1e-6);
    TMat3 t;
    t[2] = TVec3(10, 20, 1);
    t.Scale(2);
    TVec2 s = TVec2(1, 1) * t;
    // Scale acts on the point before the translation here: 1 * 2 + 10 = 12. The offset itself is
    // not scaled.
    EXPECT_FLOAT_EQ(s.x, 12);
    EXPECT_FLOAT_EQ(s.y, 22);
}

TEST(VecMath, Mat4ScaleRotatePerspective) {
    TMat4 t;
    t[3] = TVec4(10, 0, 0, 1);
    t.Scale(2, 2, 2);
    TVec3 o = TVec3(0, 0, 0) * t;
    // Unlike the 3x3 case, Scale also acts on the translation already in the matrix, so the origin
    // lands at 20 and not at 10.
    EXPECT_FLOAT_EQ(o.x, 20);
    TMat4 r;
    r.RotateY(float(M_PI / 2));
    TVec3 a = TVec3(1, 0, 0) * r, b = TVec3(0, 0, 1) * r;
    EXPECT_NEAR(a.x, 0, 1e-6);
    EXPECT_NEAR(a.z, -1, 1e-6);
    EXPECT_NEAR(b.x, 1, 1e-6);
    EXPECT_NEAR(b.z, 0, 1e-6);
    TMat4 p;
    p.OffsetPerspective(1, 100, float(M_PI / 2), 4.0f / 3, TVec2(0, 0));
    EXPECT_EQ(p[2][0], 0);
    EXPECT_EQ(p[2][1], 0);
    EXPECT_FLOAT_EQ(p[2][3], 1);
    p.OffsetPerspective(1, 100, float(M_PI / 2), 1, TVec2(-1, 0.5f));
    EXPECT_FLOAT_EQ(p[2][0], -10000.0f);
    EXPECT_FLOAT_EQ(p[2][1], 1.0f);
}

TEST(VecMath, RectUnionIntersect) {
    TRect u, i, none;
    u.Union(TRect(0, 0, 10, 10), TRect(5, 5, 20, 8));
    i.Intersect(TRect(0, 0, 10, 10), TRect(5, 5, 20, 8));
    none.Intersect(TRect(0, 0, 10, 10), TRect(20, 20, 30, 30));
    EXPECT_EQ(u, TRect(0, 0, 20, 10));
    EXPECT_EQ(i, TRect(5, 5, 10, 8));
    // The larger of the left edges, 20, and the smaller of the right edges, 10, give an inverted
    // rectangle; IsEmpty must accept that form.
    EXPECT_EQ(none, TRect(20, 20, 10, 10));
    EXPECT_TRUE(none.IsEmpty());
}

TEST(VecMath, Color32Conversion) {
    // Packed as alpha, red, green, blue from the top byte down. 0.5 * 255 = 127.5 is cut to 0x7f,
    // not rounded up.
    EXPECT_EQ(TColor32(TColor(1, 0.5f, 0, 1)).word, 0xffff7f00u);
    EXPECT_EQ(TColor32(TColor(-0.2f, 0, 0, 0)).word, 0u);
    // A channel above 1 is clamped instead of spilling into the next byte.
    EXPECT_EQ(TColor32(TColor(0, 1.5f, 0, 0)).word, 0x0000ff00u);
    TColor32 c(0x11223344u);
    c.SetAlpha(0x99);
    EXPECT_EQ(c.word, 0x99223344u);
    EXPECT_EQ(TColor32(1, 2, 3, 4).word, 0x04010203u);
}
