// The OpenGL back end: display set-up, viewports, clipping, projections, blend, cull and texture
// state, and the drawing of vertex sets and filled rectangles.
#define GL_GLEXT_PROTOTYPES
#include "gl/gldisplayhandler.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/displayhost.h"
#include "gl/gltexturedata.h"
#include "graphics/texture.h"
#include "graphics/vertexset.h"

TGLDisplayHandler* TGLDisplayHandler::mTheHandler = nullptr;

namespace {

constexpr float kPi = 3.14159265358979f;

// The software rasteriser's vertex stage hands a draw on in pieces of 4,096 vertices, and fills
// a pair of triangles as one rectangle (far cheaper than two triangles) only in a piece of a
// multiple of six vertices: a batched run of triangles is drawn in pieces of the largest such
// size (a run of rectangles goes as GL_QUADS, whose pieces always hold whole rectangles).
constexpr size_t kBatchPieceVertices = 4092;

GLenum PrimitiveFor(TRenderer::EDrawType type) {
    static GLenum const kDrawTypes[8] = {GL_POINTS,    GL_POINTS,         GL_LINES,        GL_LINE_STRIP,
                                         GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS};
    return (type >= 0 && type <= 7) ? kDrawTypes[type] : GL_POINTS;
}

// Colours of `count` vertices, `stride` bytes apart, as tightly packed red, green, blue, alpha.
std::vector<uint8_t> MakeColorArray(uint8_t const* colours, unsigned stride, unsigned count) {
    stride &= ~3u;
    std::vector<uint8_t> rgba(size_t(count) * 4);
    for (unsigned i = 0; i < count; ++i) {
        TColor32 c = *reinterpret_cast<TColor32 const*>(colours + size_t(stride) * i);
        rgba[i * 4 + 0] = c.Red();
        rgba[i * 4 + 1] = c.Green();
        rgba[i * 4 + 2] = c.Blue();
        rgba[i * 4 + 3] = c.Alpha();
    }
    return rgba;
}

// A texture coordinate times a side that is a power of two is exact; times any other side it
// is a whole number of texels only within the rounding of the division that made the
// coordinate, and that much either way still counts as whole.
float TexelSlack(unsigned side) { return side != 0 && (side & (side - 1)) == 0 ? 0.0f : 1.0f / 1024; }

// The whole number that the texel offset stands for, or NaN when it is none.
float WholeTexel(float offset, float slack) {
    float const whole = std::round(offset);
    return std::fabs(offset - whole) <= slack ? whole : NAN;
}

void SetMaterialColor(GLenum which, TColor const& c) {
    GLfloat v[4] = {c.r, c.g, c.b, c.a};
    glMaterialfv(GL_FRONT_AND_BACK, which, v);
}

}  // namespace

TGLDisplayHandler* TGLDisplayHandler::GetInstance() {
    if (!mTheHandler) TRenderer::GetInstance();
    return mTheHandler;
}

TGLDisplayHandler* TGLDisplayHandler::CreateInstance() { return new TGLDisplayHandler(); }

TDisplayHandler* TDisplayHandler::GetInstance() { return TGLDisplayHandler::GetInstance(); }
TDisplayHandler* TDisplayHandler::CreateInstance() { return TGLDisplayHandler::CreateInstance(); }

TGLDisplayHandler::TGLDisplayHandler() { mTheHandler = this; }

TGLDisplayHandler::~TGLDisplayHandler() {
    FlushBatch();
    mRenderTarget.reset();
    mCursor.reset();
    if (mScratchFramebuffer) glDeleteFramebuffers(1, &mScratchFramebuffer);
    if (mScratchRenderbuffer) glDeleteRenderbuffers(1, &mScratchRenderbuffer);
    if (mWhiteTexture) glDeleteTextures(1, &mWhiteTexture);
    if (m3dFramebuffer) glDeleteFramebuffers(1, &m3dFramebuffer);
    if (m3dColour) glDeleteRenderbuffers(1, &m3dColour);
    if (m3dDepth) glDeleteRenderbuffers(1, &m3dDepth);
    if (mPresentTexture) glDeleteTextures(1, &mPresentTexture);
    if (mFrameFramebuffer) glDeleteFramebuffers(1, &mFrameFramebuffer);
    if (mFrameColour) glDeleteRenderbuffers(1, &mFrameColour);
    // A later GetInstance must not reach a deleted handler.
    if (mTheHandler == this) mTheHandler = nullptr;
}

