// TFrameRenderer: the instance in use. Until a renderer back end provides the default, frames
// go to a renderer that refuses to begin them, so nothing is drawn and the screen stays
// invalid.
#include "framerenderer.h"

namespace {

class TNoFrameRenderer : public TFrameRenderer {
public:
    bool BeginDraw(bool) override { return false; }
    void EndDraw(bool) override {}
    bool BeginRenderTarget(std::shared_ptr<TTexture> const&, int) override { return false; }
    void EndRenderTarget() override {}
    void PushViewport(TRect const&) override {}
    void PopViewport() override {}
    void GetViewport(TRect* viewport) override { *viewport = TRect(); }
    void PushClippingRectangle(TURect const&) override {}
    void PopClippingRectangle() override {}
    TURect GetClippingRectangle() override { return TURect(); }
    void FillRect(TURect const&, TColor const&) override {}
    void CopyToTarget(std::shared_ptr<TTexture> const&) override {}
};

TFrameRenderer* sRenderer = nullptr;

}  // namespace

TFrameRenderer* TFrameRenderer::Get() {
    static TNoFrameRenderer sDefault;
    return sRenderer ? sRenderer : &sDefault;
}

void TFrameRenderer::Set(TFrameRenderer* renderer) { sRenderer = renderer; }
