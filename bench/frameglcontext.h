// The 800 x 600 offscreen GL context of the frame benchmarks (the peer comparison's window
// size), with a fresh renderer on it, and for frames with text a calibrated vector-font
// rasteriser shared by the text drawing.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "graphics/displayhost.h"
#include "gl/gldisplayhandler.h"
#include "linux/offscreenglcontext.h"
#include "graphics/renderer.h"
#include "text/minivecdraw.h"

// A fresh renderer on the context, or null when no GL context can be made.
inline TRenderer* PrepareFrameRenderer() {
    static TOffscreenGLContext* context = [] {
        auto* c = new TOffscreenGLContext();
        c->Create(800, 600);
        return c;
    }();
    if (!context->IsValid()) return nullptr;
    context->MakeCurrent();
    TDisplayHost::Set(context);
    TRenderer::ShutDown();
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->GetDisplayHandler()->SetDisplay(800, 600);
    renderer->SetClippingRectangle(TURect(0, 0, 800, 600));
    renderer->SetOption("fps", "0");
    return renderer;
}

inline void ReleaseFrameRenderer() {
    TRenderer::ShutDown();
    TDisplayHost::Set(nullptr);
}

// A fresh renderer as PrepareFrameRenderer gives it, with `raster` made, calibrated and shared;
// null, with the benchmark skipped, when no GL context can be made.
inline TRenderer* PrepareTextFrameRenderer(benchmark::State& state, std::unique_ptr<TQmMiniVecDraw>& raster) {
    TRenderer* renderer = PrepareFrameRenderer();
    if (!renderer) {
        state.SkipWithError("no GL context");
        return nullptr;
    }
    raster = std::make_unique<TQmMiniVecDraw>();
    raster->Calibrate();
    TQmMiniVecDraw::SetShared(raster.get());
    return renderer;
}

// Undoes PrepareTextFrameRenderer; the rasteriser's glyph atlas goes while the renderer is there.
inline void ReleaseTextFrameRenderer(std::unique_ptr<TQmMiniVecDraw>& raster) {
    TQmMiniVecDraw::SetShared(nullptr);
    raster.reset();
    ReleaseFrameRenderer();
}
