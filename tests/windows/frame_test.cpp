// Frame drawing: the throttle, what is drawn from the modal stack, clipping and the outline.
#include "windowfixture.h"

namespace {

// Draws nothing and instead appends itself to a shared log, so the log's order is the drawing
// order.
class TDrawProbe : public TWindow {
public:
    explicit TDrawProbe(std::vector<TWindow*>* log) : mLog(log) {}
    void Draw() override { mLog->push_back(this); }
    // Called once the probe has its parent. The change of flag then has to reach the modal window
    // above, whose own kOpaque flag the tests check.
    void MakeOpaque() { SetFlags(GetFlags() | kOpaque); }
    std::vector<TWindow*>* mLog;
};

}  // namespace

class FrameTest : public WindowManagerTest {
protected:
    TDrawProbe* Probe(TWindow* parent, TRect r) {
        return static_cast<TDrawProbe*>(AddChild(parent, r, new TDrawProbe(&drawn)));
    }
    // The clock is set before the event because the manager compares it with the time of the last
    // frame when idle arrives. Times must therefore rise within a test.
    void Idle(uint32_t at) {
        gTestNow = at;
        Send(TEvent::kIdle);
    }
    std::vector<TWindow*> drawn;
};

TEST_F(FrameTest, TwoInvalidationsWithinTheForegroundPeriodGiveOneFrame) {
    // A new manager starts with an invalid screen, so the first idle draws without being asked.
    Idle(1000);
    EXPECT_EQ(renderer.frames, 1);
    manager->InvalidateScreen();
    Idle(1005);
    manager->InvalidateScreen();
    // Eleven milliseconds after the frame at 1000 is still too early, and 1012 is just enough.
    // Both invalidations are pending by then and share that one frame.
    Idle(1011);
    EXPECT_EQ(renderer.frames, 1);
    Idle(1012);  // the second change is drawn once the period has passed
    EXPECT_EQ(renderer.frames, 2);
    Idle(1100);  // nothing changed: no frame
    EXPECT_EQ(renderer.frames, 2);
}

TEST_F(FrameTest, InTheBackgroundFramesComeEvery200Ms) {
    host.foreground = false;
    Idle(1000);
    manager->InvalidateScreen();
    // 199 ms after the last frame nothing is drawn, while 200 ms is enough. The limit is
    // inclusive, as it is in the foreground.
    Idle(1199);
    EXPECT_EQ(renderer.frames, 1);
    Idle(1200);
    EXPECT_EQ(renderer.frames, 2);
}

TEST_F(FrameTest, NoFramesWhileDrawingIsDisabledOrBeginDrawFails) {
    // The first frame is already due, so the switch alone holds it back, and the request is kept
    // for later.
    manager->SetDrawingDisabled(true);
    Idle(1000);
    EXPECT_EQ(renderer.frames, 0);
    manager->SetDrawingDisabled(false);
    renderer.beginSucceeds = false;
    Idle(1100);
    EXPECT_TRUE(manager->IsScreenInvalid());  // a failed frame is tried again
    renderer.beginSucceeds = true;
    Idle(1200);
    EXPECT_EQ(renderer.frames, 1);
    EXPECT_FALSE(manager->IsScreenInvalid());
}

TEST_F(FrameTest, AnOpaqueFullScreenModalHidesTheScreen) {
    TDrawProbe* onScreen = Probe(screen, TRect(0, 0, 100, 100));
    TModalWindow* dialog = new TModalWindow();
    manager->PushModal(dialog);
    // The probe covers the whole 800 by 600 screen. That and its opaque flag make the dialog
    // opaque, so drawing can start at the dialog and skip what lies below.
    TDrawProbe* background = Probe(dialog, TRect(0, 0, 800, 600));
    background->MakeOpaque();
    EXPECT_TRUE(dialog->GetFlags() & TWindow::kOpaque);
    Idle(1000);
    EXPECT_EQ(drawn, (std::vector<TWindow*>{background}));

    // Once the background leaves, the screen shows through again.
    drawn.clear();
    dialog->OrphanChild(background);
    delete background;
    // The dialog's flag is derived from its children and must be worked out again when one leaves.
    // A stale flag would keep the screen from being drawn.
    EXPECT_FALSE(dialog->GetFlags() & TWindow::kOpaque);
    Idle(1100);
    EXPECT_EQ(drawn, (std::vector<TWindow*>{onScreen}));
}

TEST_F(FrameTest, AnOpaqueBackgroundInsideAPanelLeavesWithThePanel) {
    TDrawProbe* onScreen = Probe(screen, TRect(0, 0, 100, 100));
    TModalWindow* dialog = new TModalWindow();
    manager->PushModal(dialog);
    TWindow* panel = AddChild(dialog, TRect(0, 0, 800, 600));
    // The panel itself is not opaque. The dialog finds the opaque window one level further down,
    // so removing the panel has to clear the flag too.
    Probe(panel, TRect(0, 0, 800, 600))->MakeOpaque();
    EXPECT_TRUE(dialog->GetFlags() & TWindow::kOpaque);
    dialog->DestroyAllChildren();
    EXPECT_FALSE(dialog->GetFlags() & TWindow::kOpaque);
    Idle(1000);
    EXPECT_EQ(drawn, (std::vector<TWindow*>{onScreen}));
}

TEST_F(FrameTest, ChildrenDrawOldestFirstAndHiddenOnesNot) {
    TDrawProbe* a = Probe(screen, TRect(0, 0, 10, 10));
    TDrawProbe* b = Probe(screen, TRect(0, 0, 10, 10));
    TDrawProbe* c = Probe(screen, TRect(0, 0, 10, 10));
    // Clearing the flags removes kVisible along with the rest, so b is skipped while its siblings
    // keep their order.
    b->SetFlags(0);
    Idle(1000);
    EXPECT_EQ(drawn, (std::vector<TWindow*>{a, c}));
}

