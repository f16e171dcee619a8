// Frames that fill, or blend, N rectangles through the renderer on an offscreen GL context.
#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/displayhost.h"
#include "gl/gldisplayhandler.h"
#include "linux/offscreenglcontext.h"
#include "graphics/renderer.h"
#include "graphics/vertexset.h"

namespace {

// Measures whole frames, from BeginDraw until a pixel has been read back. Both benchmarks take a
// new renderer on one shared context and place their rectangles by the same formula, one through
// FillRect and the other as four-corner fans with half-transparent colours. Where no context can
// be made, they skip with an error.
constexpr int kWidth = 800, kHeight = 600;

// Made on the first call and kept for the rest of the process. A failed creation is kept too, so
// callers must check IsValid.
TOffscreenGLContext* Context() {
    static TOffscreenGLContext* context = [] {
        auto* c = new TOffscreenGLContext();
        c->Create(kWidth, kHeight);
        return c;
    }();
    return context;
}

// A renderer on the offscreen context, or null when no GL context can be made.
TRenderer* PrepareRenderer() {
    TOffscreenGLContext* context = Context();
    if (!context->IsValid()) return nullptr;
    context->MakeCurrent();
    TDisplayHost::Set(context);
    // Drops the renderer of the previous benchmark, so that GetInstance makes a new one and no
    // state carries over.
    TRenderer::ShutDown();
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->GetDisplayHandler()->SetDisplay(kWidth, kHeight);
    renderer->SetClippingRectangle(TURect(0, 0, kWidth, kHeight));
    renderer->SetOption("fps", "0");
    return renderer;
}

// Spreads the rectangles while keeping them wholly on the screen: x is at most 735 and y at most
// 535. Number 20 gives x = 740 % 736 = 4 and y = 1060 % 536 = 524, so it covers (4, 524) to (68,
// 572).
TRect RectNumber(int i) {
    int x = (i * 37) % (kWidth - 64), y = (i * 53) % (kHeight - 64);
    return TRect(x, y, x + 64, y + 48);
}

// Waits for the GPU so each frame's cost is measured whole.
void FinishFrame(TRenderer* renderer) {
    renderer->End2d();
    renderer->EndDraw(false);
    std::vector<TColor32> pixel;
    // One pixel is enough, because its value is not known until the drawing before it is done.
    renderer->GetDisplayHandler()->ReadPixels(TRect(0, 0, 1, 1), &pixel);
}

void BM_FillRects(benchmark::State& state) {
    TRenderer* renderer = PrepareRenderer();
    if (!renderer) {
        state.SkipWithError("no GL context");
        return;
    }
    int const count = int(state.range(0));
    for (auto _ : state) {
        renderer->BeginDraw(false);
        renderer->Begin2d();
        for (int i = 0; i < count; ++i) {
            TRect r = RectNumber(i);
            renderer->FillRect(TURect(r), TColor((i % 7) / 7.0f, 0.5f, 0.25f, 1));
        }
        FinishFrame(renderer);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FillRects)->Arg(10)->Arg(100)->Arg(1000);

void BM_BlendQuads(benchmark::State& state) {
    TRenderer* renderer = PrepareRenderer();
    if (!renderer) {
        state.SkipWithError("no GL context");
        return;
    }
    int const count = int(state.range(0));
    for (auto _ : state) {
        renderer->BeginDraw(false);
        renderer->Begin2d();
        renderer->SetTexture(nullptr);
        renderer->SetBlendMode(TRenderer::kBlendNormal);
        for (int i = 0; i < count; ++i) {
            TRect r = RectNumber(i);
            TTransformedLitVert verts[4];
            // The corners go round from the top left, so the fan's two triangles cover the
            // rectangle without crossing.
            float const xs[4] = {float(r.left), float(r.right), float(r.right), float(r.left)};
            float const ys[4] = {float(r.top), float(r.top), float(r.bottom), float(r.bottom)};
            for (int k = 0; k < 4; ++k) {
                verts[k].pos = TVec3(xs[k], ys[k], 0);
                // Green wraps at 256, so quad 300 gets 44; alpha 128 makes each quad about half
                // transparent.
                verts[k].diffuse = TColor32(200, uint8_t(i), 50, 128);
            }
            renderer->DrawVertices(TRenderer::kDrawTriangleFan, TVertexSet(verts, 4));
        }
        FinishFrame(renderer);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BlendQuads)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
