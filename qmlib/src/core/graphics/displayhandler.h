// TDisplayHandler: the drawing back end as the engine sees it: display size, viewports and
// clipping, the 2-D bracket, blend, cull and filter state, texture surfaces, vertex and fill
// draws, frames, render targets, options and reading pixels back. The renderer owns one and
// forwards to it; the calls are made per draw or per state change, never per vertex, and the
// back end keeps its per-vertex work inside its own draws.
// Implemented by TGLDisplayHandler in qmlib/src/gl/gldisplayhandler.cpp (with glframes.cpp),
// which also defines GetInstance and CreateInstance.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "graphics/renderer.h"

class TTexture;
class TTextureData;
class TVertexSet;

class TDisplayHandler {
public:
    // The renderer's back end, made with the renderer on first use.
    static TDisplayHandler* GetInstance();
    // A new back end, owned by the caller; the renderer makes its one with it.
    static TDisplayHandler* CreateInstance();

    virtual ~TDisplayHandler() = default;

    virtual void SetDisplay(unsigned width, unsigned height, bool fullscreen = false, bool = false,
                            bool = false, bool = false) = 0;
    virtual void GetDisplay(unsigned* width, unsigned* height, bool* fullscreen) const = 0;

    virtual void PushViewport(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void PopViewport() = 0;
    virtual void GetViewport(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const = 0;
    virtual void SetClipRectangle(TURect const& rect) = 0;

    virtual bool Begin2d() = 0;
    virtual void End2d() = 0;

    virtual void SetBlendMode(TRenderer::EBlendMode mode) = 0;
    virtual TRenderer::EBlendMode GetBlendMode() const = 0;
    virtual void SetCullMode(TRenderer::ECullMode mode) = 0;
    virtual void SetTexture(std::shared_ptr<TTexture> texture) = 0;
    // 0: texel for pixel (nearest); otherwise filtered.
    virtual void SetFilter(int32_t filter) = 0;
    virtual int32_t GetFilter() const = 0;

    // Draws a vertex set; fans and rectangles may join the pending run of like draws.
    virtual void DrawVerticesBatched(TRenderer::EDrawType type, TVertexSet const& set) = 0;
    virtual void DrawIndexedVertices(TRenderer::EDrawType type, TVertexSet const& set,
                                     uint16_t const* indices, int32_t count) = 0;
    // Draws the pending run of batched draws, if any.
    virtual void FlushBatch() = 0;
    virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                          TColor const& colour, std::shared_ptr<TTexture> target) = 0;

    // A new surface for a TTexture, owned by the caller.
    virtual TTextureData* NewTextureData() = 0;
    virtual bool GetTextureSquareFlag() const = 0;
    // Whether a coverage render target is being drawn (what is drawn becomes its alpha).
    virtual bool InAlphaTarget() const = 0;

    virtual void SetOption(str const& key, str const& value) = 0;
    virtual str GetOption(str const& key) const = 0;

    virtual bool BeginDraw(bool copyFront) = 0;
    virtual void EndDraw(bool present) = 0;
    // After the renderer's own end of frame (overlay drawn): completes a pending capture and,
    // when present is set, shows the frame.
    virtual void PostEndDraw(bool present) = 0;
    virtual bool BeginRenderTarget(std::shared_ptr<TTexture> texture,
                                   TRenderer::ERenderTargetMode mode) = 0;
    virtual void EndRenderTarget() = 0;

    // Reads back-buffer pixels of an engine rectangle (y downwards), row by row from the top.
    virtual void ReadPixels(TRect const& rect, std::vector<TColor32>* pixels) const = 0;
};