TEST_F(FrameTest, WindowsAreClippedToTheirParentsVisibleArea) {
    // Rectangles are relative to the parent. The second probe lands at 150 to 250 and is cut to
    // 150 to 200 by its parent's edge. The spy inside it gets the same area, and the third, at 400
    // to 410, lies wholly outside and is not drawn.
    TDrawProbe* parent = Probe(screen, TRect(100, 100, 200, 200));
    TDrawProbe* partly = Probe(parent, TRect(50, 50, 150, 150));
    TDrawProbe* outside = Probe(parent, TRect(300, 300, 310, 310));
    struct ClipSpy : TDrawProbe {
        using TDrawProbe::TDrawProbe;
        void Draw() override {
            clip = TFrameRenderer::Get()->GetClippingRectangle();
            TDrawProbe::Draw();
        }
        TURect clip;
    };
    auto* spy = new ClipSpy(&drawn);
    AddChild(partly, TRect(0, 0, 100, 100), spy);
    Idle(1000);
    EXPECT_EQ(drawn, (std::vector<TWindow*>{parent, partly, spy}));
    EXPECT_EQ(spy->clip, TURect(150, 150, 200, 200));
    // This clip covers the corner from 0 to 10, which the outside probe at 400 does not touch.
    // DoDraw still returns true, so an empty clip is not a failure.
    renderer.clips.push_back(TURect(0, 0, 10, 10));
    EXPECT_TRUE(outside->DoDraw(TWindow::kDrawNormal));  // counts as drawn, draws nothing
    EXPECT_EQ(drawn.size(), 3u);
}

TEST_F(FrameTest, TheScreenFillsTheViewportOnlyWhileOnTop) {
    Idle(1000);
    EXPECT_EQ(renderer.fills, (std::vector<TURect>{TURect(0, 0, 800, 600)}));
    renderer.fills.clear();
    manager->PushModal(new TModalWindow());
    Idle(1100);
    EXPECT_TRUE(renderer.fills.empty());
}

TEST_F(FrameTest, OutlineFramesTheWindowUnderTheMouse) {
    AddChild(screen, TRect(10, 20, 110, 70));
    manager->SetOutlineUnderMouse(true);
    Idle(1000);
    Send(TEvent::kMouseMove, 50, 50);
    // Drops the fills of the first frame, so the list below holds just the frame drawn after the
    // mouse moved.
    renderer.fills.clear();
    Idle(1100);
    // After the viewport fill come the top, right, bottom and left edges, each two pixels thick
    // and inside the window. For the window from 10, 20 to 110, 70, the top runs from 20 to 22 and
    // the right from 108 to 110.
    EXPECT_EQ(renderer.fills, (std::vector<TURect>{TURect(0, 0, 800, 600), TURect(10, 20, 110, 22), TURect(108, 20, 110, 70),
                                                   TURect(10, 68, 110, 70), TURect(10, 20, 12, 70)}));
}

TEST_F(FrameTest, TopModalOnlyDrawsJustTheTop) {
    Probe(screen, TRect(0, 0, 10, 10));
    TModalWindow* dialog = new TModalWindow();
    manager->PushModal(dialog);
    TDrawProbe* inDialog = Probe(dialog, TRect(0, 0, 10, 10));
    manager->SetTopModalOnly(true);
    Idle(1000);
    EXPECT_EQ(drawn, (std::vector<TWindow*>{inDialog}));
}

namespace {

// Adds the target calls to the base recorder's list, so their order relative to BeginDraw and
// EndDraw can be checked.
class TTargetRenderer : public TRecordingFrameRenderer {
public:
    bool BeginRenderTarget(std::shared_ptr<TTexture> const&, int mode) override {
        calls.push_back("BeginRenderTarget" + std::to_string(mode));
        return true;
    }
    void EndRenderTarget() override { calls.push_back("EndRenderTarget"); }
    void CopyToTarget(std::shared_ptr<TTexture> const&) override { calls.push_back("CopyToTarget"); }
};

}  // namespace

TEST_F(FrameTest, WithAScreenTargetTheScreenShowsTheCachedLayerAndEvent17ReleasesIt) {
    TTargetRenderer targetRenderer;
    TFrameRenderer::Set(&targetRenderer);
    int texture = 0;
    // The address of a local int serves as a non-null texture handle, and the empty deleter keeps
    // the shared pointer from freeing it. It must not be dereferenced, which holds here because
    // the renderer ignores its texture arguments.
    manager->SetScreenTarget(std::shared_ptr<TTexture>(reinterpret_cast<TTexture*>(&texture), [](TTexture*) {}));
    TDrawProbe* onScreen = Probe(screen, TRect(0, 0, 10, 10));
    TModalWindow* dialog = new TModalWindow();
    manager->PushModal(dialog);
    TDrawProbe* inDialog = Probe(dialog, TRect(0, 0, 10, 10));
    Idle(1000);
    // The layers below the top are rendered into the target before the real frame begins. The
    // frame then copies that target and draws the dialog over it.
    EXPECT_EQ(targetRenderer.calls, (std::vector<std::string>{"BeginRenderTarget0", "EndRenderTarget", "BeginDraw",
                                                              "CopyToTarget", "EndDraw"}));
    EXPECT_EQ(drawn, (std::vector<TWindow*>{onScreen, inDialog}));  // the screen, then the live top
    Send(17);
    EXPECT_FALSE(manager->GetScreenTarget());
    // The replacement renderer is local to this test, so the fixture's own must be back in place
    // before it goes out of scope.
    TFrameRenderer::Set(&renderer);
}