void TGLDisplayHandler::SetDisplay(unsigned width, unsigned height, bool, bool, bool, bool) {
    FlushBatch();
    mOrthoFar = -1;
    mOrthoNear = 1;
    mDisplay = TGLViewport{0, 0, int32_t(width), int32_t(height)};
    PushViewport(0, 0, int32_t(width), int32_t(height));
    TMat4 identity;
    SetWorldMatrix(&identity);
    SetViewMatrix(&identity);
    SetPerspectiveProjection(0.1f, 1000, 0.7853982f, 0);
    GLfloat ambient[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    GLfloat localViewer = 1;
    glLightModelfv(GL_LIGHT_MODEL_LOCAL_VIEWER, &localViewer);
    TMaterial material{TColor(1, 1, 1, 1), TColor(0.5f, 0.5f, 0.5f, 1), TColor(1, 1, 1, 1),
                       TColor(0, 0, 0, 1), 1};
    SetMaterial(&material);
    glPolygonMode(GL_FRONT, GL_FILL);
    glEnable(GL_SCISSOR_TEST);
    glDepthFunc(GL_LEQUAL);
}

void TGLDisplayHandler::GetDisplay(unsigned* width, unsigned* height, bool* fullscreen) const {
    if (width) *width = unsigned(mDisplay.width);
    if (height) *height = unsigned(mDisplay.height);
    if (fullscreen) *fullscreen = IsFullscreen();
}

bool TGLDisplayHandler::IsFullscreen() const { return TDisplayHost::Get()->IsFullscreen(); }

// ---- Viewports and clipping ----

void TGLDisplayHandler::PushViewport(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    FlushBatch();
    mViewportStack.push_back(TGLViewport{left, top, right - left, bottom - top});
    SetViewport(left, top, right, bottom);
}

void TGLDisplayHandler::SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    FlushBatch();
    mProjectionDirty = true;
    mViewport = TGLViewport{left, top, right - left, bottom - top};
    if (!mViewportStack.empty()) mViewportStack.back() = mViewport;
    ApplyViewportRect(mViewport);
}

// The GL viewport of an engine viewport clamped to the display; an empty one leaves it alone.
void TGLDisplayHandler::ApplyViewportRect(TGLViewport const& v) {
    int32_t l = std::max(v.x, 0), t = std::max(v.y, 0);
    int32_t r = std::min(v.x + v.width, mDisplay.width), b = std::min(v.y + v.height, mDisplay.height);
    int32_t w = r - l, h = b - t;
    if (w <= 0 || h <= 0) return;
    if (mRenderTarget)
        glViewport(l, mDisplay.height - int32_t(mRenderTarget->GetHeight()) + t, w, h);
    else
        glViewport(l, mDisplay.height - t - h, w, h);
}

void TGLDisplayHandler::PopViewport() {
    FlushBatch();
    if (mViewportStack.empty()) return;
    mViewportStack.pop_back();
    if (mViewportStack.empty()) return;
    TGLViewport v = mViewportStack.back();
    SetViewport(v.x, v.y, v.x + v.width, v.y + v.height);
}

void TGLDisplayHandler::GetViewport(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
    *left = mViewport.x;
    *top = mViewport.y;
    *right = mViewport.x + mViewport.width;
    *bottom = mViewport.y + mViewport.height;
}

void TGLDisplayHandler::SetClipRectangle(TURect const& rect) {
    FlushBatch();
    mProjectionDirty = true;
    mClipRect = rect;
    SetScissorBox(rect);
}

// An inverted rectangle gives an empty box, which clips everything away.
void TGLDisplayHandler::SetScissorBox(TRect const& r) {
    int32_t w = std::max(r.right - r.left, 0), h = std::max(r.bottom - r.top, 0);
    if (mRenderTarget)
        glScissor(r.left, mDisplay.height - int32_t(mRenderTarget->GetHeight()) + r.top, w, h);
    else
        glScissor(r.left, mDisplay.height - r.top - h, w, h);
}

TRect TGLDisplayHandler::ViewportRect() const {
    return TRect(mViewport.x, mViewport.y, mViewport.x + mViewport.width, mViewport.y + mViewport.height);
}

TRect TGLDisplayHandler::DisplayRect() const {
    return TRect(mDisplay.x, mDisplay.y, mDisplay.x + mDisplay.width, mDisplay.y + mDisplay.height);
}

TRect TGLDisplayHandler::VisibleViewport() const {
    TRect visible;
    visible.Intersect(ViewportRect(), DisplayRect());
    return visible;
}

// ---- Projections ----

// A 2-D projection in which a point is a pixel offset from the viewport's top-left corner, over
// the visible part of the viewport (the GL viewport); y runs upwards in a render target.
void TGLDisplayHandler::LoadOrtho(TRect const& visible) {
    float offX = mViewport.x < 0 ? float(-mViewport.x) : 0.0f;
    float offY = mViewport.y < 0 ? float(-mViewport.y) : 0.0f;
    float w = float(visible.right - visible.left), h = float(visible.bottom - visible.top);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (offX + w != offX && offY + h != offY) {
        if (mRenderTarget)
            glOrtho(offX, offX + w, offY, offY + h, mOrthoNear, mOrthoFar);
        else
            glOrtho(offX, offX + w, offY + h, offY, mOrthoNear, mOrthoFar);
    }
    glMatrixMode(GL_MODELVIEW);
}

// The clipping rectangle is left to the scissor box: narrowing the projection to it would
// stretch the drawing over the whole GL viewport.
void TGLDisplayHandler::ApplyOrthogonalProjection() {
    FlushBatch();
    LoadOrtho(VisibleViewport());
    mProjectionDirty = false;
}

void TGLDisplayHandler::LoadModelView() {
    TMat4 p = mWorld * mView;
    if (m3dState) {
        p.RotateY(kPi);
        p.Scale(1, 1, -1);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&p[0][0]);
}

