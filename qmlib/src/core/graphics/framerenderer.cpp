// TFrameRenderer: the instance in use; the default forwards every call to the renderer.
#include "graphics/framerenderer.h"

#include "graphics/renderer.h"
#include "graphics/texture.h"

namespace {

// Holds no state of its own: each call looks up the renderer instance again, so no pointer to it
// is kept between calls.
class TRendererFrameRenderer : public TFrameRenderer {
public:
    bool BeginDraw(bool copyFront) override { return R()->BeginDraw(copyFront); }
    void EndDraw(bool present) override { R()->EndDraw(present); }
    // The interface passes the mode as a plain int, which spares its users the renderer header.
    // The value must be one of TRenderer::ERenderTargetMode, since the cast checks nothing.
    bool BeginRenderTarget(std::shared_ptr<TTexture> const& target, int mode) override {
        return R()->BeginRenderTarget(target, static_cast<TRenderer::ERenderTargetMode>(mode));
    }
    void EndRenderTarget() override { R()->EndRenderTarget(); }
    void PushViewport(TRect const& viewport) override { R()->PushViewport(viewport); }
    void PopViewport() override { R()->PopViewport(); }
    void GetViewport(TRect* viewport) override { R()->GetViewport(viewport); }
    void PushClippingRectangle(TURect const& clip) override { R()->PushClippingRectangle(clip); }
    void PopClippingRectangle() override { R()->PopClippingRectangle(); }
    TURect GetClippingRectangle() override { return R()->GetClippingRectangle(); }
    void FillRect(TURect const& rect, TColor const& colour) override { R()->FillRect(rect, colour); }
    // A null texture copies nothing, so a caller without a cached layer needs no test of its own.
    void CopyToTarget(std::shared_ptr<TTexture> const& texture) override {
        if (texture) texture->CopyPixels(0, 0, nullptr, nullptr);
    }

private:
    static TRenderer* R() { return TRenderer::GetInstance(); }
};

// Null selects the default. Whoever sets a renderer must call Set(nullptr) before destroying it,
// or Get would hand out a dangling pointer.
TFrameRenderer* sRenderer = nullptr;

}  // namespace

TFrameRenderer* TFrameRenderer::Get() {
    // Built on the first call, so Get also works while other static objects are being constructed.
    static TRendererFrameRenderer sDefault;
    return sRenderer ? sRenderer : &sDefault;
}

void TFrameRenderer::Set(TFrameRenderer* renderer) { sRenderer = renderer; }
