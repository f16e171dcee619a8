// TWindowManager: the window-message queue with its delivery rules, and the drawing of a frame
// from the modal stack.
#include "graphics/framerenderer.h"
#include "windows/modalwindow.h"
#include "foundation/platformbase.h"
#include "windows/screen.h"
#include "windows/windowmanager.h"
#include "windows/windowmanagerhost.h"
#include "windows/windowmessage.h"
#include "windows/windowscriptlink.h"
#include "windows/windowspider.h"

namespace {

// Smallest gap between two drawn frames, in units of Timer(): after a frame at 1000, a foreground
// call at 1011 is turned away and one at 1012 may draw.
constexpr uint32_t kForegroundFramePeriod = 12;
constexpr uint32_t kBackgroundFramePeriod = 200;

}  // namespace

// --- messages ---

void TWindowManager::PostWindowMessage(TMessage* message) {
    if (message) mMessageQueue.push_back(message);
}

void TWindowManager::DispatchMessages() {
    // Each message leaves the queue before it is handled, so a handler may post more, and those
    // are delivered in this same loop. A quit message ends the loop with the rest still queued.
    while (!mMessageQueue.empty() && !mQuitting) {
        TMessage* message = mMessageQueue.front();
        mMessageQueue.pop_front();
        DispatchWindowMessage(message);
    }
}

// Takes the message over: every path deletes it or hands it on. The order is quit, the message's
// own target, the hooks, then the focus window or, without one, the top modal window. Type and
// target are read from the outer message, not from one it carries.
void TWindowManager::DispatchWindowMessage(TMessage* message) {
    TMessage* unwrapped = UnwrapWindowMessage(message);
    if (GetMessageType(message) == kWindowMessageQuitNow) {
        DeleteWindowMessage(message);
        // Set before Exit because Exit can return, as the default host's does without a platform;
        // DispatchMessages then still stops.
        mQuitting = true;
        TWindowManagerHost::Get()->Exit(0);
        return;
    }
    if (TWindow* target = GetMessageTarget(message)) {
        target->SendWindowMessage(message);
        return;
    }
    for (TMessageHook* hook : mMessageHooks) {
        // Hooks see the carried message, but the outer one is what gets deleted. The first hook to
        // return true ends delivery.
        if (hook->HandleMessage(unwrapped)) {
            DeleteWindowMessage(message);
            return;
        }
    }
    if (TWindow* receiver = mFocus ? mFocus : GetTopModalWindow()) {
        receiver->SendWindowMessage(message);
        return;
    }
    DeleteWindowMessage(message);
}

void TWindowManager::OnScriptMessage(TMessage* message, TLuaFunction* command) {
    if (mScript) {
        mScript->OnMessage(message, command);
    } else if (message) {
        // With no script to pass it to, the message ends here and has to be freed.
        DeleteWindowMessage(message);
    }
}

// Offers the message to this window and then to its parents, up to and including the first modal
// one. The message is freed as soon as one accepts it, so it must not be touched after that.
void TWindow::SendWindowMessage(TMessage* message) {
    TWindow* root = this;
    for (TWindow* w = this; w; w = w->GetParent()) {
        if (w->OnMessage(message)) {
            DeleteWindowMessage(message);
            return;
        }
        root = w;
        if (w->GetFlags() & kModal) break;
    }
    // The climb ran out of parents without meeting a modal window, so neither a default focus nor
    // the script gets the message.
    if (!(root->GetFlags() & kModal)) {
        DeleteWindowMessage(message);
        return;
    }
    TModalWindow* modal = ::GetCast<TModalWindow>(root);
    // The modal window's default focus gets a last chance before the script, and unlike the
    // windows on the way up it receives the unwrapped message.
    if (modal && modal->GetDefaultFocus() &&
        modal->GetDefaultFocus()->OnMessage(UnwrapWindowMessage(message))) {
        DeleteWindowMessage(message);
        return;
    }
    if (TWindowManager* manager = TWindowManager::GetInstance()) {
        manager->OnScriptMessage(message, nullptr);
    } else {
        DeleteWindowMessage(message);
    }
}

// --- drawing ---