void TGLDisplayHandler::SetWorldMatrix(TMat4 const* m) {
    FlushBatch();
    mWorld = *m;
    LoadModelView();
}

void TGLDisplayHandler::SetViewMatrix(TMat4 const* m) {
    FlushBatch();
    mView = *m;
    LoadModelView();
}

void TGLDisplayHandler::SetProjectionMatrix(TMat4 const* m) {
    FlushBatch();
    mProjection = *m;
    TMat4 p = *m;
    if (mRenderTarget) {
        p.Scale(-1, -1, 1);
    } else {
        p[2][0] = -p[2][0];
        p.Scale(-1, 1, 1);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&p[0][0]);
    glMatrixMode(GL_MODELVIEW);
    mProjectionDirty = true;
}

void TGLDisplayHandler::SetPerspectiveProjection(float nearZ, float farZ, float fov, float aspect) {
    FlushBatch();
    TRect v = ViewportRect();
    TRect r;
    r.Intersect(VisibleViewport(), mClipRect);
    // Before a clipping rectangle exists nothing is visible; the whole viewport stands in, so
    // the projection never divides by an empty height.
    if (r.IsEmpty()) r = v;
    if (v.IsEmpty()) return;
    float ratio = aspect != 0 ? 1 / aspect : float(r.Width()) / float(r.Height());
    float s = float(r.Height()) / float(v.Height());
    if (s != 1) fov = 2 * std::atan(s * std::tan(fov / 2));
    float vw = float(v.Width()), vh = float(v.Height());
    TVec2 offset((r.left - v.left) / vw + (r.right - v.right) / vw,
                 (r.top - v.top) / vh + (r.bottom - v.bottom) / vh);
    TMat4 m;
    m.OffsetPerspective(nearZ, farZ, fov, ratio, offset);
    SetProjectionMatrix(&m);
}

// ---- State brackets ----

bool TGLDisplayHandler::Begin2d() {
    FlushBatch();
    glDisable(GL_DEPTH_TEST);
    mDepthTest = false;
    glDepthMask(GL_FALSE);
    mDepthWrite = false;
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    mBlendMode = TRenderer::kBlendNormal;
    mFilter = 1;
    mWrapU = mWrapV = 0;
    m3dState = false;
    TMat4 identity;
    mWorld = identity;
    mView = identity;
    LoadModelView();
    mProjectionDirty = true;
    return true;
}

void TGLDisplayHandler::End2d() {
    FlushBatch();
    m3dState = false;
    TMat4 identity;
    mWorld = identity;
    mView = identity;
    LoadModelView();
}

bool TGLDisplayHandler::Begin3d() {
    FlushBatch();
    Bind3dSurface();
    m3dState = true;
    mBlendMode = TRenderer::kBlendNormal;
    mFilter = mWrapU = mWrapV = 1;
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_DEPTH_TEST);
    mDepthTest = true;
    glDepthMask(GL_TRUE);
    mDepthWrite = true;
    glEnable(GL_CULL_FACE);
    SetCullMode(TRenderer::kCullCW);
    TMat4 projection = mProjection;
    SetProjectionMatrix(&projection);
    return true;
}

void TGLDisplayHandler::End3d() {
    FlushBatch();
    glPopAttrib();
    Release3dSurface();
}

// ---- Blend, cull and texture state ----

bool TGLDisplayHandler::InAlphaTarget() const {
    return mRenderTarget && mRenderTargetMode == TRenderer::kTargetCoverage;
}

void TGLDisplayHandler::ApplyBlendMode() {
    FlushBatch();
    bool alphaTarget = InAlphaTarget();
    switch (mBlendMode) {
    case TRenderer::kBlendNormal:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, alphaTarget ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        break;
    case TRenderer::kBlendOpaque:
        glDisable(GL_BLEND);
        break;
    case TRenderer::kBlendAdditiveAlpha:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case TRenderer::kBlendSubtractive:
        glEnable(GL_BLEND);
        if (alphaTarget)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        break;
    case TRenderer::kBlendMultiplicative:
        glEnable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        break;
    default:
        break;
    }
}

void TGLDisplayHandler::SetCullMode(TRenderer::ECullMode mode) {
    FlushBatch();
    mCullMode = mode;
    switch (mode) {
    case TRenderer::kCullNone:
        glDisable(GL_CULL_FACE);
        break;
    case TRenderer::kCullCCW:
        glEnable(GL_CULL_FACE);
        glFrontFace(mRenderTarget ? GL_CW : GL_CCW);
        break;
    case TRenderer::kCullCW:
        glEnable(GL_CULL_FACE);
        glFrontFace(mRenderTarget ? GL_CCW : GL_CW);
        break;
    default:
        break;
    }
}

void TGLDisplayHandler::SetTexture(std::shared_ptr<TTexture> texture) {
    mCurrentTextureData =
        texture ? dynamic_cast<TGLTextureData*>(texture->GetTextureData()) : nullptr;
}

