// OpenGL texture surfaces: making, filling, locking, updating rectangles, clearing, filling
// rectangles, colour keying and copying.
#define GL_GLEXT_PROTOTYPES
#include "gl/gltexturedata.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/debug.h"
#include "gl/gldisplayhandler.h"
#include "gl/glumipmaps.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/vertexset.h"

namespace {

unsigned NextPowerOfTwo(unsigned v) {
    unsigned p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

bool IsPowerOfTwo(unsigned v) { return v != 0 && (v & (v - 1)) == 0; }

TGLDisplayHandler* Handler() { return TGLDisplayHandler::GetInstance(); }

}  // namespace

TGLTextureData::~TGLTextureData() {
    // A pending run may still draw from this texture.
    TGLDisplayHandler::FlushPending();
    if (mSoftwarePixels)
        delete[] mSoftwarePixels;
    else if (mTextureName != kNoTexture)
        glDeleteTextures(1, &mTextureName);
    delete[] mLockBuffer;
}

// Whatever changes the texels forgets that they were all opaque; a load that knows says so again.
bool TGLTextureData::CreateSurface(unsigned width, unsigned height, bool clear) {
    TGLDisplayHandler::FlushPending();
    SetFlag(kOpaqueTexels, false);
    unsigned displayWidth = 0;
    Handler()->GetDisplay(&displayWidth, nullptr, nullptr);
    if (displayWidth < width && HasFlag(kSimple)) SetFlag(kSoftware, true);
    mWidth = width;
    mHeight = height;
    if (HasFlag(kSoftware)) {
        mSurfaceWidth = width;
        mSurfaceHeight = height;
        mOffsetX = mOffsetY = 0;
        delete[] mSoftwarePixels;
        mSoftwarePixels = new TColor32[size_t(width) * height];
        if (clear) Clear();
        return true;
    }
    if (Handler()->IsSquareOnly()) {
        unsigned side = (width == height && IsPowerOfTwo(width))
                            ? width
                            : std::max(NextPowerOfTwo(width), NextPowerOfTwo(height));
        mSurfaceWidth = mSurfaceHeight = side;
    } else {
        mSurfaceWidth = NextPowerOfTwo(width);
        mSurfaceHeight = NextPowerOfTwo(height);
    }
    mOffsetX = int32_t((mSurfaceWidth - width) / 2);
    mOffsetY = int32_t((mSurfaceHeight - height) / 2);
    if (mTextureName == kNoTexture) glGenTextures(1, &mTextureName);
    glBindTexture(GL_TEXTURE_2D, mTextureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, HasFlag(kAlpha) ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(mSurfaceWidth), GLsizei(mSurfaceHeight), 0,
                 GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    if (glGetError() != GL_NO_ERROR) return false;
    if (clear) Clear();
    glBindTexture(GL_TEXTURE_2D, mTextureName);
    return true;
}

bool TGLTextureData::FillSurface(unsigned width, unsigned height, TColor32* pixels) {
    TGLDisplayHandler::FlushPending();
    SetFlag(kOpaqueTexels, false);
    if (mSoftwarePixels) {
        unsigned rows = std::min(height, mSurfaceHeight), cols = std::min(width, mSurfaceWidth);
        for (unsigned y = 0; y < rows; ++y)
            std::copy_n(pixels + size_t(y) * width, cols, mSoftwarePixels + size_t(y) * mSurfaceWidth);
        return true;
    }
    if (HasFlag(kMipmap)) {
        if (mTextureName != kNoTexture) glDeleteTextures(1, &mTextureName);
        glGenTextures(1, &mTextureName);
        glBindTexture(GL_TEXTURE_2D, mTextureName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (!BuildMipmapsWithGlu(int(width), int(height), pixels)) {
            // Without GLU the picture is still shown, at its own size only.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        return true;
    }
    // The surface takes the top-left of the rows, which may be longer and more than it holds.
    glBindTexture(GL_TEXTURE_2D, mTextureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(width));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(std::min(width, mSurfaceWidth)),
                    GLsizei(std::min(height, mSurfaceHeight)), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

bool TGLTextureData::Lock(TColor32** pixels, unsigned* pitch) {
    TGLDisplayHandler::FlushPending();
    if (!pixels || !pitch) return false;
    SetFlag(kOpaqueTexels, false);
    if (mSoftwarePixels) {
        *pitch = mSurfaceWidth;
        *pixels = mSoftwarePixels;
        return true;
    }
    if (mTextureName == kNoTexture) return false;
    if (!mLockBuffer) mLockBuffer = new TColor32[size_t(mSurfaceWidth) * mSurfaceHeight];
    // The read-back waits for the draws before it by itself.
    glBindTexture(GL_TEXTURE_2D, mTextureName);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mLockBuffer);
    *pitch = mSurfaceWidth;
    *pixels = mLockBuffer;
    return true;
}

void TGLTextureData::Unlock() {
    TGLDisplayHandler::FlushPending();
    TColor32* pixels = mSoftwarePixels ? mSoftwarePixels : mLockBuffer;
    if (!HasFlag(kAlpha) && pixels) {
        for (unsigned y = 0; y < mHeight; ++y)
            for (unsigned x = 0; x < mWidth; ++x) pixels[size_t(y) * mSurfaceWidth + x].SetAlpha(255);
    }
    // GL keeps the upload after the draws that read the old texels, without a wait. The lock
    // buffer stays for the surface's life, so that repeated locks allocate once.
    if (!mSoftwarePixels && mLockBuffer) {
        glBindTexture(GL_TEXTURE_2D, mTextureName);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(mSurfaceWidth), GLsizei(mSurfaceHeight), 0,
                     GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mLockBuffer);
    }
}

// Only the rectangle goes to the texture, with nothing read back. Surfaces without alpha and
// software surfaces take the general way, which makes their alpha opaque.
bool TGLTextureData::UpdateRect(TRect const& rect, TColor32 const* pixels, unsigned pitch) {
    if (mSoftwarePixels || !HasFlag(kAlpha)) return TTextureData::UpdateRect(rect, pixels, pitch);
    TGLDisplayHandler::FlushPending();
    if (mTextureName == kNoTexture || !pixels) return false;
    SetFlag(kOpaqueTexels, false);
    TRect inside;
    inside.Intersect(rect, TRect(0, 0, int32_t(mSurfaceWidth), int32_t(mSurfaceHeight)));
    if (inside.IsEmpty()) return true;
    TColor32 const* from = pixels + size_t(inside.top - rect.top) * pitch + size_t(inside.left - rect.left);
    glBindTexture(GL_TEXTURE_2D, mTextureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch));
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, inside.left, inside.top, inside.Width(), inside.Height(), GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV, from);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

// The GL clears the texels itself where it can. Otherwise a scratch surface is cleared, without
// the scissor, which would leave part of it as it was, and copied into the texture. The texture
// is never made a framebuffer's colour buffer to clear it: Mesa's software rasteriser then hands
// its work to its threads in one more batch at that texture's first draw in every later frame.
void TGLTextureData::Clear() {
    TGLDisplayHandler::FlushPending();
    SetFlag(kOpaqueTexels, false);
    if (mSoftwarePixels) {
        std::memset(static_cast<void*>(mSoftwarePixels), 0,
                    size_t(mSurfaceWidth) * mSurfaceHeight * sizeof(TColor32));
        return;
    }
    if (mTextureName == kNoTexture) return;
    if (Handler()->ClearsTexturesItself()) {
        uint32_t const transparent = 0;
        glClearTexImage(mTextureName, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &transparent);
        glBindTexture(GL_TEXTURE_2D, mTextureName);
        return;
    }
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    Handler()->BindScratchSurface(mSurfaceWidth, mSurfaceHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, mTextureName);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 0, 0, GLsizei(mSurfaceWidth), GLsizei(mSurfaceHeight), 0);
    Handler()->ReleaseScratchSurface();
    glBindTexture(GL_TEXTURE_2D, mTextureName);
    glEnable(GL_SCISSOR_TEST);
}

void TGLTextureData::FillRect(int x1, int y1, int x2, int y2, TColor const& colour, bool) {
    TGLDisplayHandler::FlushPending();
    SetFlag(kOpaqueTexels, false);
    TColor c = colour;
    if (!HasFlag(kAlpha)) c.a = 1;
    if (mSoftwarePixels) {
        // Kept inside the pixel block: a rectangle reaching past it would write beyond it.
        x1 = std::max(x1, 0), y1 = std::max(y1, 0);
        x2 = std::min(x2, int(mSurfaceWidth)), y2 = std::min(y2, int(mSurfaceHeight));
        TColor32 fill(c);
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) mSoftwarePixels[size_t(y) * mSurfaceWidth + size_t(x)] = fill;
        return;
    }
    if (mTextureName == kNoTexture || x2 <= x1 || y2 <= y1) return;
    unsigned displayWidth = 0, displayHeight = 0;
    Handler()->GetDisplay(&displayWidth, &displayHeight, nullptr);
    unsigned w = std::max(displayWidth, mSurfaceWidth), h = std::max(displayHeight, mSurfaceHeight);
    glDisable(GL_SCISSOR_TEST);
    Handler()->BindScratchSurface(w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor4f(c.r, c.g, c.b, c.a);
    glRecti(x1, y1, x2, y2);
    glBindTexture(GL_TEXTURE_2D, mTextureName);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x1, y1, x1, y1, x2 - x1, y2 - y1);
    Handler()->ReleaseScratchSurface();
    glEnable(GL_SCISSOR_TEST);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void TGLTextureData::ProcessColor() {
    TGLDisplayHandler::FlushPending();
    if (mColorProcessed) return;
    SetFlag(kOpaqueTexels, false);
    SetFlag(kAlpha, true);
    mColorProcessed = true;
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    if (!Lock(&pixels, &pitch)) return;
    size_t count = size_t(mSurfaceWidth) * mSurfaceHeight;
    for (size_t i = 0; i < count; ++i) {
        TColor32& p = pixels[i];
        if (p.Blue() == 255 && p.Green() == 0 && p.Red() == 255)
            p = TColor32(0u);
        else
            p.SetAlpha(255);
    }
    Unlock();
}

// A straight copy without blending. Copies into a software surface are not made.
void TGLTextureData::CopyPixels(int x, int y, TRect const* source, std::shared_ptr<TTexture> destination) {
    TGLDisplayHandler::FlushPending();
    TRect rect = source ? *source : TRect(0, 0, int32_t(mWidth), int32_t(mHeight));
    TGLTextureData* target = destination ? dynamic_cast<TGLTextureData*>(destination->GetTextureData()) : nullptr;
    if (destination && (!target || target->IsSoftware())) return;
    if (destination)
        glDisable(GL_SCISSOR_TEST);
    else
        glEnable(GL_SCISSOR_TEST);
    TGLDisplayHandler* handler = Handler();
    TRenderer::EBlendMode before = handler->GetBlendMode();
    handler->SetBlendMode(TRenderer::kBlendOpaque);
    glDisable(GL_BLEND);
    if (mSoftwarePixels && destination)
        DrawSV(x, y, rect, destination);
    else if (mSoftwarePixels)
        DrawSFB(x, y, rect);
    else if (destination)
        DrawVV(x, y, rect, destination);
    else
        Draw(x, y, &rect, true);
    handler->SetBlendMode(before);
    glEnable(GL_SCISSOR_TEST);
}

// A rectangle that reaches outside the software pixels would read beyond them.
TRect TGLTextureData::WithinPixelBlock(TRect const& source) const {
    TRect inside;
    inside.Intersect(source, TRect(0, 0, int32_t(mSurfaceWidth), int32_t(mSurfaceHeight)));
    return inside;
}

// The software pixels of the source go to (x, y) of the current drawing target, cut to the
// viewport and the scissor box. The rows run down the engine's y axis, which is upwards in a
// render target and downwards on the screen.
void TGLTextureData::DrawSFB(int x, int y, TRect const& source) {
    TGLDisplayHandler::FlushPending();
    TRect src = WithinPixelBlock(source);
    TGLDisplayHandler* handler = Handler();
    int32_t vl, vt, vr, vb;
    handler->GetViewport(&vl, &vt, &vr, &vb);
    TRect placed(x, y, x + src.Width(), y + src.Height()), shown;
    shown.Intersect(placed, TRect(0, 0, vr - vl, vb - vt));
    if (shown.right <= shown.left || shown.bottom <= shown.top) return;
    unsigned displayWidth = 0, displayHeight = 0;
    handler->GetDisplay(&displayWidth, &displayHeight, nullptr);
    std::shared_ptr<TTexture> const& renderTarget = handler->GetRenderTarget();
    int32_t windowX = vl + shown.left, windowY;
    if (renderTarget)
        windowY = int32_t(displayHeight) - int32_t(renderTarget->GetHeight()) + vt + shown.top;
    else
        windowY = int32_t(displayHeight) - (vt + shown.top);
    glPushAttrib(GL_ENABLE_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(mSurfaceWidth));
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, src.left + shown.left - x);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, src.top + shown.top - y);
    glWindowPos2i(windowX, windowY);
    glPixelZoom(1.0f, renderTarget ? 1.0f : -1.0f);
    glDrawPixels(shown.Width(), shown.Height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, mSoftwarePixels);
    glPopClientAttrib();
    glPopAttrib();
}

