// The 2-D particle renderer: quads from particles' position, up vector, scale, colour and frame.
#include "particles/particlerenderer2d.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "animation/animatedtexture.h"
#include "foundation/debug.h"

#include "foundation/platformbase.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"

namespace {

// Turns a system's live particles into textured quads and submits them to the renderer. Draw grows
// the shared static buffers when needed, writes each particle's corners through MakeQuad (or
// MakeFrameQuad for animated textures), then hands the written vertices to DrawBuffer. Quads take
// four vertices plus indices, or six plain vertices when the "brokenindexedverts" setting is on.
// The buffers belong to all instances together and are freed with the last one, so their contents
// hold only for the draw in progress.
struct TCorner {
    float x, y;
};
struct TTexCorner {
    int i, j;
};

// Entry k here pairs with entry k of sOffsetsI, so the two tables must keep the same order.
// sOffsetsV and sOffsetsVI pair up likewise.
TCorner const sOffsets[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
TTexCorner const sOffsetsI[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
// Two separate triangles, visiting the four corners above in the order 0, 1, 2, 1, 3, 2, the same
// as kQuadIndices in GrowBuffers.
TCorner const sOffsetsV[6] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f},
                              {0.5f, -0.5f},  {0.5f, 0.5f},  {-0.5f, 0.5f}};
TTexCorner const sOffsetsVI[6] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};

// The allocation order fixes the float offsets MakeQuad and MakeFrameQuad read: position 0-1, up
// 2-3, scale 4, colour 5-8, frame 9. The sizes add up to kPrototypeSize, 10.
char const kLuaInitString[] =
    "pPosition = Allocate(2);\npUp = Allocate(2);\npScale = Allocate(1);\npColor = Allocate(4);\n"
    "pFrame = Allocate(1);\n";

// The frames of an animated texture; any other texture is a plain image.
bool AnimationFrames(TTexture const& texture, int frame, TRect* rect, TVec2* registration) {
    // This check makes the static_cast below valid. On false, neither output is written.
    if (!texture.IsKindOf(TAnimatedTexture::ClassId())) return false;
    auto const& animation = static_cast<TAnimatedTexture const&>(texture);
    *rect = animation.GetFrameRect(frame);
    // A frame outside the animation has the zero rectangle and no registration point.
    bool inside = frame >= 0 && frame < animation.GetNumFrames();
    TPoint point = inside ? animation.GetRegistrationPoint(frame) : TPoint();
    *registration = TVec2(static_cast<float>(point.x), static_cast<float>(point.y));
    return true;
}

}  // namespace

int T2dParticleRenderer::mParticleSystems = 0;
// Capacity in vertices, not bytes or particles.
unsigned T2dParticleRenderer::mVertBufferSize = 0;
TTransformedLitVert* T2dParticleRenderer::mVertBuffer = nullptr;
uint16_t* T2dParticleRenderer::mIndices = nullptr;
unsigned T2dParticleRenderer::mIndexCount = 0;
T2dParticleRenderer::TFrameLookup T2dParticleRenderer::sFrameLookup = &AnimationFrames;

T2dParticleRenderer::T2dParticleRenderer()
    : mBrokenIndexedVerts(TPlatformBase::GetConfig("brokenindexedverts", "").to_int() != 0) {
    ++mParticleSystems;
}

T2dParticleRenderer::~T2dParticleRenderer() {
    // The count covers every live instance; resetting the sizes with the pointers makes the next
    // Draw of a later renderer allocate afresh.
    if (--mParticleSystems == 0) {
        delete[] mVertBuffer;
        delete[] mIndices;
        mVertBuffer = nullptr;
        mIndices = nullptr;
        mVertBufferSize = 0;
        mIndexCount = 0;
    }
}

void T2dParticleRenderer::SetFrameLookup(TFrameLookup lookup) { sFrameLookup = lookup ? lookup : &AnimationFrames; }

str T2dParticleRenderer::GetLuaInitString() { return str(kLuaInitString); }

void T2dParticleRenderer::SetRendererOption(str const& name, float const (&values)[4]) {
    if (name != "blendmode") return;
    float mode = values[0];
    // The limit is the largest float below 2^32, since converting a larger one to uint32_t is
    // undefined. Negative values and NaN fail the comparison and give 0; 2.7 becomes 2.
    mBlendMode = mode > 0 ? static_cast<uint32_t>(std::min(mode, 4294967040.0f)) : 0;
}

void T2dParticleRenderer::SetTexture(std::shared_ptr<TTexture> texture) {
    mTexture = std::move(texture);
    // A null texture leaves the previous quad size in place.
    if (mTexture)
        mQuadSize = TVec2(static_cast<float>(mTexture->GetWidth()), static_cast<float>(mTexture->GetHeight()));
}