void TGLDisplayHandler::ApplyFilteringMode(bool linearMag, bool mipmapped) {
    FlushBatch();
    if (mFilter == 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else if (mFilter == 1) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
    }
}

void TGLDisplayHandler::ApplyTextureMapMode() {
    FlushBatch();
    static GLint const kWrapModes[3] = {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_MIRRORED_REPEAT};
    if (mWrapU >= 0 && mWrapU <= 2) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kWrapModes[mWrapU]);
    if (mWrapV >= 0 && mWrapV <= 2) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kWrapModes[mWrapV]);
}

// Untextured drawing runs through a white texel of the back end's own: in an alpha target the
// texture combiner needs a complete texture bound, and elsewhere modulating by white changes no
// colour while the draw keeps the vertex layout and fragment program of the textured ones. The
// software rasteriser compiles a program for each layout it meets (some milliseconds each, in
// the first frame that draws it). Its sampling is that of the glyph atlas, so the program is
// the atlas's too.
void TGLDisplayHandler::BindWhiteTexture() {
    if (!mWhiteTexture) {
        glGenTextures(1, &mWhiteTexture);
        glBindTexture(GL_TEXTURE_2D, mWhiteTexture);
        uint32_t white = 0xffffffffu;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    }
    glBindTexture(GL_TEXTURE_2D, mWhiteTexture);
}

// ---- Lighting and material ----

void TGLDisplayHandler::SetMaterial(TMaterial const* m) {
    FlushBatch();
    TColor black(0, 0, 0, 1);
    SetMaterialColor(GL_DIFFUSE, m ? m->diffuse : black);
    SetMaterialColor(GL_AMBIENT, m ? m->ambient : black);
    SetMaterialColor(GL_SPECULAR, m ? m->specular : black);
    SetMaterialColor(GL_EMISSION, m ? m->emissive : black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m ? m->power : 0.0f);
}

void TGLDisplayHandler::ApplyLighting() {
    FlushBatch();
    glEnable(GL_LIGHTING);
    for (int i = 0; i < 4; ++i) {
        if (mLights[i])
            glEnable(GL_LIGHT0 + i);
        else
            glDisable(GL_LIGHT0 + i);
    }
}

// ---- Drawing ----

void TGLDisplayHandler::DrawVertices(TRenderer::EDrawType type, TVertexSet const& set) {
    FlushBatch();
    DrawArrays(type, set, nullptr, 0);
}

void TGLDisplayHandler::DrawIndexedVertices(TRenderer::EDrawType type, TVertexSet const& set,
                                            uint16_t const* indices, int32_t count) {
    FlushBatch();
    DrawArrays(type, set, indices, count);
}

void TGLDisplayHandler::DrawPrimitives(unsigned primitive, unsigned vertexCount,
                                       uint16_t const* indices, int32_t count) {
    if (indices)
        glDrawElements(primitive, count, GL_UNSIGNED_SHORT, indices);
    else
        glDrawArrays(primitive, 0, GLsizei(vertexCount));
}

void TGLDisplayHandler::FlushPending() {
    if (mTheHandler) mTheHandler->FlushBatch();
}

// Fans and rectangles of transformed vertices in 2-D, textured or not, outside the alpha
// target's combiner set-up: the sprites, coloured quads and glyphs of a frame.
bool TGLDisplayHandler::IsBatchable(TRenderer::EDrawType type, TVertexSet const& set) const {
    bool const shape = (type == TRenderer::kDrawTriangleFan && set.GetCount() >= 3) ||
                       (type == TRenderer::kDrawRects && set.GetCount() >= 4 && set.GetCount() % 4 == 0);
    return shape && set.GetKind() == TVertexSet::kTransformed && !m3dState && !InAlphaTarget();
}

TGLDisplayHandler::TBatchKey TGLDisplayHandler::CurrentBatchKey() const {
    TBatchKey key;
    if (mCurrentTextureData) {
        key.texture = mCurrentTextureData->GetTextureName();
        key.mipmapped = mCurrentTextureData->HasFlag(TTextureData::kMipmap);
    }
    key.blend = mBlendMode;
    key.filter = mFilter;
    key.wrapU = mWrapU;
    key.wrapV = mWrapV;
    return key;
}

// Whether every pixel centre of the fan falls on a texel centre, one texel a pixel, mirrored or
// not: along each axis, u x surface width minus or plus x (and v x surface height minus or plus
// y) the same whole number at every vertex. There bilinear filtering weighs only that texel, so
// nearest sampling gives the same pixels for far less work in a software rasteriser.
bool TGLDisplayHandler::MapsTexelsOntoPixels(TVertexSet const& set) const {
    unsigned const sw = mCurrentTextureData->mSurfaceWidth, sh = mCurrentTextureData->mSurfaceHeight;
    float const w = float(sw), h = float(sh), slackU = TexelSlack(sw), slackV = TexelSlack(sh);
    auto const* verts = static_cast<TTransformedLitVert const*>(set.GetVerts());
    auto mapsAlong = [&](auto texel, auto place, float slack) {
        for (float const direction : {1.0f, -1.0f}) {
            float const offset = WholeTexel(texel(verts[0]) - direction * place(verts[0]), slack);
            if (std::isnan(offset)) continue;
            unsigned i = 1;
            while (i < set.GetCount() && WholeTexel(texel(verts[i]) - direction * place(verts[i]), slack) == offset)
                ++i;
            if (i == set.GetCount()) return true;
        }
        return false;
    };
    return mapsAlong([w](TTransformedLitVert const& v) { return v.uv.x * w; },
                     [](TTransformedLitVert const& v) { return v.pos.x; }, slackU) &&
           mapsAlong([h](TTransformedLitVert const& v) { return v.uv.y * h; },
                     [](TTransformedLitVert const& v) { return v.pos.y; }, slackV);
}

