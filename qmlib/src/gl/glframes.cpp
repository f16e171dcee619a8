// The OpenGL back end's frames: beginning, ending and presenting a frame with the optional frame
// capture, render targets drawn in the top-left of the back buffer and copied into their texture,
// and the drawn cursor.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/debug.h"
#include "graphics/displayhost.h"
#include "graphics/letterbox.h"
#include "gl/gldisplayhandler.h"
#include "gl/gltexturedata.h"
#include "engine/platform.h"
#include "graphics/texture.h"
#include "graphics/vertexset.h"

namespace {

TGLTextureData* SurfaceOf(TTexture const& texture) {
    return dynamic_cast<TGLTextureData*>(texture.GetTextureData());
}

// Turns a texture's rows upside down in place; false when it cannot be locked.
bool FlipRows(TTexture& texture) {
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    if (!texture.Lock(&pixels, &pitch)) return false;
    unsigned w = texture.GetWidth(), h = texture.GetHeight();
    for (unsigned y = 0; y < h / 2; ++y)
        std::swap_ranges(pixels + size_t(y) * pitch, pixels + size_t(y) * pitch + w,
                         pixels + size_t(h - 1 - y) * pitch);
    texture.Unlock();
    return true;
}

}  // namespace

// The depth buffer is the 3-D surface's: cleared now while 3-D drawing goes on, else when it
// next begins.
void TGLDisplayHandler::ClearDepth() {
    FlushBatch();
    m3dDepthStale = true;
    if (m3dSurfaceBound) ClearBoundDepth();
}

void TGLDisplayHandler::ClearBoundDepth() {
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(mDepthWrite ? GL_TRUE : GL_FALSE);
    m3dDepthStale = false;
}

// Gives a renderbuffer storage of w x h in the format and attaches it to the bound framebuffer.
static void AttachRenderbuffer(GLuint renderbuffer, GLenum format, GLenum attachment, unsigned w, unsigned h) {
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, format, GLsizei(w), GLsizei(h));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
}