void T2dParticleRenderer::MakeQuad(TTransformedLitVert* verts, float const* p, TVec3 const& origin,
                                   TVec2 const* corners, float opacity, bool indexed) {
    // Particle scale multiplies the size in pixels; the length of the up vector scales the quad
    // too, as it is not normalised.
    TVec2 s(mQuadSize.x * p[4], mQuadSize.y * p[4]);
    TVec2 c(p[0] + origin.x, p[1] + origin.y);
    TVec2 up(p[2], p[3]);
    TColor32 colour(TColor(p[5], p[6], p[7], p[8]));
    // The product is truncated: alpha 255 at opacity 0.5 gives 127.
    colour.SetAlpha(static_cast<unsigned char>(static_cast<int>(colour.Alpha() * opacity)));
    unsigned n = indexed ? 4 : 6;
    TCorner const* offsets = indexed ? sOffsets : sOffsetsV;
    TTexCorner const* tex = indexed ? sOffsetsI : sOffsetsVI;
    for (unsigned k = 0; k < n; ++k) {
        float ox = offsets[k].x, oy = offsets[k].y;
        TTransformedLitVert& v = verts[k];
        // Up (0, -1), the prototype's value, leaves the quad unrotated: a 32 by 16 quad centred on
        // (100, 50) has its first corner at (84, 42). Up (1, 0) turns it a quarter circle.
        v.pos.x = c.x - s.x * up.y * ox - s.y * up.x * oy;
        v.pos.y = c.y - s.y * up.y * oy + s.x * up.x * ox;
        v.pos.z = origin.z;
        if (corners) {
            // i and j each choose between corner 0 (left, top) and corner 1 (right, bottom), so
            // two points describe all the corners.
            v.uv = TVec2(corners[tex[k].i].x, corners[tex[k].j].y);
        } else {
            v.uv = TVec2(static_cast<float>(tex[k].i), static_cast<float>(tex[k].j));
        }
        v.diffuse = colour;
    }
}

void T2dParticleRenderer::MakeQuad2di(TTransformedLitVert* verts, float const* p, TVec3 const& origin,
                                      float opacity) {
    MakeQuad(verts, p, origin, nullptr, opacity, true);
}
void T2dParticleRenderer::MakeQuad2d(TTransformedLitVert* verts, float const* p, TVec3 const& origin,
                                     float opacity) {
    MakeQuad(verts, p, origin, nullptr, opacity, false);
}
void T2dParticleRenderer::MakeQuad2diuv(TTransformedLitVert* verts, float const* p, TVec3 const& origin,
                                        TVec2 const* corners, float opacity) {
    MakeQuad(verts, p, origin, corners, opacity, true);
}
void T2dParticleRenderer::MakeQuad2duv(TTransformedLitVert* verts, float const* p, TVec3 const& origin,
                                       TVec2 const* corners, float opacity) {
    MakeQuad(verts, p, origin, corners, opacity, false);
}

void T2dParticleRenderer::GrowBuffers(unsigned slotCount, unsigned vertsPerParticle) {
    // Twice the need, so modest growth does not reallocate: 100 slots of 4 vertices give 800. The
    // 64-bit product cannot wrap before the limit check below.
    unsigned long long wanted = 2ull * vertsPerParticle * slotCount;
    delete[] mVertBuffer;
    delete[] mIndices;
    mIndices = nullptr;
    mIndexCount = 0;
    mVertBuffer = wanted <= 0xffffffffull ? new (std::nothrow) TTransformedLitVert[wanted] : nullptr;
    // After a failed allocation the capacity is 0, so Draw writes nothing and tries again next
    // time.
    mVertBufferSize = mVertBuffer ? static_cast<unsigned>(wanted) : 0;
    if (!mVertBuffer) {
        WriteDbg("T2dParticleRenderer: no memory for the vertices of %u particles", slotCount);
        return;
    }
    unsigned size = mVertBufferSize;
    TTexCorner const* tex = vertsPerParticle == 4 ? sOffsetsI : sOffsetsVI;
    for (unsigned k = 0; k < size; ++k) {
        TTransformedLitVert& v = mVertBuffer[k];
        // MakeQuad never writes rhw or specular, so these values must be set here for the life of
        // the buffer.
        v.rhw = 0.5f;
        v.specular = TColor32(255, 255, 255, 255);
        TTexCorner t = tex[k % vertsPerParticle];
        v.uv = TVec2(static_cast<float>(t.i), static_cast<float>(t.j));
    }
    if (vertsPerParticle != 4) return;
    // Indices past 16384 quads would wrap; batches start again at index 0.
    unsigned quads = std::min(mVertBufferSize / 4, kMaxQuadsPerDraw);
    // The highest index is 4 * 16383 + 3 = 65535, which just fits uint16_t.
    mIndexCount = quads * 6;
    mIndices = new (std::nothrow) uint16_t[mIndexCount];
    if (!mIndices) {
        mIndexCount = 0;
        return;
    }
    static unsigned const kQuadIndices[6] = {0, 1, 2, 1, 3, 2};
    for (unsigned q = 0; q < quads; ++q)
        for (unsigned k = 0; k < 6; ++k) mIndices[q * 6 + k] = static_cast<uint16_t>(4 * q + kQuadIndices[k]);
}

