// Vertex layouts the renderer draws (all 32 bytes) and TVertexSet, which hands a caller's vertex
// array to the renderer with its kind and count. CreateVertsFromRect fills a textured quad.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/vecmath.h"

// Kind 0: a 3-D vertex lit by the back end.
struct TLitVert {
    TVec3 pos;
    TVec3 normal;
    TVec2 uv;
};

// Kind 2: pixels from the viewport's top-left corner. rhw and specular are carried, not used.
struct TTransformedLitVert {
    TVec3 pos;
    float rhw;
    TColor32 diffuse;
    TColor32 specular;
    TVec2 uv;
    TTransformedLitVert() : pos(), diffuse(), specular(), uv() {}
};

// Kind 1: the same layout in 3-D space, drawn with the current matrices and no lighting.
struct TColoredVert : TTransformedLitVert {};

// Kind 3: pixels of the whole target, clipped to the viewport and the clipping rectangle.
struct TPreScaledTransformedLitVert : TTransformedLitVert {};

static_assert(sizeof(TLitVert) == 32);
static_assert(sizeof(TTransformedLitVert) == 32);
static_assert(sizeof(TPreScaledTransformedLitVert) == 32);

class TVertexSet {
public:
    enum EKind : int32_t { kLit = 0, kColored = 1, kTransformed = 2, kPreScaled = 3 };

    TVertexSet(TTransformedLitVert* verts, unsigned count);
    TVertexSet(TPreScaledTransformedLitVert* verts, unsigned count);
    TVertexSet(TLitVert* verts, unsigned count);
    TVertexSet(TColoredVert* verts, unsigned count);
    ~TVertexSet();
    TVertexSet(TVertexSet const&) = delete;
    TVertexSet& operator=(TVertexSet const&) = delete;

    void SetCount(unsigned count);
    int32_t GetKind() const;
    void const* GetVerts() const;
    unsigned GetCount() const;

private:
    struct TRecord {
        int32_t kind;
        void const* verts;  // the caller's array, not owned
        uint32_t count;
    };
    // Held in place: a set is made for every draw, and must cost no allocation.
    TRecord mRecord;
};

// Four quad vertices from four corners (top-left, top-right, bottom-right, bottom-left): the
// corners are transformed by the matrix in place, then moved by the offset. uv[0] is the top-left
// and uv[1] the bottom-right texture coordinate. Draw them as a triangle fan.
void CreateVertsFromRect(TVec2 const& offset, TTransformedLitVert* verts, TVec2* corners,
                         TVec2 const* uv, TMat3 const& matrix, float alpha, TColor const& colour);