void TGLDisplayHandler::Bind3dSurface() {
    if (m3dSurfaceBound) return;
    unsigned const w = unsigned(mDisplay.width), h = unsigned(mDisplay.height);
    if (!m3dFramebuffer) {
        glGenFramebuffers(1, &m3dFramebuffer);
        glGenRenderbuffers(1, &m3dColour);
        glGenRenderbuffers(1, &m3dDepth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m3dFramebuffer);
    if (w != m3dWidth || h != m3dHeight) {
        m3dWidth = w;
        m3dHeight = h;
        AttachRenderbuffer(m3dColour, GL_RGBA8, GL_COLOR_ATTACHMENT0, w, h);
        AttachRenderbuffer(m3dDepth, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT, w, h);
        m3dDepthStale = true;
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        WriteDbg("Begin3d: no depth-buffered surface; 3-D drawing goes on without depth");
        glBindFramebuffer(GL_FRAMEBUFFER, FrameFramebuffer());
        return;
    }
    CopyDisplayArea(FrameFramebuffer(), m3dFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m3dFramebuffer);
    m3dSurfaceBound = true;
    if (m3dDepthStale) ClearBoundDepth();
}

void TGLDisplayHandler::Release3dSurface() {
    if (!m3dSurfaceBound) return;
    m3dSurfaceBound = false;
    CopyDisplayArea(m3dFramebuffer, FrameFramebuffer());
    glBindFramebuffer(GL_FRAMEBUFFER, FrameFramebuffer());
}

// Copies the display's pixels between framebuffers as they are, the scissor aside.
void TGLDisplayHandler::CopyDisplayArea(unsigned from, unsigned to) {
    GLboolean const scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, mDisplay.width, mDisplay.height, 0, 0, mDisplay.width, mDisplay.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

// After a buffer swap the back buffer holds nothing defined (the window system may hand back any
// earlier frame, or garbage): a frame that does not bring back the shown picture starts from
// transparent black, as the first frame and a new context do, so that what is shown is only what
// this frame draws.
void TGLDisplayHandler::ClearFrame() {
    FlushBatch();
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPopAttrib();
    m3dDepthStale = true;  // and the 3-D surface's depth when 3-D drawing next begins
}

void TGLDisplayHandler::ChooseFrameSurface() {
    int32_t outW = 0, outH = 0;
    TDisplayHost::Get()->GetOutputSize(&outW, &outH);
    bool const fits = outW <= 0 || outH <= 0 || (outW >= mDisplay.width && outH >= mDisplay.height);
    mFrameSurfaceOn = !fits && BindFrameSurface();
    if (!mFrameSurfaceOn) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool TGLDisplayHandler::BindFrameSurface() {
    unsigned const w = unsigned(mDisplay.width), h = unsigned(mDisplay.height);
    if (!mFrameFramebuffer) {
        glGenFramebuffers(1, &mFrameFramebuffer);
        glGenRenderbuffers(1, &mFrameColour);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mFrameFramebuffer);
    if (w != mFrameWidth || h != mFrameHeight) {
        mFrameWidth = w;
        mFrameHeight = h;
        AttachRenderbuffer(mFrameColour, GL_RGBA8, GL_COLOR_ATTACHMENT0, w, h);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    WriteDbg("No frame surface of %ux%u: the part of the frame beyond the window is lost", w, h);
    mFrameWidth = mFrameHeight = 0;
    return false;
}

bool TGLDisplayHandler::BeginDraw(bool copyFront) {
    FlushBatch();
    bool const wasOn = mFrameSurfaceOn;
    ChooseFrameSurface();
    if (!copyFront || mFrameSurfaceOn != wasOn) {
        ClearFrame();
        return true;
    }
    if (mFrameSurfaceOn) {  // the frame surface still holds the shown picture
        ClearDepth();
        return true;
    }
    // The copy runs through the fragment stages: nothing may blend, texture or cut it.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_SCISSOR_TEST);
    glReadBuffer(GL_FRONT);
    glDrawBuffer(GL_BACK);
    glWindowPos2i(mDisplay.x, mDisplay.y);
    glCopyPixels(mDisplay.x, mDisplay.y, mDisplay.width, mDisplay.height, GL_COLOR);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
    glPopAttrib();
    ClearDepth();
    return true;
}

void TGLDisplayHandler::LogFrameRate() {
    if (mShowFps < 0) mShowFps = std::getenv("TINDERLOFT_SHOWFPS") ? 1 : 0;
    if (!mShowFps) return;
    uint32_t now = TPlatform::Timer();
    if (mFpsRing.Add(now) && now - mLastFpsLog > 1000) {
        mLastFpsLog = now;
        WriteDbg("fps: %f", double(mFpsRing.Rate()));
    }
}

void TGLDisplayHandler::EndDraw(bool present) {
    FlushBatch();
    LogFrameRate();
    if (!present) {
        glFlush();
        return;
    }
    TDisplayHost* host = TDisplayHost::Get();
    if (host->IsForeground() && host->IsCursorShown() && host->IsMouseInContent()) {
        TRenderer* renderer = TRenderer::GetInstance();
        bool began = renderer->Begin2d();
        DrawCursor();
        if (began) renderer->End2d();
    }
}

// A pending capture takes the top-left of the finished frame (bottom row first, opaque) and
// turns it the right way up in the texture itself, so the frame about to be shown stays as drawn.
void TGLDisplayHandler::PostEndDraw(bool present) {
    FlushBatch();
    TRenderer* renderer = TRenderer::GetInstance();
    if (std::shared_ptr<TTexture> capture = renderer->GetCaptureTexture()) {
        if (renderer->BeginRenderTarget(capture, TRenderer::kTargetOpaque)) {
            renderer->EndRenderTarget();
            if (FlipRows(*capture)) renderer->SetCaptureTexture(nullptr);
        }
    }
    if (!present) return;
    PresentLetterboxed();
    TDisplayHost::Get()->SwapBuffers();
}

// The frame lies in the bottom-left display-sized corner of the window's buffer (GL rows from
// the bottom). When the output is another size (full screen on the desktop's own resolution),
// that picture is copied into a texture and drawn back scaled to fit, centred, with black bands.
void TGLDisplayHandler::PresentLetterboxed() {
    int32_t outW = 0, outH = 0;
    TDisplayHost::Get()->GetOutputSize(&outW, &outH);
    TLetterbox box = TLetterbox::Fit(mDisplay.width, mDisplay.height, outW, outH);
    if (mFrameSurfaceOn) return PresentFrameSurface(box.shown, outW, outH);
    if (box.IsIdentity() || outW <= 0 || outH <= 0) return;
    FlushBatch();
    if (!mPresentTexture) glGenTextures(1, &mPresentTexture);
    glBindTexture(GL_TEXTURE_2D, mPresentTexture);
    if (mPresentWidth != unsigned(mDisplay.width) || mPresentHeight != unsigned(mDisplay.height)) {
        mPresentWidth = unsigned(mDisplay.width);
        mPresentHeight = unsigned(mDisplay.height);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, mDisplay.width, mDisplay.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, mDisplay.width, mDisplay.height);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, outW, 0, outH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, outW, outH);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    float left = float(box.shown.left), right = float(box.shown.right);
    float bottom = float(outH - box.shown.bottom), top = float(outH - box.shown.top);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(left, bottom);
    glTexCoord2f(1, 0);
    glVertex2f(right, bottom);
    glTexCoord2f(1, 1);
    glVertex2f(right, top);
    glTexCoord2f(0, 1);
    glVertex2f(left, top);
    glEnd();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The frame surface scaled down into the window's buffer, the bands cleared black. The frame
// surface stays bound for what follows the present (a capture of the next frame reads it).
void TGLDisplayHandler::PresentFrameSurface(TRect const& shown, int32_t outW, int32_t outH) {
    FlushBatch();
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mFrameFramebuffer);
    glBlitFramebuffer(0, 0, mDisplay.width, mDisplay.height, shown.left, outH - shown.bottom, shown.right,
                      outH - shown.top, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, mFrameFramebuffer);
    glPopAttrib();
}

bool TGLDisplayHandler::BeginRenderTarget(std::shared_ptr<TTexture> texture,
                                          TRenderer::ERenderTargetMode mode) {
    FlushBatch();
    mRenderTarget = texture;
    mRenderTargetMode = mode;
    PushViewport(0, 0, int32_t(texture->GetWidth()), int32_t(texture->GetHeight()));
    if (mode != TRenderer::kTargetCoverage) {
        ClearDepth();
        if (mode == TRenderer::kTargetFromImageOpaque || mode == TRenderer::kTargetFromImage)
            texture->GetTextureData()->CopyPixels(0, 0, nullptr, nullptr);
    } else {
        // Each drawn pixel carries vertex alpha x texel alpha in its colour channels and alpha
        // 1; the additive blending of an alpha target sums the coverage.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_ALPHA);
        GLfloat white[4] = {1, 1, 1, 1};
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_CONSTANT);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDepthMask(mDepthWrite ? GL_TRUE : GL_FALSE);
    }
    SetClipRectangle(mClipRect);
    return true;
}

void TGLDisplayHandler::EndRenderTarget() {
    FlushBatch();
    if (!mRenderTarget) {
        WriteDbg("EndRenderTarget called without a render target");
        return;
    }
    TTexture& target = *mRenderTarget;
    int32_t w = int32_t(target.GetWidth()), h = int32_t(target.GetHeight());
    switch (mRenderTargetMode) {
    case TRenderer::kTargetOpaque:
    case TRenderer::kTargetKeepAlpha:
    case TRenderer::kTargetFromImageOpaque:
    case TRenderer::kTargetFromImage:
        if (TGLTextureData* surface = SurfaceOf(target)) {
            surface->SetFlag(TTextureData::kOpaqueTexels, false);
            glBindTexture(GL_TEXTURE_2D, surface->GetTextureName());
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, mDisplay.height - h, w, h);
        }
        if (mRenderTargetMode == TRenderer::kTargetOpaque ||
            mRenderTargetMode == TRenderer::kTargetFromImageOpaque)
            FillOpaqueAlpha(target);
        break;
    case TRenderer::kTargetCoverage:
        CopyBackAlpha(target);
        break;
    default:
        break;
    }
    mRenderTarget.reset();
    if (mRenderTargetMode == TRenderer::kTargetCoverage)
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    SetClipRectangle(mClipRect);
    PopViewport();
}

void TGLDisplayHandler::FillOpaqueAlpha(TTexture& texture) {
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    if (!texture.HasAlpha() || !texture.Lock(&pixels, &pitch)) return;
    unsigned w = texture.GetWidth(), h = texture.GetHeight();
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) pixels[size_t(y) * pitch + x].SetAlpha(255);
    texture.Unlock();
}