// The software pixels of the source replace texels of the destination from (x, y), as far as
// the destination's image reaches.
void TGLTextureData::DrawSV(int x, int y, TRect const& source, std::shared_ptr<TTexture> destination) {
    TGLDisplayHandler::FlushPending();
    auto* target = static_cast<TGLTextureData*>(destination->GetTextureData());
    TRect src = WithinPixelBlock(source), placed(x, y, x + src.Width(), y + src.Height()), covered;
    covered.Intersect(placed, TRect(0, 0, int32_t(target->mWidth), int32_t(target->mHeight)));
    if (covered.right <= covered.left || covered.bottom <= covered.top) return;
    // A copy of opaque pixels over the whole of the destination's image leaves it opaque.
    target->SetFlag(kOpaqueTexels, HasFlag(kOpaqueTexels) && covered.left == 0 && covered.top == 0 &&
                                       covered.Width() == int32_t(target->mWidth) &&
                                       covered.Height() == int32_t(target->mHeight));
    glBindTexture(GL_TEXTURE_2D, target->GetTextureName());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(mSurfaceWidth));
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, covered.left - x + src.left);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, covered.top - y + src.top);
    glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, covered.left, covered.top, covered.Width(), covered.Height(), GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV, mSoftwarePixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}

void TGLTextureData::DrawVV(int x, int y, TRect const& source, std::shared_ptr<TTexture> destination) {
    TGLDisplayHandler::FlushPending();
    auto* target = static_cast<TGLTextureData*>(destination->GetTextureData());
    target->SetFlag(kOpaqueTexels, false);
    unsigned displayWidth = 0, displayHeight = 0;
    Handler()->GetDisplay(&displayWidth, &displayHeight, nullptr);
    Handler()->BindScratchSurface(displayWidth, displayHeight);
    Draw(0, 0, &source, false);
    glFinish();
    glBindTexture(GL_TEXTURE_2D, target->GetTextureName());
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, 0, 0, source.Width(), source.Height());
    Handler()->ReleaseScratchSurface();
}

