// TGLDisplayHandler: the OpenGL back end of the renderer, behind TDisplayHandler. It turns the
// renderer's calls into OpenGL 1.x fixed-function calls: display set-up, viewports and clipping,
// projections, blend and cull modes, texture state, vertex sets and filled rectangles, frames,
// render targets (drawn in the back buffer and copied into their texture), frame capture and the
// drawn cursor. The platform layer, the texture surfaces and the tests reach the rest of its
// calls through GetInstance.
// Engine coordinates have y downwards from the top-left; every GL rectangle converts with the
// display height. This header includes no GL header.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/displayhandler.h"
#include "graphics/frameratering.h"
#include "graphics/renderer.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"

class TTexture;
class TVertexSet;
struct TTransformedLitVert;
class TGLTextureData;
class TTextureData;

struct TGLViewport {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct TMaterial {
    TColor diffuse, ambient, specular, emissive;
    float power = 0;
};

struct TLight {
    int32_t type = 0;
    TColor diffuse, specular, ambient;
    TVec3 position, direction;
};

class TGLDisplayHandler final : public TDisplayHandler {
public:
    static TGLDisplayHandler* GetInstance();
    static TGLDisplayHandler* CreateInstance();
    ~TGLDisplayHandler() override;
    TGLDisplayHandler(TGLDisplayHandler const&) = delete;
    TGLDisplayHandler& operator=(TGLDisplayHandler const&) = delete;

    // Display set-up; called each time the platform makes or changes the display.
    void SetDisplay(unsigned width, unsigned height, bool fullscreen = false, bool = false,
                    bool = false, bool = false) override;
    void GetDisplay(unsigned* width, unsigned* height, bool* fullscreen) const override;
    bool IsFullscreen() const;
    void RebuildDisplay() {}