// Row 0 of the read-back is the bottom of the drawing area, which is the target's top row.
void TGLDisplayHandler::CopyBackAlpha(TTexture& texture) {
    if (!texture.HasAlpha()) return;
    unsigned w = texture.GetWidth(), h = texture.GetHeight();
    std::vector<uint8_t> buffer(size_t(w) * h * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, mDisplay.height - int32_t(h), GLsizei(w), GLsizei(h), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, buffer.data());
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    if (!texture.Lock(&pixels, &pitch)) return;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            pixels[size_t(y) * pitch + x].SetAlpha(buffer[(size_t(y) * w + x) * 4]);
    texture.Unlock();
}

void TGLDisplayHandler::SetCursor(std::shared_ptr<TTexture> texture, TPoint hotSpot, bool) {
    FlushBatch();
    if (texture && !mHardwareCursors) {
        if (TGLTextureData* surface = SurfaceOf(*texture)) surface->ProcessColor();
    }
    mCursor = texture;
    mHotSpot = hotSpot;
}

void TGLDisplayHandler::DrawCursor() const {
    const_cast<TGLDisplayHandler*>(this)->FlushBatch();
    if (!mCursor) return;
    TPoint m = GetMouse();
    TDrawSpec spec(TVec2(float(m.x - mHotSpot.x + 1), float(m.y - mHotSpot.y + 1)), 1, 1,
                   TDrawSpec::kCentreIsPivot);
    TTextureData* surface = mCursor->GetTextureData();
    bool simple = surface && surface->HasFlag(TTextureData::kSimple);
    if (surface) surface->SetFlag(TTextureData::kSimple, false);
    mCursor->DrawSprite(spec);
    if (surface) surface->SetFlag(TTextureData::kSimple, simple);
}

TPoint TGLDisplayHandler::GetMouse() const { return TDisplayHost::Get()->GetMouse(); }
