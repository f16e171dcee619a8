// TWindowManager: the modal stack, focus, mouse capture, deferred destruction, the script
// attachment and the routing of platform events into the window tree.
#include "windows/windowmanager.h"

#include <algorithm>

#include "graphics/framerenderer.h"
#include "text/minivecdraw.h"
#include "windows/modalwindow.h"
#include "foundation/platformbase.h"
#include "windows/screen.h"
#include "windows/windowmanagerhost.h"
#include "windows/windowmessage.h"
#include "windows/windowscriptlink.h"
#include "windows/windowspider.h"

namespace {

// Routes platform events into the window tree and manages the stack of modal layers, whose front
// is the top one. Handling an event starts by deleting the windows queued for destruction; then
// idle runs tasks and drawing, keys go to the focus window, and mouse events try listeners,
// overlays when enabled, and the top modal, in that order. Handlers may push or pop layers and
// drop listeners on the way, so popped windows are queued rather than deleted, and the listener
// walks check for changes after a step. A pushed modal becomes a child of the one below it.
TWindowManager* sInstance = nullptr;

void InvalidateManagerScreen() {
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->InvalidateScreen();
}

// The event's point moved into the window's own coordinates.
TEvent InWindow(TEvent e, TWindow* window) {
    TPoint p(e.x, e.y);
    window->ScreenToClient(&p);
    e.x = p.x;
    e.y = p.y;
    return e;
}

}  // namespace

TWindowManager::TWindowManager() {
    sInstance = this;
    TQmMiniVecDraw::SetTargetChangedHook(InvalidateManagerScreen);
}

TWindowManager::~TWindowManager() {
    for (TMessageHook* hook : mMessageHooks) delete hook;
    mMessageHooks.clear();
    mMouseListeners.clear();
    while (!mModalStack.empty()) _PopModal();
    // Popping only queues the windows, so the queue is emptied here, while sInstance is still set
    // and the window destructors can reach the manager.
    ClearDestroyedWindows();
    for (TWindow* overlay : mOverlayWindows) delete overlay;
    mOverlayWindows.clear();
    // Windows destroyed above post their kModalClosed messages here; they go with the rest.
    while (!mMessageQueue.empty()) {
        TMessage* message = mMessageQueue.front();
        mMessageQueue.pop_front();
        DeleteWindowMessage(message);
    }
    mScreenTarget.reset();
    // A manager built later may have replaced the pointer, and that one must stay.
    if (sInstance == this) sInstance = nullptr;
}

TWindowManager* TWindowManager::GetInstance() { return sInstance; }

bool TWindowManager::OverlayMouseEvents() {
    return TPlatformBase::GetConfig(TPlatformBase::kOverlayWindowMouseEvents, "").to_int() != 0;
}

// --- script ---

void TWindowManager::AttachWindowScript(TWindowScriptLink* script) {
    mScript = script;
    if (!script) return;
    script->AddWindowType("XSellWindow", XSellWindowClassId());
    if (TModalWindow* top = GetTopModalWindow()) script->PushWindow(top);
    RegisterScriptGlobals();
    if (TTask* task = script->GetTask()) TWindowManagerHost::Get()->AdoptPlatformTask(task);
}

void TWindowManager::AddWindowType(str const& name, intptr_t classId) {
    if (mScript) mScript->AddWindowType(name, classId);
}

bool TWindowManager::EnableStringTable(bool enable) {
    return mScript ? mScript->EnableStringTable(enable) : false;
}

void TWindowManager::DoLuaString(TWindow* parent, str const& code) {
    if (!mScript) return;
    mScript->PushWindow(parent);
    mScript->DoLuaString(code);
    mScript->PopWindow();
}

bool TWindowManager::OnMouseHover(TWindow* window, TPoint const& point) {
    return mHoverHandler && mHoverHandler->Hover(window, point);
}

// --- modal stack ---

TModalWindow* TWindowManager::GetTopModalWindow() const {
    return mModalStack.empty() ? nullptr : mModalStack.front();
}

void TWindowManager::TakeMouseListenersAway() {
    TWindowList taken;
    // The list is emptied before the calls, so an OnMouseLeave that adds or removes listeners does
    // not disturb this loop.
    taken.swap(mMouseListeners);
    for (TWindow* listener : taken) listener->OnMouseLeave();
}

