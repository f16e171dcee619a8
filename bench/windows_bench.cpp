// Benchmarks of the window system: routing a mouse event through a screen full of windows and
// drawing a frame of them through a renderer that only keeps the clip stack.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "graphics/framerenderer.h"
#include "windows/screen.h"
#include "foundation/timer.h"
#include "windows/windowmanager.h"

namespace {

// Builds a screen of panels with four child windows each and times two paths through
// TWindowManager: HandleEvent with a moving mouse, and InvalidateScreen followed by DrawStack.
// Both benchmarks make a TBenchScreen, whose constructor installs the renderer and this fake clock
// as globals before it creates a window, and whose destructor takes them out again. Code that asks
// the timer source sees time move only when BM_WindowFrame adds to gBenchNow.
uint32_t gBenchNow = 0;
uint32_t BenchClock() { return gBenchNow; }

class TClipOnlyRenderer : public TFrameRenderer {
public:
    bool BeginDraw(bool) override { return true; }
    void EndDraw(bool) override {}
    bool BeginRenderTarget(std::shared_ptr<TTexture> const&, int) override { return false; }
    void EndRenderTarget() override {}
    void PushViewport(TRect const&) override {}
    void PopViewport() override {}
    void GetViewport(TRect* r) override { *r = TRect(0, 0, 800, 600); }
    void PushClippingRectangle(TURect const& r) override { clips.push_back(r); }
    // The first rectangle stays on the stack, so an extra pop cannot empty it and
    // GetClippingRectangle can call back() without a check.
    void PopClippingRectangle() override { if (clips.size() > 1) clips.pop_back(); }
    TURect GetClippingRectangle() override { return clips.back(); }
    void FillRect(TURect const&, TColor const&) override {}
    void CopyToTarget(std::shared_ptr<TTexture> const&) override {}
    std::vector<TURect> clips{TURect(0, 0, 800, 600)};
};

// A screen with a grid of panels, each holding a few small windows.
struct TBenchScreen {
    // Panels form rows of ten: panel 23 lands at x = 3 * 80 = 240, y = 2 * 60 = 120. A hundred
    // panels cover the 800 by 600 view exactly; ten cover only its top row.
    explicit TBenchScreen(int panels) {
        TFrameRenderer::Set(&renderer);
        qmSetTimerSource(&BenchClock);
        screen = new TScreen();
        manager.SetScreen(screen);
        for (int i = 0; i < panels; ++i) {
            TWindow* panel = new TWindow();
            screen->AdoptChild(panel, false);
            panel->SetWindowPos((i % 10) * 80, (i / 10) * 60);
            panel->SetWindowSize(80, 60);
            for (int j = 0; j < 4; ++j) {
                TWindow* item = new TWindow();
                panel->AdoptChild(item, false);
                item->SetWindowPos(j * 20, 0);
                item->SetWindowSize(20, 60);
            }
        }
    }
    // This body runs before the members are destroyed, so manager goes away with the global
    // renderer already null.
    ~TBenchScreen() {
        TFrameRenderer::Set(nullptr);
        qmSetTimerSource(nullptr);
    }
    TClipOnlyRenderer renderer;
    TWindowManager manager;
    TScreen* screen = nullptr;
};

}  // namespace

static void BM_WindowMouseRouting(benchmark::State& state) {
    TBenchScreen bench(int(state.range(0)));
    TEvent move;
    move.type = TEvent::kMouseMove;
    int i = 0;
    for (auto _ : state) {
        // 37 shares no factor with 800, nor 53 with 600, so x repeats only after 800 events and y
        // after 600. Successive points lie far apart, (0, 0), (37, 53), (74, 106), which keeps
        // changing the window under the mouse.
        move.x = (i * 37) % 800;
        move.y = (i * 53) % 600;
        ++i;
        bench.manager.HandleEvent(&move);
    }
}
BENCHMARK(BM_WindowMouseRouting)->Arg(10)->Arg(100);

static void BM_WindowFrame(benchmark::State& state) {
    TBenchScreen bench(int(state.range(0)));
    for (auto _ : state) {
        gBenchNow += 20;
        bench.manager.InvalidateScreen();
        bench.manager.DrawStack();
    }
}
BENCHMARK(BM_WindowFrame)->Arg(10)->Arg(100);