// Whether a fan that maps texels onto pixels shows only texels of the image that are opaque, in
// colours of alpha 255: blending then gives back the source pixels, and drawing without it gives
// the same pixels for less work. Texels beyond the image (the padding) are transparent.
bool TGLDisplayHandler::ShowsOnlyOpaqueTexels(TVertexSet const& set) const {
    if (!mCurrentTextureData->HasFlag(TTextureData::kOpaqueTexels)) return false;
    float const w = float(mCurrentTextureData->mSurfaceWidth), h = float(mCurrentTextureData->mSurfaceHeight);
    float const imageW = float(mCurrentTextureData->mWidth), imageH = float(mCurrentTextureData->mHeight);
    auto const* verts = static_cast<TTransformedLitVert const*>(set.GetVerts());
    float const slackU = TexelSlack(mCurrentTextureData->mSurfaceWidth);
    float const slackV = TexelSlack(mCurrentTextureData->mSurfaceHeight);
    for (unsigned i = 0; i < set.GetCount(); ++i) {
        float const u = verts[i].uv.x * w, v = verts[i].uv.y * h;
        if (verts[i].diffuse.Alpha() != 255 || u < -slackU || u > imageW + slackU || v < -slackV ||
            v > imageH + slackV)
            return false;
    }
    return true;
}

// Blending in which a texel of alpha 0 leaves the pixel under it as it was.
bool TGLDisplayHandler::LeavesPixelsUnderClearTexels(TRenderer::EBlendMode blend) {
    return blend == TRenderer::kBlendNormal || blend == TRenderer::kBlendAdditiveAlpha;
}

// Narrows an upright rectangle of four corners that maps texels onto pixels to the texels of it
// that are not wholly transparent, by whole texels, so that each pixel left shows the texel it
// showed; the pixels cut away would have stayed as they were. False when no texel of it shows.
// Other shapes stay as they are. The texture's alpha cover must be known.
bool TGLDisplayHandler::TrimToShownTexels(TTransformedLitVert* corners) const {
    TAlphaCover const& cover = *mCurrentTextureData->GetAlphaCover();
    float const w = float(mCurrentTextureData->mSurfaceWidth), h = float(mCurrentTextureData->mSurfaceHeight);
    float minX = corners[0].pos.x, maxX = minX, minY = corners[0].pos.y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].pos.x), maxX = std::max(maxX, corners[i].pos.x);
        minY = std::min(minY, corners[i].pos.y), maxY = std::max(maxY, corners[i].pos.y);
    }
    unsigned seen = 0;  // which corners are there: bit 1 the right, bit 2 the bottom
    for (int i = 0; i < 4; ++i) {
        TVec3 const& p = corners[i].pos;
        if ((p.x != minX && p.x != maxX) || (p.y != minY && p.y != maxY)) return true;
        seen |= 1u << ((p.x == maxX ? 1 : 0) | (p.y == maxY ? 2 : 0));
    }
    if (seen != 15 || minX == maxX || minY == maxY) return true;
    float minU = corners[0].uv.x * w, maxU = minU, minV = corners[0].uv.y * h, maxV = minV;
    float rightU = 0, bottomV = 0;  // at the right and bottom edges: which way the texels run
    for (int i = 0; i < 4; ++i) {
        float const u = corners[i].uv.x * w, v = corners[i].uv.y * h;
        minU = std::min(minU, u), maxU = std::max(maxU, u), minV = std::min(minV, v), maxV = std::max(maxV, v);
        if (corners[i].pos.x == maxX) rightU = u;
        if (corners[i].pos.y == maxY) bottomV = v;
    }
    TRect const texels(int32_t(std::floor(minU)), int32_t(std::floor(minV)), int32_t(std::ceil(maxU)),
                       int32_t(std::ceil(maxV)));
    TRect const shown = cover.Trim(texels);
    if (shown.IsEmpty()) return false;
    float const alongX = rightU == maxU ? 1.0f : -1.0f, alongY = bottomV == maxV ? 1.0f : -1.0f;
    for (int i = 0; i < 4; ++i) {
        float const u = corners[i].uv.x * w, v = corners[i].uv.y * h;
        float const shownU = std::clamp(u, float(shown.left), float(shown.right));
        float const shownV = std::clamp(v, float(shown.top), float(shown.bottom));
        if (shownU != u) corners[i].pos.x += (shownU - u) * alongX, corners[i].uv.x = shownU / w;
        if (shownV != v) corners[i].pos.y += (shownV - v) * alongY, corners[i].uv.y = shownV / h;
    }
    return true;
}