void TWindowManager::PushModal(TModalWindow* modal) {
    mMouseWindow = nullptr;
    TakeMouseListenersAway();
    TModalWindow* previous = GetTopModalWindow();
    mModalStack.push_front(modal);
    if (previous) {
        // With init false OnNewParent is held back; it is called below, once focus and script know
        // the new layer.
        previous->AdoptChild(modal, false);
        previous->GetClock()->Pause();
    }
    TWindow* previousFocus = mFocus;
    // The focus is set before the call, because the modal may pass it on to its default focus
    // window.
    mFocus = modal;
    modal->OnSetFocus(previousFocus);
    if (mScript) mScript->NewModalWindow(modal);
    modal->OnNewParent();
    // A modal without a width takes over its parent's whole size, height included.
    if (modal->GetWindowWidth() == 0 && modal->GetParent()) {
        modal->SetWindowSize(modal->GetParent()->GetWindowWidth(), modal->GetParent()->GetWindowHeight());
    }
    InvalidateScreen();
}

void TWindowManager::SetScreen(TScreen* screen) {
    mScreen = screen;
    PushModal(screen);
    TRect viewport;
    TFrameRenderer::Get()->GetViewport(&viewport);
    screen->SetWindowSize(unsigned(viewport.Width()), unsigned(viewport.Height()));
    // PushModal has already called this once; the second call comes with the viewport size in
    // place.
    screen->OnNewParent();
}

void TWindowManager::_PopModal() {
    // The stack must not be empty; both callers test that. A null entry is merely removed.
    TModalWindow* top = mModalStack.front();
    if (!top) {
        mModalStack.pop_front();
        return;
    }
    if (top->GetParent()) top->GetParent()->OrphanChild(top);
    // Deletion is deferred, which keeps top usable below for DestroyTasks and the popped notice,
    // and keeps previousFocus valid when it lies in the popped layer.
    SafeDestroyWindow(top);
    mModalStack.pop_front();
    if (top == mScreen) mScreen = nullptr;
    top->DestroyTasks();
    if (TModalWindow* next = GetTopModalWindow()) {
        if (mScript) mScript->NewModalWindow(next);
        TWindow* previousFocus = mFocus;
        mFocus = next;
        next->OnSetFocus(previousFocus);
    } else if (mScript) {
        mScript->NewModalWindow(nullptr);
    }
    TModalPoppedSpider popped;
    top->ForEachChild(&popped, false);
    InvalidateScreen();
    mModalPopped = true;
}

bool TWindowManager::MatchesKey(TWindow* window, str const& key) const {
    // An id must be given with its padding: id 26 is "1a" after six spaces, eight characters in
    // all.
    return window->GetName() == key || window->GetIdString() == key;
}

void TWindowManager::PopModal(str const& key) {
    mMouseWindow = nullptr;
    bool found = false;
    // The search comes before any popping, so an unknown key removes nothing. With confirm above
    // options above the screen, the key "options" pops confirm and options and then starts the
    // screen's clock, which PushModal had paused.
    for (TWindow* w = GetTopModalWindow(); w && !found; w = w->GetParent()) found = MatchesKey(w, key);
    while (found && !mModalStack.empty()) {
        TModalWindow* top = mModalStack.front();
        bool last = top && MatchesKey(top, key);
        _PopModal();
        if (last) break;
    }
    // Popping the screen itself leaves no window whose clock could run.
    if (TModalWindow* top = GetTopModalWindow()) top->GetClock()->Start();
}

// --- mouse capture ---

void TWindowManager::AddMouseListener(TWindow* window) {
    if (std::find(mMouseListeners.begin(), mMouseListeners.end(), window) == mMouseListeners.end()) {
        mMouseListeners.push_front(window);
    }
}

void TWindowManager::RemoveMouseListener(TWindow* window) {
    auto it = std::find(mMouseListeners.begin(), mMouseListeners.end(), window);
    if (it == mMouseListeners.end()) return;
    mMouseListeners.erase(it);
    mListenersChanged = true;
}

