// The 800 x 600 offscreen GL context of the frame benchmarks (the peer comparison's window
// size), with a fresh renderer on it, and for frames with text a calibrated vector-font
// rasteriser shared by the text drawing.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

// With QM_FRAME_DUMP=<file> set, writes the frame just drawn there for the pixel comparison
// with a peer: 800 x 600, top row first, 4 bytes a pixel in R, G, B, A order. The rectangles
// that hold text go to <file>.text, one "left top right bottom" a line: two rasterisers draw
// the same font in slightly different pixels, so the comparison treats them apart.
inline void DumpFrameIfAsked(TRenderer* renderer, std::vector<TRect> const& textRegions = {}) {
    char const* path = std::getenv("QM_FRAME_DUMP");
    if (!path || !*path) return;
    std::vector<TColor32> pixels;
    renderer->GetDisplayHandler()->ReadPixels(TRect(0, 0, 800, 600), &pixels);
    std::vector<unsigned char> bytes;
    bytes.reserve(pixels.size() * 4);
    for (TColor32 c : pixels) bytes.insert(bytes.end(), {c.Red(), c.Green(), c.Blue(), c.Alpha()});
    if (FILE* out = std::fopen(path, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    if (FILE* out = std::fopen((std::string(path) + ".text").c_str(), "w")) {
        for (TRect const& r : textRegions) std::fprintf(out, "%d %d %d %d\n", r.left, r.top, r.right, r.bottom);
        std::fclose(out);
    }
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