    void PushViewport(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void PopViewport() override;
    void GetViewport(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const override;
    void SetClipRectangle(TURect const& rect) override;

    bool Begin2d() override;
    void End2d() override;
    bool Begin3d();
    void End3d();

    void SetWorldMatrix(TMat4 const* m);
    void SetViewMatrix(TMat4 const* m);
    void SetProjectionMatrix(TMat4 const* m);
    void SetPerspectiveProjection(float nearZ, float farZ, float fov, float aspect);
    void ApplyOrthogonalProjection();

    void SetBlendMode(TRenderer::EBlendMode mode) override { mBlendMode = mode; }
    TRenderer::EBlendMode GetBlendMode() const override { return mBlendMode; }
    void ApplyBlendMode();
    void SetCullMode(TRenderer::ECullMode mode) override;

    void SetTexture(std::shared_ptr<TTexture> texture) override;
    // The surface bound by the next textured draw; the texture copies set it for one draw.
    void SetCurrentTextureData(TGLTextureData* data) { mCurrentTextureData = data; }
    TGLTextureData* GetCurrentTextureData() const { return mCurrentTextureData; }
    void ApplyFilteringMode(bool linearMag, bool mipmapped);
    void ApplyTextureMapMode();
    void SetFilter(int32_t filter) override { mFilter = filter; }
    int32_t GetFilter() const override { return mFilter; }
    void SetWrap(int32_t wrapU, int32_t wrapV) { mWrapU = wrapU; mWrapV = wrapV; }

    void SetMaterial(TMaterial const* material);
    void ApplyLighting();

    void DrawVertices(TRenderer::EDrawType type, TVertexSet const& set);
    // Like DrawVertices, but a triangle fan (or a set of rectangles) of transformed vertices in
    // 2-D joins the pending run of such draws when it shares the run's texture and state, to be
    // drawn with it in one call; other draws draw the run first.
    void DrawVerticesBatched(TRenderer::EDrawType type, TVertexSet const& set) override;
    // Draws the pending run, if any. Everything that changes GL state, draws otherwise or reads
    // pixels calls it first.
    void FlushBatch() override;
    // The handler's FlushBatch, when there is a handler.
    static void FlushPending();
    void DrawIndexedVertices(TRenderer::EDrawType type, TVertexSet const& set,
                             uint16_t const* indices, int32_t count) override;
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, TColor const& colour,
                  std::shared_ptr<TTexture> target) override;

    TTextureData* NewTextureData() override;
    bool GetTextureSquareFlag() const override { return mSquareOnly; }
    bool IsSquareOnly() const { return mSquareOnly; }
    bool RenderTargetIsScreen() const { return !mRenderTarget; }
    std::shared_ptr<TTexture> const& GetRenderTarget() const { return mRenderTarget; }
    bool InAlphaTarget() const override;

    void SetOption(str const& key, str const& value) override;
    str GetOption(str const& key) const override;

    // Frames, render targets, capture and cursor.
    bool BeginDraw(bool copyFront) override;
    void EndDraw(bool present) override;
    void PostEndDraw(bool present) override;
    bool BeginRenderTarget(std::shared_ptr<TTexture> texture,
                           TRenderer::ERenderTargetMode mode) override;
    void EndRenderTarget() override;
    void SetCursor(std::shared_ptr<TTexture> texture, TPoint hotSpot, bool hardware);
    void DrawCursor() const;
    TPoint GetMouse() const;

    // A framebuffer object of the back end's own, at least width x height, that the texture
    // surfaces draw into and copy from where a scratch surface is needed (Mesa has no auxiliary
    // colour buffers). Binding sets the GL viewport to its top-left width x height; releasing
    // goes back to the window's buffers and the current viewport.
    void BindScratchSurface(unsigned width, unsigned height);
    void ReleaseScratchSurface();
    // Whether the context clears a texture's texels itself (OpenGL 4.4, or the extension before
    // it). Asked of the current context once.
    bool ClearsTexturesItself();

    // Reads back-buffer pixels of an engine rectangle (y downwards), row by row from the top.
    void ReadPixels(TRect const& rect, std::vector<TColor32>* pixels) const override;

    // Whether 3-D drawing is going on in the depth-buffered surface of Begin3d.
    bool In3dSurface() const { return m3dSurfaceBound; }

private:
    TGLDisplayHandler();
    void ApplyViewportRect(TGLViewport const& v);
    void LoadModelView();
    TRect ViewportRect() const;
    TRect DisplayRect() const;
    TRect VisibleViewport() const;
    void LoadOrtho(TRect const& visible);
    void ClearDepth();
    void ClearBoundDepth();
    // The window's buffers have colour only, which keeps 2-D drawing on the software
    // rasteriser's fast path; 3-D drawing goes to a framebuffer object of the display's size
    // with a depth buffer, which starts from the frame's picture and is copied back at End3d.
    void Bind3dSurface();
    void Release3dSurface();
    void CopyDisplayArea(unsigned from, unsigned to);
    // The framebuffer that drawing goes to outside the scratch surface.
    unsigned DrawingFramebuffer() const { return m3dSurfaceBound ? m3dFramebuffer : FrameFramebuffer(); }
    // The framebuffer that holds the frame: the window's, or the frame surface.
    unsigned FrameFramebuffer() const { return mFrameSurfaceOn ? mFrameFramebuffer : 0; }
    // An output smaller than the display (full screen on a smaller desktop) cannot hold the
    // frame: it is drawn in a framebuffer object of the display's size, which the present
    // scales down into the window. Chosen at each frame's start.
    void ChooseFrameSurface();
    bool BindFrameSurface();
    void PresentFrameSurface(TRect const& shown, int32_t outW, int32_t outH);
    void ClearFrame();
    void PresentLetterboxed();
    void DrawArrays(TRenderer::EDrawType type, TVertexSet const& set, uint16_t const* indices,
                    int32_t count);
    void SetVertexArrays(TVertexSet const& set);
    void DrawPrimitives(unsigned primitive, unsigned vertexCount, uint16_t const* indices,
                        int32_t count);
    void DrawColoredVerts(TVertexSet const& set, unsigned primitive, uint16_t const* indices,
                          int32_t count);
    void DrawPreScaled(TVertexSet const& set, unsigned primitive, uint16_t const* indices,
                       int32_t count);
    void SetScissorBox(TRect const& r);
    void ClearScreenRect(TRect const& rect, TColor const& colour);
    void BindWhiteTexture();
    void FillOpaqueAlpha(TTexture& texture);
    void CopyBackAlpha(TTexture& texture);
    void LogFrameRate();

    static TGLDisplayHandler* mTheHandler;

    // The state a run of batched draws shares.
    struct TBatchKey {
        unsigned texture = 0;  // 0: untextured
        bool mipmapped = false;
        TRenderer::EBlendMode blend = TRenderer::kBlendNormal;
        int32_t filter = 1, wrapU = 0, wrapV = 0;
        bool texelForPixel = false;  // one texel per pixel on the pixel grid: nearest sampling
        bool rects = false;          // a run of rectangles (TRenderer::kDrawRects), not of triangles
        bool operator==(TBatchKey const&) const = default;
    };
    struct TBatchVert {
        float x, y, z, u, v;
        uint8_t rgba[4];
    };
    bool IsBatchable(TRenderer::EDrawType type, TVertexSet const& set) const;
    TBatchKey CurrentBatchKey() const;
    bool MapsTexelsOntoPixels(TVertexSet const& set) const;
    bool ShowsOnlyOpaqueTexels(TVertexSet const& set) const;
    static bool LeavesPixelsUnderClearTexels(TRenderer::EBlendMode blend);
    bool TrimToShownTexels(TTransformedLitVert* corners) const;
    void DrawBatch(TBatchKey const& key, std::vector<TBatchVert> const& verts, bool white);
    void DrawRun(size_t vertices, bool rects);
    std::vector<TBatchVert> mBatch;    // the pending run, as triangles
    bool mBatchWhite = true;           // every vertex of the pending run is opaque white
    std::vector<TBatchVert> mDrawing;  // the run being drawn (kept for its capacity)
    TBatchKey mBatchKey;

    std::vector<TGLViewport> mViewportStack;
    TGLViewport mViewport{0, 0, 320, 240};
    TGLViewport mDisplay{0, 0, 320, 240};
    TGLTextureData* mCurrentTextureData = nullptr;
    std::shared_ptr<TTexture> mCursor;
    TPoint mHotSpot;
    float mOrthoFar = -1, mOrthoNear = 1;
    TRenderer::ECullMode mCullMode = TRenderer::kCullNone;
    TMat4 mWorld, mView, mProjection;
    bool mSquareOnly = true;
    TRenderer::EBlendMode mBlendMode = TRenderer::kBlendNormal;
    int32_t mFilter = 1;
    int32_t mWrapU = 0, mWrapV = 0;
    TLight* mLights[4] = {};
    TURect mClipRect;
    std::shared_ptr<TTexture> mRenderTarget;
    TRenderer::ERenderTargetMode mRenderTargetMode = TRenderer::kTargetOpaque;
    bool mProjectionDirty = true;
    bool m3dState = true;
    bool mDepthWrite = false;
    bool mDepthTest = false;
    bool mAvoidFillRect16 = false;
    bool mHardwareCursors = false;

    // Frame-rate log of EndDraw, on when "TINDERLOFT_SHOWFPS" exists (looked up once).
    int mShowFps = -1;
    TFrameRateRing mFpsRing;
    uint32_t mLastFpsLog = 0;

    // GL objects of the back end's own.
    unsigned mScratchFramebuffer = 0, mScratchRenderbuffer = 0;
    unsigned mScratchWidth = 0, mScratchHeight = 0;
    int mClearsTextures = -1;  // not asked yet
    unsigned mWhiteTexture = 0;
    unsigned m3dFramebuffer = 0, m3dColour = 0, m3dDepth = 0;
    unsigned m3dWidth = 0, m3dHeight = 0;
    bool m3dSurfaceBound = false;
    bool m3dDepthStale = true;  // the surface's depth is cleared when 3-D drawing next begins
    unsigned mPresentTexture = 0, mPresentWidth = 0, mPresentHeight = 0;  // the scaled present
    unsigned mFrameFramebuffer = 0, mFrameColour = 0, mFrameWidth = 0, mFrameHeight = 0;
    bool mFrameSurfaceOn = false;
};
