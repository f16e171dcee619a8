// T2dParticleRenderer: draws each particle as a screen-space quad, textured and coloured, all of
// a system's particles in one draw through the engine's renderer. Every 2-D particle renderer
// shares one vertex buffer and one index array, sized from the largest slot count drawn.
#pragma once

#include <cstdint>

#include "particles/particlerenderer.h"
#include "graphics/vertexset.h"

class T2dParticleRenderer : public TParticleRenderer {
public:
    static constexpr unsigned kPrototypeSize = 10;
    // 16-bit indices reach this many quads; longer lists are drawn in batches.
    static constexpr unsigned kMaxQuadsPerDraw = 16384;

    T2dParticleRenderer();
    ~T2dParticleRenderer() override;
    T2dParticleRenderer(T2dParticleRenderer const&) = delete;
    T2dParticleRenderer& operator=(T2dParticleRenderer const&) = delete;

    void Draw(TVec3 const& position, float opacity, std::list<float*> const& particles,
              int slotCount) override;
    void SetTexture(std::shared_ptr<TTexture> texture) override;
    void SetRendererOption(str const& name, float const (&values)[4]) override;
    float const* GetPrototypeParticle() override { return mPrototype; }
    unsigned GetPrototypeParticleSize() override { return kPrototypeSize; }
    str GetLuaInitString() override;

    uint32_t GetBlendMode() const { return mBlendMode; }
    std::shared_ptr<TTexture> GetTexture() const { return mTexture; }
    TVec2 GetQuadSize() const { return mQuadSize; }
    bool UsesIndexedVertices() const { return !mBrokenIndexedVerts; }

    // One particle's vertices: 4 for indexed drawing, 6 (two triangles) otherwise; the "uv"
    // forms take the texture corners (top-left, bottom-right) of an animation frame.
    void MakeQuad2di(TTransformedLitVert* verts, float const* p, TVec3 const& origin, float opacity);
    void MakeQuad2d(TTransformedLitVert* verts, float const* p, TVec3 const& origin, float opacity);
    void MakeQuad2diuv(TTransformedLitVert* verts, float const* p, TVec3 const& origin,
                       TVec2 const* corners, float opacity);
    void MakeQuad2duv(TTransformedLitVert* verts, float const* p, TVec3 const& origin,
                      TVec2 const* corners, float opacity);

    // The frame geometry of an animated texture: its rectangle in pixels and its registration
    // point. False for a texture that is not animated. The default reads a TAnimatedTexture;
    // null restores it.
    using TFrameLookup = bool (*)(TTexture const& texture, int frame, TRect* rect, TVec2* registration);
    static void SetFrameLookup(TFrameLookup lookup);

    // The shared buffers, for inspection.
    static unsigned GetVertBufferSize() { return mVertBufferSize; }
    static TTransformedLitVert const* GetVertBuffer() { return mVertBuffer; }
    static uint16_t const* GetIndices() { return mIndices; }
    static unsigned GetIndexCount() { return mIndexCount; }

private:
    void MakeQuad(TTransformedLitVert* verts, float const* p, TVec3 const& origin, TVec2 const* corners,
                  float opacity, bool indexed);
    void GrowBuffers(unsigned slotCount, unsigned vertsPerParticle);
    // Writes one particle of an animated texture with its frame's texture corners; aligned
    // keeps frames of different sizes on frame 0's registration point ("animatedparticles").
    void MakeFrameQuad(TTransformedLitVert* verts, float const* p, TVec3 const& origin, float opacity,
                       bool indexed, bool aligned);
    void DrawBuffer(unsigned written, unsigned vertsPerParticle);

    uint32_t mBlendMode = 0;
    TVec2 mQuadSize{1, 1};
    float mPrototype[kPrototypeSize] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};
    std::shared_ptr<TTexture> mTexture;
    bool mBrokenIndexedVerts = false;

    static int mParticleSystems;
    static unsigned mVertBufferSize;
    static TTransformedLitVert* mVertBuffer;
    static uint16_t* mIndices;
    static unsigned mIndexCount;
    static TFrameLookup sFrameLookup;
};