void TGLDisplayHandler::DrawVerticesBatched(TRenderer::EDrawType type, TVertexSet const& set) {
    if (!IsBatchable(type, set)) {
        DrawVertices(type, set);
        return;
    }
    TBatchKey key = CurrentBatchKey();
    key.rects = type == TRenderer::kDrawRects;
    key.texelForPixel = key.texture && !key.mipmapped && key.filter == 1 && MapsTexelsOntoPixels(set);
    if (key.texelForPixel && key.blend == TRenderer::kBlendNormal && ShowsOnlyOpaqueTexels(set))
        key.blend = TRenderer::kBlendOpaque;
    auto const* verts = static_cast<TTransformedLitVert const*>(set.GetVerts());
    TTransformedLitVert trimmed[4];
    if (key.texelForPixel && !key.rects && set.GetCount() == 4 && mCurrentTextureData->GetAlphaCover() &&
        LeavesPixelsUnderClearTexels(key.blend)) {
        std::copy_n(verts, 4, trimmed);
        if (!TrimToShownTexels(trimmed)) return;
        verts = trimmed;
    }
    if (!mBatch.empty() && !(key == mBatchKey)) FlushBatch();
    if (mBatch.empty()) mBatchWhite = true;
    mBatchKey = key;
    // The fan's triangles (0, i, i + 1), as the fan itself would give them.
    auto add = [&](TTransformedLitVert const& v) {
        mBatch.push_back({v.pos.x, v.pos.y, v.pos.z, v.uv.x, v.uv.y,
                          {v.diffuse.Red(), v.diffuse.Green(), v.diffuse.Blue(), v.diffuse.Alpha()}});
        mBatchWhite = mBatchWhite && uint32_t(v.diffuse) == 0xffffffffu;
    };
    if (key.rects) {
        // Four corners a rectangle, as GL_QUADS takes them: a third fewer vertices than its two
        // triangles, and the software rasteriser's cheaper path.
        size_t const start = mBatch.size();
        mBatch.resize(start + set.GetCount());
        TBatchVert* out = mBatch.data() + start;
        uint32_t allWhite = 0xffffffffu;
        for (unsigned i = 0; i < set.GetCount(); ++i) {
            TTransformedLitVert const& v = verts[i];
            TColor32 const c = v.diffuse;
            out[i] = {v.pos.x, v.pos.y, v.pos.z, v.uv.x, v.uv.y, {c.Red(), c.Green(), c.Blue(), c.Alpha()}};
            allWhite &= uint32_t(c);
        }
        mBatchWhite = mBatchWhite && allWhite == 0xffffffffu;
        return;
    }
    for (unsigned i = 1; i + 1 < set.GetCount(); ++i) {
        add(verts[0]);
        add(verts[i]);
        add(verts[i + 1]);
    }
}

void TGLDisplayHandler::FlushBatch() {
    if (mBatch.empty()) return;
    // Taken out first: the state calls below flush too, and must find nothing pending.
    mDrawing.swap(mBatch);
    DrawBatch(mBatchKey, mDrawing, mBatchWhite);
    mDrawing.clear();
}

// The same calls as a transformed fan drawn on its own, with the run's state in place. A
// textured run in opaque white takes the texels as they are: modulating by white changes no
// pixel, but costs the software rasteriser a multiply per pixel and keeps it off its fast path.
void TGLDisplayHandler::DrawBatch(TBatchKey const& key, std::vector<TBatchVert> const& verts, bool white) {
    TRenderer::EBlendMode blend = mBlendMode;
    int32_t filter = mFilter, wrapU = mWrapU, wrapV = mWrapV;
    mBlendMode = key.blend;
    mFilter = key.filter;
    mWrapU = key.wrapU;
    mWrapV = key.wrapV;
    ApplyBlendMode();
    if (key.texture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, key.texture);
        if (key.texelForPixel) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        } else {
            ApplyFilteringMode(true, key.mipmapped);
        }
        ApplyTextureMapMode();
    } else {
        BindWhiteTexture();
        glEnable(GL_TEXTURE_2D);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (mProjectionDirty && TRenderer::GetInstance()->In2d()) ApplyOrthogonalProjection();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    LoadOrtho(VisibleViewport());
    glDisable(GL_LIGHTING);
    bool const texelsAsTheyAre = white && key.texture;
    GLsizei stride = sizeof(TBatchVert);
    if (texelsAsTheyAre) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glColor4ub(255, 255, 255, 255);
    } else {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, verts[0].rgba);
    }
    glVertexPointer(3, GL_FLOAT, stride, &verts[0].x);
    glTexCoordPointer(2, GL_FLOAT, stride, &verts[0].u);
    DrawRun(verts.size(), key.rects);
    if (texelsAsTheyAre)
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    else
        glDisableClientState(GL_COLOR_ARRAY);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    mBlendMode = blend;
    mFilter = filter;
    mWrapU = wrapU;
    mWrapV = wrapV;
}

