// TRenderer: the one object everything draws through. It keeps the drawing brackets (frame,
// render target, 2-D), refuses calls made outside them with a log line, keeps the clipping
// stack, the current and capture textures and the frame rate, and forwards the rest to the
// drawing back end it owns, through its interface TDisplayHandler (graphics/displayhandler.h);
// the back end reads the facade's state back through GetInstance.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/str.h"
#include "foundation/vecmath.h"

class TTexture;
class TVertexSet;
class TDisplayHandler;
class TRendererData;

// Called first by every EndDraw when set; nothing in the engine sets it.
extern void (*gPostDrawFunc)();

// The statistics overlay's text. The text layer stands above graphics and makes it, so
// NewTextOverlay is only declared here; text/overlaytext.cpp defines it.
class TOverlayText {
public:
    virtual ~TOverlayText() = default;
    // Draws the text at the top left of the screen.
    virtual void Draw(str const& text) = 0;
};

// A new overlay text, owned by the caller.
TOverlayText* NewTextOverlay();

class TRenderer {
public:
    enum EBlendMode : int32_t {
        kBlendNormal = 0,
        kBlendOpaque = 1,
        kBlendAdditiveAlpha = 2,
        kBlendSubtractive = 3,
        kBlendMultiplicative = 4,
    };
    enum ECullMode : int32_t { kCullUnchanged = 0, kCullNone = 1, kCullCCW = 2, kCullCW = 3 };
    enum EDrawType : int32_t {
        kDrawPoints = 1,
        kDrawLines = 2,
        kDrawLineStrip = 3,
        kDrawTriangles = 4,
        kDrawTriangleStrip = 5,
        kDrawTriangleFan = 6,
        // Every four vertices one rectangle (top-left, top-right, bottom-right, bottom-left),
        // axis-aligned in screen space and of one colour, so that the back end may cut it along
        // either diagonal: glyphs and the like, many in one set.
        kDrawRects = 7,
    };
    // How a render target treats the texture's old pixels and its alpha.
    enum ERenderTargetMode : int32_t {
        kTargetOpaque = 0,          // starts from the drawing area; alpha forced to 255
        kTargetKeepAlpha = 1,       // starts from the drawing area; alpha as drawn
        kTargetFromImageOpaque = 2, // starts from the texture's image; alpha forced to 255
        kTargetFromImage = 3,       // starts from the texture's image; alpha as drawn
        kTargetCoverage = 4,        // what is drawn becomes the alpha; colour untouched
    };

    static TRenderer* GetInstance();
    static void ShutDown();

    bool BeginDraw(bool copyFront);
    void EndDraw(bool present);
    bool BeginRenderTarget(std::shared_ptr<TTexture> texture, ERenderTargetMode mode);
    void EndRenderTarget();
    bool Begin2d();
    void End2d();
    bool In2d() const;
    bool In3d() const;
    bool InDraw() const;

    void DrawVertices(EDrawType type, TVertexSet const& set);
    // Sees every vertex set that DrawVertices and DrawIndexedVertices draw, with the texture it
    // is drawn with (null: untextured) and the indices (null: none), for tools that replay a
    // frame elsewhere; null: nothing watches. A set of rectangles is seen one rectangle at a
    // time, as four corners.
    using TDrawObserver = void (*)(TTexture const* texture, TVertexSet const& set, uint16_t const* indices,
                                   unsigned count);
    void SetDrawObserver(TDrawObserver observer);
    void DrawIndexedVertices(EDrawType type, TVertexSet const& set, uint16_t const* indices,
                             unsigned count);
    // An unblended fill in viewport pixels, or in a texture's own pixels when target is set.
    void FillRect(TURect const& rect, TColor const& colour, std::shared_ptr<TTexture> target = {});
    void SetTexture(std::shared_ptr<TTexture> texture);
    std::shared_ptr<TTexture> GetTexture() const;
    void SetBlendMode(EBlendMode mode);
    void SetCullMode(ECullMode mode);
    // The back end's texture filter: 0 samples texel for pixel, otherwise filtered.
    void SetFilter(int32_t filter);
    int32_t GetFilter() const;
    // Whether a coverage render target (kTargetCoverage) is being drawn.
    bool InAlphaTarget() const;

    void PushViewport(TRect const& rect);
    void PopViewport();
    void GetViewport(TRect* rect) const;

    void PushClippingRectangle(TURect const& rect);
    void PopClippingRectangle();
    void SetClippingRectangle(TURect const& rect);
    TURect GetClippingRectangle() const;

    // The texture that receives the next finished frame, top row first; it must have the
    // screen's size. Empty clears a pending capture.
    void SetCaptureTexture(std::shared_ptr<TTexture> texture);
    std::shared_ptr<TTexture> GetCaptureTexture() const;

    void SetOption(str const& key, str const& value);
    str GetOption(str const& key) const;
    bool GetTextureSquareFlag() const;
    // The "softwaretextureculling" setting, read when the frame or render target began.
    bool IsSoftwareCullingOn() const;
    void ToggleHUD();

    // Frames per second over the last frames kept, 0 until first measured.
    float GetFrameRate() const;
    // EndDraw calls so far: what is drawn until the next one belongs to one frame.
    uint32_t GetFramesEnded() const;
    // The statistics overlay's text as it would be shown now.
    str GetOverlayText() const;

    TDisplayHandler* GetDisplayHandler() const { return mHandler.get(); }

private:
    TRenderer();
    ~TRenderer();
    void RecordFrameTime();
    void DrawOverlay();
    void ObserveDraw(EDrawType type, TVertexSet const& set) const;

    std::unique_ptr<TRendererData> mData;
    std::unique_ptr<TDisplayHandler> mHandler;
};
