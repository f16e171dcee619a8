// Draw specs combined down a tree, vertex layouts and the textured-quad helper.
#include <gtest/gtest.h>

#include <cstddef>

#include "graphics/drawspec.h"
#include "graphics/vertexset.h"

namespace {

TDrawSpec SpecWith(uint32_t flags, int32_t blend) {
    TDrawSpec spec;
    spec.mFlags = flags;
    spec.mBlendMode = blend;
    return spec;
}

}  // namespace

TEST(DrawSpec, StartsAsIdentityWithWhiteColourAndKeptBlendMode) {
    TDrawSpec spec(TVec2(5, 7), 0.5f, 2, TDrawSpec::kCentreIsPivot);
    EXPECT_FLOAT_EQ(spec.mMatrix[0][0], 2);
    EXPECT_FLOAT_EQ(spec.mMatrix[1][1], 2);
    // Vectors multiply from the left (TVec2 * matrix further down), so the translation sits in the
    // third row and the scale on the diagonal.
    EXPECT_FLOAT_EQ(spec.mMatrix[2][0], 5);
    EXPECT_FLOAT_EQ(spec.mMatrix[2][1], 7);
    EXPECT_FLOAT_EQ(spec.mAlpha, 0.5f);
    EXPECT_EQ(spec.mFlags, uint32_t(TDrawSpec::kCentreIsPivot));
    // -1 stands for no blend mode of its own; GetRelative then takes the parent's, as the next
    // test checks.
    EXPECT_EQ(spec.mBlendMode, -1);
    EXPECT_FLOAT_EQ(spec.mColor.g, 1);
    EXPECT_TRUE(spec.mSource == TRect(0, 0, 0, 0));
}

TEST(DrawSpec, RelativeCombinesOnlyMirrorBitsAndFallsBackToParentBlendMode) {
    struct Case {
        // In these cases the flags work out as child ^ (parent & 3): 1 under 1 gives 0, 1 under 4
        // gives 1, and 8 under 2 gives 10. With no blend mode on either side the result stays -1.
        uint32_t child, parent, expectedFlags;
        int32_t childBlend, parentBlend, expectedBlend;
    } const cases[] = {
        {1, 1, 0, -1, 2, 2},   // two mirrors cancel; blend taken from the parent
        {1, 4, 1, 1, 2, 1},    // the parent's source bit is not inherited; own blend stays
        {0, 3, 3, -1, -1, -1},
        {8, 2, 10, 4, 0, 4},
    };
    for (auto const& c : cases) {
        TDrawSpec result = SpecWith(c.child, c.childBlend).GetRelative(SpecWith(c.parent, c.parentBlend));
        EXPECT_EQ(result.mFlags, c.expectedFlags) << c.child << " under " << c.parent;
        EXPECT_EQ(result.mBlendMode, c.expectedBlend) << c.child << " under " << c.parent;
    }
}

TEST(DrawSpec, RelativeAppliesChildTransformFirstAndMultipliesAlpha) {
    TDrawSpec child(TVec2(10, 0), 0.5f, 1, 0);
    child.mColor = TColor(0.25f, 0.5f, 0.75f, 1);
    child.mCentre = TVec2(3, 4);
    TDrawSpec parent(TVec2(100, 100), 0.5f, 2, 0);
    parent.mColor = TColor(1, 0, 0, 1);
    TDrawSpec result = child.GetRelative(parent);
    TVec2 origin = TVec2(0, 0) * result.mMatrix;
    // The child moves the origin to (10, 0); the parent then doubles it to (20, 0) and adds (100,
    // 100), giving (120, 100). Applied the other way round, x would be 110.
    EXPECT_FLOAT_EQ(origin.x, 120);
    EXPECT_FLOAT_EQ(origin.y, 100);
    EXPECT_FLOAT_EQ(result.mAlpha, 0.25f);
    EXPECT_FLOAT_EQ(result.mColor.r, 0.25f);  // colours are never combined
    // Green tells the two apart: multiplying by the parent's 0 would give 0, while red comes out
    // as 0.25 either way.
    EXPECT_FLOAT_EQ(result.mColor.g, 0.5f);
    EXPECT_FLOAT_EQ(result.mCentre.x, 3);
}