// A run of rectangles goes as GL_QUADS, one of triangles in pieces of kBatchPieceVertices. The
// frame goes to the rasteriser's threads only at its end, in one hand-over: Mesa's software
// rasteriser wakes every one of its threads for each hand-over and lets none of them start
// before all are awake, so a flush in the middle of the frame (to have the threads fill the
// background or the first half of a long run while this thread sets up the rest) costs a second
// waking of them all, which on a machine whose every core has a rasteriser thread outweighs the
// overlap it buys.
void TGLDisplayHandler::DrawRun(size_t vertices, bool rects) {
    if (rects) {
        glDrawArrays(GL_QUADS, 0, GLsizei(vertices));
        return;
    }
    for (size_t first = 0; first < vertices; first += kBatchPieceVertices)
        glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(std::min(kBatchPieceVertices, vertices - first)));
}

// With indices the primitives come from glDrawElements, otherwise from the array in order.
void TGLDisplayHandler::DrawArrays(TRenderer::EDrawType type, TVertexSet const& set,
                                   uint16_t const* indices, int32_t count) {
    GLenum primitive = PrimitiveFor(type);
    ApplyBlendMode();
    bool untexturedCoverage = false;
    bool textured = type != TRenderer::kDrawPoints && type != TRenderer::kDrawLines &&
                    type != TRenderer::kDrawLineStrip && mCurrentTextureData;
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, mCurrentTextureData->GetTextureName());
        ApplyFilteringMode(true, mCurrentTextureData->HasFlag(TTextureData::kMipmap));
        ApplyTextureMapMode();
    } else if (InAlphaTarget()) {
        BindWhiteTexture();
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        glEnable(GL_TEXTURE_2D);
        untexturedCoverage = true;
    } else {
        BindWhiteTexture();
        glEnable(GL_TEXTURE_2D);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (mProjectionDirty && set.GetKind() != TVertexSet::kPreScaled && TRenderer::GetInstance()->In2d())
        ApplyOrthogonalProjection();

    auto const* bytes = static_cast<uint8_t const*>(set.GetVerts());
    switch (set.GetKind()) {
    case TVertexSet::kLit:
        ApplyLighting();
        if (indices) glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 32, bytes);
        glTexCoordPointer(2, GL_FLOAT, 32, bytes + 24);
        glNormalPointer(GL_FLOAT, 32, bytes + 12);
        DrawPrimitives(primitive, set.GetCount(), indices, count);
        glDisableClientState(GL_NORMAL_ARRAY);
        break;
    case TVertexSet::kColored:
        DrawColoredVerts(set, primitive, indices, count);
        break;
    case TVertexSet::kTransformed:
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        LoadOrtho(VisibleViewport());
        DrawColoredVerts(set, primitive, indices, count);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        break;
    case TVertexSet::kPreScaled:
        DrawPreScaled(set, primitive, indices, count);
        break;
    default:
        break;
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (untexturedCoverage) glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
}

// Positions, texture coordinates and diffuse colours of the 32-byte coloured layout, unlit.
void TGLDisplayHandler::DrawColoredVerts(TVertexSet const& set, unsigned primitive,
                                         uint16_t const* indices, int32_t count) {
    auto const* bytes = static_cast<uint8_t const*>(set.GetVerts());
    std::vector<uint8_t> colours = MakeColorArray(bytes + 16, 32, set.GetCount());
    glDisable(GL_LIGHTING);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 32, bytes);
    glTexCoordPointer(2, GL_FLOAT, 32, bytes + 24);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
    DrawPrimitives(primitive, set.GetCount(), indices, count);
    glDisableClientState(GL_COLOR_ARRAY);
}

// Pixels of the whole target, cut to the viewport and the clipping rectangle by the scissor.
void TGLDisplayHandler::DrawPreScaled(TVertexSet const& set, unsigned primitive,
                                      uint16_t const* indices, int32_t count) {
    TRect s;
    s.Intersect(ViewportRect(), mClipRect);
    SetScissorBox(s);
    int32_t w = mRenderTarget ? int32_t(mRenderTarget->GetWidth()) : mDisplay.width;
    int32_t h = mRenderTarget ? int32_t(mRenderTarget->GetHeight()) : mDisplay.height;
    PushViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    if (mRenderTarget)
        glOrtho(0, w, 0, h, mOrthoNear, mOrthoFar);
    else
        glOrtho(0, w, h, 0, mOrthoNear, mOrthoFar);
    glMatrixMode(GL_MODELVIEW);
    DrawColoredVerts(set, primitive, indices, count);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    PopViewport();
    SetClipRectangle(mClipRect);
}