// Drawn in the back end's own 2-D state; the copy's opaque blend mode survives that state's
// reset of the blend mode, so the copy never blends. The source lands at (x, y) the right way
// up: in the y-down space of the screen and of render targets alike, and flipped into the
// bottom rows of the scratch surface, whose rows a texture copy reads upwards.
void TGLTextureData::Draw(int x, int y, TRect const* source, bool toScreen) {
    TGLDisplayHandler::FlushPending();
    TGLDisplayHandler* handler = Handler();
    TRenderer* renderer = TRenderer::GetInstance();
    bool was2d = renderer->In2d(), was3d = renderer->In3d();
    TRenderer::EBlendMode blend = handler->GetBlendMode();
    if (was3d) handler->End3d();
    if (!was2d) handler->Begin2d();
    handler->SetBlendMode(blend);
    handler->ApplyBlendMode();
    unsigned displayWidth = 0, displayHeight = 0;
    handler->GetDisplay(&displayWidth, &displayHeight, nullptr);
    float H = float(displayHeight);
    float w = float(source->Width()), h = float(source->Height());
    TVec2 corners[4];
    if (toScreen) {
        corners[0] = TVec2(0, 0), corners[1] = TVec2(w, 0), corners[2] = TVec2(w, h), corners[3] = TVec2(0, h);
    } else {
        corners[0] = TVec2(0, H), corners[1] = TVec2(w, H);
        corners[2] = TVec2(w, H - h), corners[3] = TVec2(0, H - h);
    }
    float sw = float(mSurfaceWidth), sh = float(mSurfaceHeight);
    TVec2 uv[2] = {TVec2(source->left / sw, source->top / sh), TVec2(source->right / sw, source->bottom / sh)};
    TTransformedLitVert verts[4];
    CreateVertsFromRect(TVec2(float(x), float(y)), verts, corners, uv, TMat3(), 1.0f, TColor(1, 1, 1, 1));
    handler->PushViewport(0, 0, int32_t(displayWidth), int32_t(displayHeight));
    TURect clip(0, 0, int32_t(displayWidth), int32_t(displayHeight));
    clip.Check();
    renderer->PushClippingRectangle(clip);
    TGLTextureData* previous = handler->GetCurrentTextureData();
    handler->SetCurrentTextureData(this);
    handler->DrawVertices(TRenderer::kDrawTriangleFan, TVertexSet(verts, 4));
    handler->SetCurrentTextureData(previous);
    renderer->PopClippingRectangle();
    if (!was2d) handler->End2d();
    if (was3d) handler->Begin3d();
    handler->PopViewport();
}