void T2dParticleRenderer::MakeFrameQuad(TTransformedLitVert* verts, float const* p, TVec3 const& origin,
                                        float opacity, bool indexed, bool aligned) {
    TPoint internal = mTexture->GetInternalSize();
    float W = static_cast<float>(internal.x), H = static_cast<float>(internal.y);
    int frame = static_cast<int>(p[9]);
    TRect rect;
    TVec2 reg;
    if (!sFrameLookup(*mTexture, frame, &rect, &reg)) rect = TRect();
    // Pixel edges become texture fractions: a frame from 32 to 64 in a 128-wide texture spans 0.25
    // to 0.5.
    TVec2 corners[2] = {TVec2(rect.left / W, rect.top / H), TVec2(rect.right / W, rect.bottom / H)};
    if (!aligned) {
        MakeQuad(verts, p, origin, corners, opacity, indexed);
        return;
    }
    // Frames of different sizes stay aligned on frame 0's registration point.
    TRect rect0;
    TVec2 reg0;
    if (!sFrameLookup(*mTexture, 0, &rect0, &reg0)) rect0 = TRect();
    float s = p[4];
    int w = rect.Width(), h = rect.Height(), w0 = rect0.Width(), h0 = rect0.Height();
    // MakeQuad centres the quad, so half the size difference is added back. With widths 40 and 32,
    // registration x 10 and 16 and scale 1, the shift is 6 + 4 = 10, and both frames put their
    // registration point at the same x. The halving is integer division.
    TVec3 shifted(origin.x + (reg0.x - reg.x) * s + static_cast<float>((w - w0) / 2) * s,
                  origin.y + (reg0.y - reg.y) * s + static_cast<float>((h - h0) / 2) * s, origin.z);
    TVec2 kept = mQuadSize;
    // MakeQuad takes its size from mQuadSize, so the frame's size is swapped in for this call and
    // restored afterwards.
    mQuadSize = TVec2(static_cast<float>(w), static_cast<float>(h));
    MakeQuad(verts, p, shifted, corners, opacity, indexed);
    mQuadSize = kept;
}

void T2dParticleRenderer::Draw(TVec3 const& position, float opacity, std::list<float*> const& particles,
                               int slotCount) {
    if (slotCount <= 0) return;
    bool indexed = !mBrokenIndexedVerts;
    unsigned vertsPerParticle = indexed ? 4 : 6;
    // Capacity only grows here, and the buffer is shared, so one large system also serves the
    // smaller ones.
    if (static_cast<unsigned long long>(slotCount) * vertsPerParticle > mVertBufferSize)
        GrowBuffers(static_cast<unsigned>(slotCount), vertsPerParticle);
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->SetTexture(mTexture);
    renderer->SetBlendMode(static_cast<TRenderer::EBlendMode>(mBlendMode));
    TVec3 origin(position.x - 0.5f, position.y - 0.5f, position.z);
    TRect probe;
    TVec2 probeReg;
    // Frame 0 is looked up once to settle for the whole list whether the texture is animated; a
    // null texture never reaches the lookup.
    bool animated = mTexture && sFrameLookup(*mTexture, 0, &probe, &probeReg);
    bool aligned = animated && TPlatformBase::GetConfig(TPlatformBase::kAdjustAnimatedParticles, "0").to_int() != 0;
    unsigned written = 0;
    for (float const* p : particles) {
        // A list longer than the slot count is cut at the buffer's end.
        if (written + vertsPerParticle > mVertBufferSize) break;
        TTransformedLitVert* verts = mVertBuffer + written;
        if (animated)
            MakeFrameQuad(verts, p, origin, opacity, indexed, aligned);
        else
            MakeQuad(verts, p, origin, nullptr, opacity, indexed);
        written += vertsPerParticle;
    }
    DrawBuffer(written, vertsPerParticle);
    // The blend mode is renderer-wide state, so it is put back for whatever is drawn next.
    renderer->SetBlendMode(TRenderer::kBlendNormal);
}

void T2dParticleRenderer::DrawBuffer(unsigned written, unsigned vertsPerParticle) {
    if (written == 0) return;
    TRenderer* renderer = TRenderer::GetInstance();
    if (vertsPerParticle != 4) {
        renderer->DrawVertices(TRenderer::kDrawTriangles, TVertexSet(mVertBuffer, written));
        return;
    }
    // Without an index array this is 0 and the loop draws nothing.
    unsigned batchVerts = (mIndexCount / 6) * 4;
    for (unsigned start = 0; start < written && batchVerts > 0; start += batchVerts) {
        unsigned n = std::min(batchVerts, written - start);
        // Moving the vertex pointer lets each batch reuse indices from 0. For 20000 quads, 80000
        // vertices go out as 65536 and then 14464, the second with 21696 indices.
        renderer->DrawIndexedVertices(TRenderer::kDrawTriangles, TVertexSet(mVertBuffer + start, n), mIndices,
                                      (n / 4) * 6);
    }
}