void TGLDisplayHandler::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 TColor const& colour, std::shared_ptr<TTexture> target) {
    FlushBatch();
    if (target) {
        if (auto* surface = dynamic_cast<TGLTextureData*>(target->GetTextureData()))
            surface->FillRect(left, top, right, bottom, colour, mAvoidFillRect16);
        return;
    }
    if (!mRenderTarget && !m3dState) {
        ClearScreenRect(TRect(left, top, right, bottom), colour);
        return;
    }
    bool alphaTarget = InAlphaTarget();
    TRenderer::EBlendMode before = mBlendMode;
    if (alphaTarget) {
        BindWhiteTexture();
        glEnable(GL_TEXTURE_2D);
        mBlendMode = TRenderer::kBlendNormal;
        ApplyBlendMode();
    } else {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    if (mRenderTarget) {
        int32_t w = int32_t(mRenderTarget->GetWidth()), h = int32_t(mRenderTarget->GetHeight());
        glOrtho(mDisplay.x, mDisplay.x + w, mDisplay.y + h, mDisplay.y, mOrthoNear, mOrthoFar);
        PushViewport(0, 0, w, h);
        if (alphaTarget) glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        glColor4f(colour.r, colour.g, colour.b, colour.a);
        glRecti(left, h - bottom, right, h - top);
        PopViewport();
    } else {
        int32_t h = mDisplay.height;
        glOrtho(mDisplay.x, mDisplay.x + mDisplay.width, mDisplay.y, mDisplay.y + h, mOrthoNear,
                mOrthoFar);
        PushViewport(0, 0, mDisplay.width, h);
        glColor4f(colour.r, colour.g, colour.b, colour.a);
        glRecti(left, h - top, right, h - bottom);
        PopViewport();
    }
    if (alphaTarget) {
        mBlendMode = before;
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// A fill of the screen in 2-D overwrites the rectangle cut to the clipping rectangle, blending
// nothing: a clear of that box gives the same pixels, far faster in a software rasteriser. An
// empty box changes no pixel and is not cleared: Mesa clears through an empty scissor box by
// drawing, with shaders it compiles for that first (some 10 ms in the display's first frame,
// before any clipping rectangle is set).
void TGLDisplayHandler::ClearScreenRect(TRect const& rect, TColor const& colour) {
    TRect box;
    box.Intersect(rect, TRect(mClipRect));
    if (box.IsEmpty()) return;
    SetScissorBox(box);
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    glClear(GL_COLOR_BUFFER_BIT);
    SetScissorBox(mClipRect);
}

TTextureData* TGLDisplayHandler::NewTextureData() { return new TGLTextureData(); }

// ---- Options ----

void TGLDisplayHandler::SetOption(str const& key, str const& value) {
    if (key == "texture_rectangle")
        mSquareOnly = value.to_int() == 0;
    else if (key == "avoid_fillrect_if_16bit")
        mAvoidFillRect16 = value == "true";
    else if (key == "mac_use_hw_cursors")
        mHardwareCursors = value == "1";
}

str TGLDisplayHandler::GetOption(str const& key) const {
    if (key == "texture_rectangle") return mSquareOnly ? "0" : "1";
    if (key == "avoid_fillrect_if_16bit") return mAvoidFillRect16 ? "true" : "false";
    if (key == "mac_use_hw_cursors") return mHardwareCursors ? "1" : "0";
    return str();
}

// ---- Scratch surface and read-back ----

void TGLDisplayHandler::BindScratchSurface(unsigned width, unsigned height) {
    FlushBatch();
    if (!mScratchFramebuffer) {
        glGenFramebuffers(1, &mScratchFramebuffer);
        glGenRenderbuffers(1, &mScratchRenderbuffer);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mScratchFramebuffer);
    if (width > mScratchWidth || height > mScratchHeight) {
        mScratchWidth = std::max(width, mScratchWidth);
        mScratchHeight = std::max(height, mScratchHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, mScratchRenderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(mScratchWidth), GLsizei(mScratchHeight));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  mScratchRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    glViewport(0, 0, GLsizei(width), GLsizei(height));
}

void TGLDisplayHandler::ReleaseScratchSurface() {
    FlushBatch();
    glBindFramebuffer(GL_FRAMEBUFFER, DrawingFramebuffer());
    ApplyViewportRect(mViewport);
}

bool TGLDisplayHandler::ClearsTexturesItself() {
    if (mClearsTextures < 0) {
        auto const* version = reinterpret_cast<char const*>(glGetString(GL_VERSION));
        if (!version) return false;  // no current context: asked again later
        int major = 0, minor = 0;
        std::sscanf(version, "%d.%d", &major, &minor);
        auto const* extensions = reinterpret_cast<char const*>(glGetString(GL_EXTENSIONS));
        bool const extension = extensions && std::strstr(extensions, "GL_ARB_clear_texture");
        mClearsTextures = major > 4 || (major == 4 && minor >= 4) || extension ? 1 : 0;
    }
    return mClearsTextures == 1;
}

void TGLDisplayHandler::ReadPixels(TRect const& rect, std::vector<TColor32>* pixels) const {
    const_cast<TGLDisplayHandler*>(this)->FlushBatch();
    int32_t w = std::max(rect.Width(), 0), h = std::max(rect.Height(), 0);
    std::vector<TColor32> bottomUp(size_t(w) * h);
    pixels->assign(size_t(w) * h, TColor32());
    if (w == 0 || h == 0) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(rect.left, mDisplay.height - rect.bottom, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 bottomUp.data());
    for (int32_t row = 0; row < h; ++row)
        std::copy_n(bottomUp.begin() + size_t(h - 1 - row) * w, w, pixels->begin() + size_t(row) * w);
}
