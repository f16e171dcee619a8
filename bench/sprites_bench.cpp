// The sprite tree: building a scene child by child (each add re-sorts the children), and hit
// tests against the bounds only and down to the pixel on an offscreen GL context.
#include <benchmark/benchmark.h>

#include "graphics/displayhost.h"
#include "gl/gldisplayhandler.h"
#include "linux/offscreenglcontext.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"

namespace {

void BM_SpriteAddChildren(benchmark::State& state) {
    int const count = int(state.range(0));
    for (auto _ : state) {
        auto root = TSprite::Create(0);
        for (int i = 0; i < count; ++i) root->AddChild(TSprite::Create((i * 7) % 11 - 5));
        benchmark::DoNotOptimize(root->mChildren.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SpriteAddChildren)->Arg(16)->Arg(256);

// A sprite with a 64 x 64 texture on a renderer of an offscreen context; false without GL.
bool PrepareSprite(std::shared_ptr<TSprite>* sprite) {
    static TOffscreenGLContext* context = [] {
        auto* c = new TOffscreenGLContext();
        c->Create(320, 240);
        return c;
    }();
    if (!context->IsValid()) return false;
    context->MakeCurrent();
    TDisplayHost::Set(context);
    TRenderer::ShutDown();
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->GetDisplayHandler()->SetDisplay(320, 240);
    renderer->SetClippingRectangle(TURect(0, 0, 320, 240));
    *sprite = TSprite::Create(0, TTexture::Create(64, 64, true));
    (*sprite)->mDrawSpec.mMatrix[2] = TVec3(100, 100, 1);
    return true;
}

void BM_SpriteHitTest(benchmark::State& state) {
    std::shared_ptr<TSprite> sprite;
    if (!PrepareSprite(&sprite)) {
        state.SkipWithError("no GL context");
        return;
    }
    int32_t const threshold = int32_t(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(sprite->HitTest(TPoint(110, 110), TDrawSpec(), threshold, 0));
    sprite.reset();
    TRenderer::ShutDown();
    TDisplayHost::Set(nullptr);
}
BENCHMARK(BM_SpriteHitTest)->Arg(-1)->Arg(128);

}  // namespace
