// TFrameRenderer: the renderer calls that frame drawing makes (frame and render-target brackets,
// viewports, clipping, filled rectangles and the cached-layer copy). The window manager, the
// window tree and the screen draw only through it; the default one forwards to the renderer,
// and tests put a recording one in its place.
#pragma once

#include <memory>

#include "foundation/vecmath.h"

class TTexture;

class TFrameRenderer {
public:
    virtual ~TFrameRenderer() = default;

    virtual bool BeginDraw(bool copyFront) = 0;
    virtual void EndDraw(bool present) = 0;
    virtual bool BeginRenderTarget(std::shared_ptr<TTexture> const& target, int mode) = 0;
    virtual void EndRenderTarget() = 0;

    virtual void PushViewport(TRect const& viewport) = 0;
    virtual void PopViewport() = 0;
    virtual void GetViewport(TRect* viewport) = 0;
    virtual void PushClippingRectangle(TURect const& clip) = 0;
    virtual void PopClippingRectangle() = 0;
    virtual TURect GetClippingRectangle() = 0;

    // Untextured fill of a viewport-relative rectangle on the screen.
    virtual void FillRect(TURect const& rect, TColor const& colour) = 0;
    // Copies the whole texture onto the current target at (0, 0).
    virtual void CopyToTarget(std::shared_ptr<TTexture> const& texture) = 0;

    // The one in use: the one set, else the default.
    static TFrameRenderer* Get();
    // Null restores the default. The caller keeps ownership.
    static void Set(TFrameRenderer* renderer);
};