TEST(VertexLayout, FieldsSitAtTheirFixedOffsets) {
    EXPECT_EQ(offsetof(TTransformedLitVert, rhw), 12u);
    EXPECT_EQ(offsetof(TTransformedLitVert, diffuse), 16u);
    EXPECT_EQ(offsetof(TTransformedLitVert, specular), 20u);
    EXPECT_EQ(offsetof(TTransformedLitVert, uv), 24u);
    EXPECT_EQ(offsetof(TLitVert, normal), 12u);
    EXPECT_EQ(offsetof(TLitVert, uv), 24u);
}

TEST(VertexSet, CarriesKindCountAndTheCallersArray) {
    TTransformedLitVert verts[6];
    TVertexSet set(verts, 6);
    EXPECT_EQ(set.GetKind(), TVertexSet::kTransformed);
    // The set keeps the caller's pointer, not a copy, so the array must outlive it.
    EXPECT_EQ(set.GetVerts(), static_cast<void const*>(verts));
    set.SetCount(4);
    EXPECT_EQ(set.GetCount(), 4u);
    TPreScaledTransformedLitVert pre[2];
    EXPECT_EQ(TVertexSet(pre, 2).GetKind(), TVertexSet::kPreScaled);
}

TEST(CreateVertsFromRect, ClampsAlphaAndColourChannels) {
    struct Case {
        float alpha;
        float red;
        unsigned char expectedAlpha, expectedRed;
    } const cases[] = {
        {1.5f, 1.0f, 255, 255}, {-0.2f, 0.5f, 0, 127}, {0.5f, 0.0f, 127, 0},
        {1.0f, 1.5f, 255, 255},  // a channel above 1 saturates; it never wraps to a dark value
        {1.0f, -0.5f, 255, 0},
    };
    for (auto const& c : cases) {
        TTransformedLitVert verts[4];
        // Built afresh for each case, because the call overwrites the corners with their
        // transformed positions.
        TVec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        TVec2 uv[2] = {{0, 0}, {1, 1}};
        // The colour's own alpha is 0, yet alpha 1 must give 255: opacity comes from the separate
        // argument. Channels are scaled by 255 and cut off, not rounded, so 0.5 becomes 127 and
        // 0.25 becomes 63.
        CreateVertsFromRect(TVec2(0, 0), verts, corners, uv, TMat3(), c.alpha, TColor(c.red, 0.25f, 1, 0));
        EXPECT_EQ(verts[2].diffuse.Alpha(), c.expectedAlpha) << c.alpha;
        EXPECT_EQ(verts[2].diffuse.Red(), c.expectedRed) << c.red;
        EXPECT_EQ(verts[2].diffuse.Green(), 63);
        EXPECT_EQ(verts[2].diffuse.Blue(), 255);
    }
}

TEST(CreateVertsFromRect, TransformsCornersInPlaceAndMapsTextureCorners) {
    TTransformedLitVert verts[4];
    TVec2 corners[4] = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
    TVec2 uv[2] = {{0.25f, 0.5f}, {0.75f, 1.0f}};
    TMat3 m;
    m.Scale(2);
    m[2][0] = 100;
    CreateVertsFromRect(TVec2(1, 2), verts, corners, uv, m, 1, TColor(1, 1, 1, 1));
    // The matrix takes (10, 20) to (2 * 10 + 100, 2 * 20) = (120, 40), which is written back to
    // the array. The position (1, 2) is added for the vertices alone, hence (121, 42).
    EXPECT_FLOAT_EQ(corners[2].x, 120);
    EXPECT_FLOAT_EQ(corners[2].y, 40);
    EXPECT_FLOAT_EQ(verts[2].pos.x, 121);
    EXPECT_FLOAT_EQ(verts[2].pos.y, 42);
    float const expectedUv[4][2] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.25f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(verts[i].pos.z, 0.1f);
        EXPECT_FLOAT_EQ(verts[i].rhw, 0.5f);
        EXPECT_EQ(uint32_t(verts[i].specular), 0xff000000u);
        EXPECT_FLOAT_EQ(verts[i].uv.x, expectedUv[i][0]) << i;
        EXPECT_FLOAT_EQ(verts[i].uv.y, expectedUv[i][1]) << i;
    }
}
