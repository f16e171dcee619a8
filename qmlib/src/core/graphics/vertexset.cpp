// Vertex sets and the textured-quad helper.
#include "graphics/vertexset.h"

#include <cstring>

// Tags a caller's vertex array with the kind that its element type implies, and computes the four
// vertices of a textured quad. The constructor overload chooses the kind, so the kind and the
// untyped pointer read back later agree. The array is neither copied nor freed here: it must
// outlive the set, and a count given to SetCount must stay within it.
TVertexSet::TVertexSet(TTransformedLitVert* verts, unsigned count)
    : mRecord{kTransformed, verts, count} {}
TVertexSet::TVertexSet(TPreScaledTransformedLitVert* verts, unsigned count)
    : mRecord{kPreScaled, verts, count} {}
TVertexSet::TVertexSet(TLitVert* verts, unsigned count) : mRecord{kLit, verts, count} {}
TVertexSet::TVertexSet(TColoredVert* verts, unsigned count) : mRecord{kColored, verts, count} {}
TVertexSet::~TVertexSet() = default;

void TVertexSet::SetCount(unsigned count) { mRecord.count = count; }
int32_t TVertexSet::GetKind() const { return mRecord.kind; }
void const* TVertexSet::GetVerts() const { return mRecord.verts; }
unsigned TVertexSet::GetCount() const { return mRecord.count; }

void CreateVertsFromRect(TVec2 const& offset, TTransformedLitVert* verts, TVec2* corners,
                         TVec2 const* uv, TMat3 const& matrix, float alpha, TColor const& colour) {
    static int const kUvIndex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::memset(static_cast<void*>(verts), 0, 4 * sizeof(TTransformedLitVert));
    // Every channel is clamped to 0..255, so a channel above 1 saturates instead of wrapping.
    TColor32 diffuse(TColor(colour.r, colour.g, colour.b, alpha));
    for (int i = 0; i < 4; ++i) {
        // The caller's corners keep the transformed position without the offset, so reusing them
        // would apply the matrix twice.
        corners[i] = corners[i] * matrix;
        TTransformedLitVert& v = verts[i];
        v.diffuse = diffuse;
        v.specular = TColor32(0, 0, 0, 255);
        v.pos = TVec3(corners[i].x + offset.x, corners[i].y + offset.y, 0.1f);
        v.rhw = 0.5f;
        v.uv = TVec2(uv[kUvIndex[i][0]].x, uv[kUvIndex[i][1]].y);
    }
}
