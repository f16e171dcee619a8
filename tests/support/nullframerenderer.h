// A frame renderer that draws nothing and refuses every frame, for tests that need one set but
// look only at what the windows do.
#pragma once

#include <memory>

#include "graphics/framerenderer.h"

class TNullFrameRenderer : public TFrameRenderer {
public:
    bool BeginDraw(bool) override { return false; }
    void EndDraw(bool) override {}
    bool BeginRenderTarget(std::shared_ptr<TTexture> const&, int) override { return false; }
    void EndRenderTarget() override {}
    void PushViewport(TRect const&) override {}
    void PopViewport() override {}
    void GetViewport(TRect* r) override { *r = TRect(0, 0, 800, 600); }
    void PushClippingRectangle(TURect const&) override {}
    void PopClippingRectangle() override {}
    TURect GetClippingRectangle() override { return TURect(0, 0, 800, 600); }
    void FillRect(TURect const&, TColor const&) override {}
    void CopyToTarget(std::shared_ptr<TTexture> const&) override {}
};