void TWindowManager::DrawStack() {
    mModalPopped = false;
    TWindowManagerHost* host = TWindowManagerHost::Get();
    // These early returns leave mScreenInvalid set, so the wanted frame is drawn by a later call.
    if (mDrawingDisabled || !mScreenInvalid || !host->GetDisplayReady()) return;
    uint32_t period = host->IsForeground() ? kForegroundFramePeriod : kBackgroundFramePeriod;
    uint32_t now = TPlatformBase::Timer();
    if (now < mLastDrawTime + period) return;
    mLastDrawTime = now;
    // The stack is checked before its bottom window is touched.
    if (mModalStack.empty() || !mModalStack.front()) return;
    if (TModalWindow* bottom = mModalStack.back()) {
        // DoDraw sets kDrawnCached in the cached pass and skips marked windows in the live pass,
        // so marks from the previous frame must not carry over.
        TWindowClearFlags clear(~uint32_t(TWindow::kDrawnCached), true);
        clear.Process(bottom);
    }
    host->RunPlatformTasks(TTask::kDrawContext);
    // Tasks may have changed the stack, so it is checked again before its front is used.
    if (mModalStack.empty() || !mModalStack.front()) return;
    mModalStack.front()->DoModalProcess(TTask::kDrawContext);

    TFrameRenderer* renderer = TFrameRenderer::Get();
    if (mScreenTarget) {
        // With a target, the cached layers go into the texture first, then the screen is drawn,
        // then the live parts of the top modal window. If the target cannot be begun, only the
        // cached pass is skipped.
        if (renderer->BeginRenderTarget(mScreenTarget, 0)) {
            DrawLayer(TWindow::kDrawCached);
            renderer->EndRenderTarget();
        }
        if (!renderer->BeginDraw(false)) return;
        // Cleared only once drawing has begun, so a failed BeginDraw keeps the request, and before
        // any window draws, so an InvalidateScreen made while drawing asks for another frame.
        mScreenInvalid = false;
        if (mScreen) mScreen->DoDraw(TWindow::kDrawNormal);
        DrawLayer(TWindow::kDrawLive);
    } else {
        if (!renderer->BeginDraw(false)) return;
        mScreenInvalid = false;
        DrawLayer(TWindow::kDrawNormal);
    }
    for (TWindow* overlay : mOverlayWindows) overlay->DoDraw(TWindow::kDrawNormal);
    if (mOutlineUnderMouse && mMouseWindow) DrawOutline();
    renderer->EndDraw(true);
}

void TWindowManager::DrawOutline() {
    TFrameRenderer* renderer = TFrameRenderer::Get();
    TRect screen;
    if (mScreen) mScreen->GetWindowRect(&screen);
    renderer->PushClippingRectangle(TURect(screen));
    renderer->PushViewport(screen);
    TRect r;
    mMouseWindow->GetWindowRect(&r);
    TColor yellow(1, 1, 0, 1);
    // Four strips, 2 units thick, lie just inside the window's edges: for a window from (10, 20)
    // to (110, 70) the top one covers y 20 to 22 and the right one x 108 to 110.
    renderer->FillRect(TURect(r.left, r.top, r.right, r.top + 2), yellow);
    renderer->FillRect(TURect(r.right - 2, r.top, r.right, r.bottom), yellow);
    renderer->FillRect(TURect(r.left, r.bottom - 2, r.right, r.bottom), yellow);
    renderer->FillRect(TURect(r.left, r.top, r.left + 2, r.bottom), yellow);
    renderer->PopViewport();
    renderer->PopClippingRectangle();
}

void TWindowManager::DrawLayer(TWindow::EDrawMode mode) {
    if (mModalPopped || mModalStack.empty()) return;
    TModalWindow* top = mModalStack.front();
    if (!top) return;
    if (mode == TWindow::kDrawLive || mTopModalOnly) {
        top->DoDraw(mode);
        return;
    }
    // Searches from the top down for an opaque modal window of the screen's size, since it hides
    // all below it. With a dialog over such a window over a third, drawing starts at the middle
    // one; if none is found, at the bottom.
    auto start = std::prev(mModalStack.end());
    for (auto it = mModalStack.begin(); it != mModalStack.end(); ++it) {
        TModalWindow* modal = *it;
        if (modal && (modal->GetFlags() & TWindow::kOpaque) && mScreen &&
            modal->GetWindowWidth() == mScreen->GetWindowWidth() &&
            modal->GetWindowHeight() == mScreen->GetWindowHeight()) {
            start = it;
            break;
        }
    }
    // From the start up to the top: the list runs from the top down, so walk it backwards.
    for (auto it = start;; --it) {
        TModalWindow* modal = *it;
        bool isTop = it == mModalStack.begin();
        // The cached pass leaves out the top window, which the live pass draws.
        if (modal && !(mode == TWindow::kDrawCached && isTop)) modal->DoDraw(mode);
        // A pop during DoDraw may have removed this entry, so the flag is tested before the
        // iterator moves; isTop was worked out beforehand for the same reason.
        if (mModalPopped || isTop) break;
    }
}

bool TWindow::DoDraw(EDrawMode mode) {
    if (!(mFlags & kVisible)) return false;
    if (mode == kDrawCached) {
        // A cached layer is drawn in this pass only if its parent was already marked, so the marks
        // spread from parent to child.
        if (!(mFlags & kCachedLayer) || !mParent || !(mParent->mFlags & kDrawnCached)) return false;
        mFlags |= kDrawnCached;
    } else if (mode == kDrawLive && (mFlags & kDrawnCached)) {
        // Returning here leaves out the whole subtree, not just this window.
        return false;
    }
    TFrameRenderer* renderer = TFrameRenderer::Get();
    TRect screenRect;
    GetWindowRect(&screenRect);
    TURect clip;
    clip.Intersect(renderer->GetClippingRectangle(), screenRect);
    if (clip.IsEmpty()) return true;
    renderer->PushViewport(screenRect);
    renderer->PushClippingRectangle(clip);
    Draw();
    // Children are drawn last to first, so the first in the list ends up on top. Modal children
    // are left to DrawLayer, which draws them from the stack.
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        if (!((*it)->mFlags & kModal)) (*it)->DoDraw(mode);
    }
    PostDraw();
    renderer->PopViewport();
    renderer->PopClippingRectangle();
    return true;
}
