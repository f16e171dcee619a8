// The sprite tree: building a scene child by child, hit tests against the bounds only and down
// to the pixel on an offscreen GL context, and whole 800 x 600 frames of N textured 64 x 64
// sprites (the peer comparison's quads workload).
#include <benchmark/benchmark.h>

#include <vector>

#include "frameglcontext.h"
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
BENCHMARK(BM_SpriteAddChildren)->Arg(16)->Arg(256)->Arg(10000);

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

// The quads workload's texture: RGB (x/64, y/64, 0.5), alpha 1 and 0.5 in a checkerboard.
std::shared_ptr<TTexture> QuadTexture() {
    std::shared_ptr<TTexture> texture = TTexture::Create(64, 64, true);
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    if (!texture || !texture->Lock(&pixels, &pitch)) return nullptr;
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x)
            pixels[y * pitch + x] = TColor32(uint8_t(x * 4), uint8_t(y * 4), 128, (x + y) % 2 ? 128 : 255);
    texture->Unlock();
    return texture;
}

// N sprites sharing one texture, sprite i with its top-left corner at ((i * 37) mod 736,
// (i * 53) mod 536), drawn as one tree each frame; the frame ends with a read-back so the
// GPU's share is measured too.
void BM_SpriteFrame(benchmark::State& state) {
    TRenderer* renderer = PrepareFrameRenderer();
    if (!renderer) {
        state.SkipWithError("no GL context");
        return;
    }
    {
        std::shared_ptr<TTexture> texture = QuadTexture();
        auto root = TSprite::Create(0);
        int const count = int(state.range(0));
        for (int i = 0; i < count; ++i) {
            auto sprite = TSprite::Create(0, texture);
            sprite->mDrawSpec.mMatrix[2] = TVec3(float((i * 37) % 736 + 32), float((i * 53) % 536 + 32), 1);
            root->AddChild(sprite);
        }
        std::vector<TColor32> pixel;
        for (auto _ : state) {
            renderer->BeginDraw(false);
            renderer->Begin2d();
            renderer->FillRect(TURect(0, 0, 800, 600), TColor(0, 0, 0, 1));
            root->Draw(TDrawSpec(), -1);
            renderer->End2d();
            renderer->EndDraw(false);
            renderer->GetDisplayHandler()->ReadPixels(TRect(0, 0, 1, 1), &pixel);
        }
        DumpFrameIfAsked(renderer);
    }
    ReleaseFrameRenderer();
}
BENCHMARK(BM_SpriteFrame)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