// `it` is the entry a listener walk fetched before its step. When listeners were removed since,
// that entry may be gone, so it is looked up again by the window it held.
TWindowManager::TWindowList::iterator TWindowManager::NextListenerWindow(TWindowList::iterator it) {
    bool changed = mListenersChanged;
    mListenersChanged = false;
    if (!changed) return it;
    // Null means the step was the last one. If the saved window has been removed as well, find
    // returns end and the walk stops.
    if (!mNextListener) return mMouseListeners.end();
    return std::find(mMouseListeners.begin(), mMouseListeners.end(), mNextListener);
}

// --- deferred destruction ---

void TWindowManager::SafeDestroyWindow(TWindow* window) {
    // The pointer may refer to this window or to something inside it, so it is dropped without a
    // test.
    mMouseWindow = nullptr;
    // The list is not checked for duplicates and its entries are deleted later, so a window may be
    // handed over only once, after it has left its parent's list.
    mDestroyList.push_back(window);
    RemoveMessageTargetsIn(window);
    if (std::find(mMouseListeners.begin(), mMouseListeners.end(), window) != mMouseListeners.end()) {
        mMouseListeners.remove(window);
        mListenersChanged = true;
    }
}

void TWindowManager::RemoveMessageTargetsIn(TWindow* window) {
    for (TMessage* message : mMessageQueue) {
        // Climbing from the target also catches messages addressed to descendants of the window.
        for (TWindow* w = GetMessageTarget(message); w; w = w->GetParent()) {
            if (w == window) {
                SetMessageTarget(message, nullptr);
                break;
            }
        }
    }
}

void TWindowManager::ClearDestroyedWindows() {
    if (mDestroyList.empty()) return;
    mMouseWindow = nullptr;
    // A destructor may hand further windows over; they are deleted in the same pass.
    while (!mDestroyList.empty()) {
        TWindow* window = mDestroyList.front();
        // The entry leaves the list before the delete, so a destructor that hands over more
        // windows finds the list consistent.
        mDestroyList.pop_front();
        delete window;
    }
    InvalidateScreen();
}

void TWindowManager::OnDestroyWindow(TWindow* window) {
    mMouseWindow = nullptr;
    if (mFocus == window) mFocus = nullptr;
    RemoveMouseListener(window);
    // A message still addressed to a window that is going away is dispatched untargeted.
    for (TMessage* message : mMessageQueue) {
        if (GetMessageTarget(message) == window) SetMessageTarget(message, nullptr);
    }
    // A modal layer that names this window as its default focus must forget it, or its next
    // OnSetFocus would use a deleted window. The walk goes down the stack through the parent
    // links.
    for (TWindow* w = GetTopModalWindow(); w; w = w->GetParent()) {
        TModalWindow* modal = GetCast<TModalWindow>(w);
        if (!modal) break;
        if (modal->GetDefaultFocus() == window) modal->SetDefaultFocus(nullptr);
    }
}

// --- events ---

void TWindowManager::HandleEvent(TEvent* event) {
    if (event->type == TEvent::kIgnored) return;
    if (event->type == TEvent::kReleaseScreenTarget) mScreenTarget.reset();
    if (event->type == TEvent::kCloseRequest && mScript) mScript->Resume();
    ClearDestroyedWindows();
    if (mModalStack.empty()) return;
    TEvent copy = *event;
    TModalWindow* top = mModalStack.front();
    if (!top) {
        TWindowManagerHost::Get()->Exit(0);
        return;
    }
    switch (copy.type) {
    case TEvent::kIdle:
        // Tasks run first and the messages waiting after them are dispatched, so the frame can
        // show their effect; the second dispatch handles what drawing posted.
        top->DoModalProcess(TTask::kIdleContext);
        DispatchMessages();
        DrawStack();
        DispatchMessages();
        return;
    case TEvent::kRedraw:
        InvalidateScreen();
        DispatchMessages();
        DrawStack();
        DispatchMessages();
        return;
    case TEvent::kActivate:
        return;
    case TEvent::kKeyDown:
    case TEvent::kKeyUp:
    case TEvent::kChar:
    case TEvent::kUnicodeChar:
        (mFocus ? mFocus : top)->HandleEvent(&copy, false);
        DispatchMessages();
        return;
    case TEvent::kMouseLeave: {
        mListenersChanged = false;
        for (auto it = mMouseListeners.begin(); it != mMouseListeners.end();) {
            TWindow* listener = *it;
            // The successor is remembered both as an iterator and as a window, so
            // NextListenerWindow can find it again after a removal.
            auto next = std::next(it);
            mNextListener = next == mMouseListeners.end() ? nullptr : *next;
            listener->OnMouseLeave();
            // PushModal swaps the listener list away, so the iterators must not be used after a
            // layer change.
            if (GetTopModalWindow() != top) break;
            it = NextListenerWindow(next);
        }
        DispatchMessages();
        return;
    }
    default:
        break;
    }
    if (TEvent::IsMouseType(copy.type)) {
        RouteMouseEvent(*event, copy);
        return;
    }
    DispatchMessages();
    // The top is read again, because a dispatched message may have changed the stack.
    if (TModalWindow* current = GetTopModalWindow()) current->HandleEvent(event, false);
}

