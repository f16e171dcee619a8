// Text: laying out a paragraph in the built-in font, rasterising glyphs without the span
// cache, and drawing a laid-out paragraph into a texture with the cache warm.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "frameglcontext.h"
#include "graphics/displayhost.h"
#include "text/fontdata.h"
#include "gl/gldisplayhandler.h"
#include "text/minivecdraw.h"
#include "text/mvecfont.h"
#include "linux/offscreenglcontext.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "text/textgraphic.h"

namespace {

// Measures text work at several depths: RenderText for layout alone, DrawUncached for one glyph,
// and Draw for a paragraph or whole frames. Layout runs without any GL setup here. The two texture
// cases go through PrepareGL, while the two frame cases get their renderer and rasteriser from
// PrepareTextFrameRenderer and give them back through ReleaseTextFrameRenderer. Text, fonts and
// textures are prepared before each timed loop.
char const* const kParagraph =
    "The lighthouse keeper counted the <b>ships</b> that passed each night, writing their "
    "names in a book whose pages had gone soft with the damp. <i>Some nights</i> there were "
    "none, and he wrote the weather instead: wind from the west, rain by midnight, a long "
    "swell that made the lamp room hum. <font color='a03020'>In spring</font> the gulls came "
    "back and argued on the gallery rail until dawn.";

// Lets unique_ptr release a text through TTextGraphic::Destroy instead of a plain delete.
struct TTextDeleter {
    void operator()(TTextGraphic* t) const { TTextGraphic::Destroy(t); }
};

TOffscreenGLContext* Context() {
    // The lambda runs on the first call only, so every later caller gets the same context, which
    // is kept until the process ends.
    static TOffscreenGLContext* context = [] {
        auto* c = new TOffscreenGLContext();
        c->Create(320, 240);
        return c;
    }();
    return context;
}

// Makes the context current and registers it as display host before the renderer is fetched, and
// shuts down any earlier renderer first. An invalid context returns false before any of that state
// is touched.
bool PrepareGL() {
    TOffscreenGLContext* context = Context();
    if (!context->IsValid()) return false;
    context->MakeCurrent();
    TDisplayHost::Set(context);
    TRenderer::ShutDown();
    TRenderer::GetInstance()->GetDisplayHandler()->SetDisplay(320, 240);
    return true;
}

void BM_LayOutParagraph(benchmark::State& state) {
    std::unique_ptr<TTextGraphic, TTextDeleter> text(
        TTextGraphic::Create(kParagraph, 300, 400, 0, nullptr, 16, TColor(0, 0, 0, 1)));
    for (auto _ : state) {
        text->RenderText();
        benchmark::DoNotOptimize(text->GetLineCount());
    }
}
BENCHMARK(BM_LayOutParagraph);

void BM_RasteriseGlyphUncached(benchmark::State& state) {
    if (!PrepareGL()) {
        state.SkipWithError("no GL context");
        return;
    }
    TMvecFont* font = TFontData::GetShared()->GetMvec("__DEFAULT");
    unsigned char const* glyph = font->GetGlyphData(font->GetGlyphIndex('g'));
    auto texture = TTexture::Create(128, 128, true);
    TQmMiniVecDraw raster;
    raster.Calibrate();
    // An argument of 16 gives a scale of 16 * 4 / 180, about 0.356, and 64 gives about 1.422.
    raster.mScaleX = raster.mScaleY = float(state.range(0)) * 4.0f / 180.0f;
    raster.Start(20, 100, texture);
    raster.SetColor(1, TColor(0, 0, 0, 1), 1.0f);
    for (auto _ : state) raster.DrawUncached(glyph, 0, 0);
    raster.Stop();
    TRenderer::ShutDown();
}
BENCHMARK(BM_RasteriseGlyphUncached)->Arg(16)->Arg(64);

void BM_DrawParagraphToTexture(benchmark::State& state) {
    if (!PrepareGL()) {
        state.SkipWithError("no GL context");
        return;
    }
    TQmMiniVecDraw raster;
    raster.Calibrate();
    TQmMiniVecDraw::SetShared(&raster);
    std::unique_ptr<TTextGraphic, TTextDeleter> text(
        TTextGraphic::Create(kParagraph, 300, 400, 0, nullptr, 16, TColor(0, 0, 0, 1)));
    auto texture = TTexture::Create(320, 240, true);
    for (auto _ : state) text->Draw(TVec2(0, 0), 240, 1.0f, 0, 1.0f, texture);
    // The shared pointer refers to the local raster, so it must be cleared before this function
    // returns or it would dangle.
    TQmMiniVecDraw::SetShared(nullptr);
    TRenderer::ShutDown();
}
BENCHMARK(BM_DrawParagraphToTexture);

// Text whose glyphs are new every frame: the alphabet at a size not drawn before, twice, the
// second time from the glyph atlas, which takes the new glyphs first. The frame ends with a
// read-back so the GPU's share (and any wait for it) is measured too.
void BM_NewGlyphsFrame(benchmark::State& state) {
    // Starts empty and is filled by the helper, which takes it by reference; it is used below only
    // once the renderer is known to be non-null.
    std::unique_ptr<TQmMiniVecDraw> raster;
    TRenderer* renderer = PrepareTextFrameRenderer(state, raster);
    if (!renderer) return;
    TMvecFont* font = TFontData::GetShared()->GetMvec("__DEFAULT");
    std::vector<unsigned char const*> glyphs;
    for (char c = 'a'; c <= 'z'; ++c) glyphs.push_back(font->GetGlyphData(font->GetGlyphIndex(c)));
    std::vector<TColor32> pixel;
    int frame = 0;
    for (auto _ : state) {
        // Frame 0 draws at 10.00, frame 1 at 10.01 and frame 1999 at 29.99, after which the sizes
        // start again at 10.
        float const size = 10.0f + float(frame++ % 2000) * 0.01f;
        renderer->BeginDraw(false);
        renderer->Begin2d();
        raster->mScaleX = raster->mScaleY = size * 4.0f / 180.0f;
        raster->Start(10, 100, nullptr);
        raster->SetColor(1, TColor(1, 1, 1, 1), 1.0f);
        // The whole alphabet is drawn before any letter repeats. Letters are 60 apart, which puts
        // z at 1500, and the second pass is offset by 120.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < glyphs.size(); ++i) raster->Draw(glyphs[i], int(i) * 60, pass * 120);
        raster->Stop();
        renderer->End2d();
        renderer->EndDraw(false);
        renderer->GetDisplayHandler()->ReadPixels(TRect(0, 0, 1, 1), &pixel);
    }
    ReleaseTextFrameRenderer(raster);
}
// The fixed 1000 iterations stay below the 2000-step size cycle, so no size comes round again
// within a run.
BENCHMARK(BM_NewGlyphsFrame)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The peer comparison's text workload: 50 lines of 60 characters of a pangram in the built-in
// font at 12 px, drawn every frame on an 800 x 600 screen; the frame ends with a read-back so
// the GPU's share is measured too.
void BM_TextFrame(benchmark::State& state) {
    std::unique_ptr<TQmMiniVecDraw> raster;
    TRenderer* renderer = PrepareTextFrameRenderer(state, raster);
    if (!renderer) return;
    {
        // The string has 90 characters, so the largest start offset, 29, still leaves a full 60
        // for the line.
        std::string const base =
            "The quick brown fox jumps over the lazy dog, 0123456789 times. Pack my box with five dozen";
        // Declared in an inner block so that the texts are destroyed before
        // ReleaseTextFrameRenderer runs.
        std::vector<std::unique_ptr<TTextGraphic, TTextDeleter>> lines;
        for (int i = 0; i < 50; ++i)
            lines.emplace_back(TTextGraphic::Create(base.substr(size_t(i % 30), 60).c_str(), 800, 20, 0,
                                                    nullptr, 12, TColor(1, 1, 1, 1)));
        std::vector<TColor32> pixel;
        for (auto _ : state) {
            renderer->BeginDraw(false);
            renderer->Begin2d();
            renderer->FillRect(TURect(0, 0, 800, 600), TColor(0, 0, 0, 1));
            for (int i = 0; i < 50; ++i) lines[size_t(i)]->Draw(TVec2(0, float(i * 12)), 20, 1.0f, 0, 1.0f);
            renderer->End2d();
            renderer->EndDraw(false);
            renderer->GetDisplayHandler()->ReadPixels(TRect(0, 0, 1, 1), &pixel);
        }
        // One full-width rectangle per text line, using the same 12-pixel step as the drawing:
        // band 1 spans 12 to 24. They are built after the timed loop and so add nothing to the
        // result.
        std::vector<TRect> bands;
        for (int i = 0; i < 50; ++i) bands.emplace_back(0, i * 12, 800, i * 12 + 12);
        DumpFrameIfAsked(renderer, bands);
    }
    ReleaseTextFrameRenderer(raster);
}
BENCHMARK(BM_TextFrame)->Unit(benchmark::kMillisecond);

}  // namespace
