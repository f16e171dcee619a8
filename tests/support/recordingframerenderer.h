// A frame renderer on an 800x600 display that draws nothing and records what it is asked: the
// frame calls, the viewport and clipping stacks and each filled rectangle with its colour.
// Whether a frame may begin is a setting, so tests can see what happens when drawing is refused.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/framerenderer.h"

class TRecordingFrameRenderer : public TFrameRenderer {
public:
    explicit TRecordingFrameRenderer(bool beginSucceeds = true) : beginSucceeds(beginSucceeds) {}

    bool BeginDraw(bool) override { calls.push_back("BeginDraw"); return beginSucceeds; }
    void EndDraw(bool) override { calls.push_back("EndDraw"); ++frames; }
    bool BeginRenderTarget(std::shared_ptr<TTexture> const&, int) override { return false; }
    void EndRenderTarget() override {}
    void PushViewport(TRect const& r) override { viewports.push_back(r); }
    void PopViewport() override { viewports.pop_back(); }
    void GetViewport(TRect* r) override { *r = viewports.empty() ? display : viewports.back(); }
    void PushClippingRectangle(TURect const& r) override { clips.push_back(r); }
    void PopClippingRectangle() override { if (clips.size() > 1) clips.pop_back(); }
    TURect GetClippingRectangle() override { return clips.empty() ? TURect() : clips.back(); }
    void FillRect(TURect const& r, TColor const& c) override {
        fills.push_back(r);
        colours.push_back(c);
    }
    void CopyToTarget(std::shared_ptr<TTexture> const&) override {}

    TRect display{0, 0, 800, 600};
    bool beginSucceeds;
    int frames = 0;
    std::vector<std::string> calls;
    std::vector<TRect> viewports;
    std::vector<TURect> clips{TURect(0, 0, 800, 600)};
    std::vector<TURect> fills;
    std::vector<TColor> colours;
};