void TWindowManager::SetMouseWindow(TWindow* window) {
    mMouseWindow = window;
    if (mOutlineUnderMouse) InvalidateScreen();
}

void TWindowManager::RouteMouseEvent(TEvent const&, TEvent copy) {
    // An event that only told the listeners the pointer had left them, leaving none, goes on to
    // the window under the pointer: the click that follows a drag or a hover is not lost.
    if (!mMouseListeners.empty() && (RouteToListeners(copy) || !mMouseListeners.empty())) return;
    bool overlayMouse = OverlayMouseEvents();
    if (overlayMouse && RouteToOverlays(copy)) return;
    TModalWindow* top = GetTopModalWindow();
    TEvent inTop = InWindow(copy, top);
    TWindow* target = top->ChildWindowFromPoint(TPoint(inTop.x, inTop.y), -1);
    if (!target) target = top;
    SetMouseWindow(target);
    // Both conversions start from the screen coordinates in copy, not from the point already moved
    // into the top window.
    TEvent inTarget = InWindow(copy, target);
    if (target->HandleEvent(&inTarget, false)) {
        DispatchMessages();
        return;
    }
    if (overlayMouse && copy.type == TEvent::kMouseUp) {
        PostWindowMessage(NewWindowMessage(kWindowMessagePressAnyKey, "mouse:up"));
    }
    DispatchMessages();
}

bool TWindowManager::RouteToListeners(TEvent copy) {
    TModalWindow* top = GetTopModalWindow();
    mListenersChanged = false;
    TPoint p(copy.x, copy.y);
    bool delivered = false;
    for (auto it = mMouseListeners.begin(); it != mMouseListeners.end();) {
        TWindow* listener = *it;
        auto next = std::next(it);
        mNextListener = next == mMouseListeners.end() ? nullptr : *next;
        TRect r;
        listener->GetWindowRect(&r);
        bool deliver = true;
        if (!r.Contains(p)) {
            listener->OnMouseLeave();
            // A listener the pointer has left may remove itself in OnMouseLeave and then misses
            // the event; one that stays, as in a drag beyond its edge, still receives it.
            deliver = std::find(mMouseListeners.begin(), mMouseListeners.end(), listener) != mMouseListeners.end();
        }
        if (deliver) {
            TEvent inListener = InWindow(copy, listener);
            listener->HandleEvent(&inListener, false);
            delivered = true;
        }
        if (GetTopModalWindow() != top) {
            DispatchMessages();
            // After a layer change the event counts as used, even if nothing was delivered, and
            // the saved iterator is not touched again.
            return true;
        }
        it = NextListenerWindow(next);
    }
    DispatchMessages();
    return delivered;
}

bool TWindowManager::RouteToOverlays(TEvent copy) {
    for (TWindow* overlay : mOverlayWindows) {
        TEvent inOverlay = InWindow(copy, overlay);
        TWindow* hit = overlay->ChildWindowFromPoint(TPoint(inOverlay.x, inOverlay.y), -1);
        if (!hit) continue;
        TEvent inHit = InWindow(copy, hit);
        // The first overlay whose window handles the event ends the search; a refusal leaves it to
        // the next overlay and finally to the top modal.
        if (hit->HandleEvent(&inHit, false)) {
            SetMouseWindow(hit);
            DispatchMessages();
            return true;
        }
    }
    return false;
}
