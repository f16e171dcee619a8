// TWindow: the tree itself (adoption, search, flags, geometry, hit testing) and the default
// behaviour of every virtual operation.
#include "windows/window.h"

#include <algorithm>

#include "windows/modalwindow.h"
#include "windows/screen.h"
#include "windows/windowanim.h"
#include "windows/windowmanager.h"
#include "windows/windowspider.h"

// Keeps the window tree consistent: a window deletes its children, finds its modal layer by
// climbing the parent links, and asks the window manager for a redraw when its size, position or
// visibility changes. The modal layer keeps a register of opaque windows that cover it, so changes
// to flags, size or parent have to update that register. Apart from the hover handler, the mouse
// and key handlers here decline the event. The visitors at the end work through ForEachChild,
// whose forward walk tolerates the removal of the visited child.
bool gIgnoreNextChar = false;

namespace {

uint32_t sWindowId = 0;

void InvalidateScreen() {
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->InvalidateScreen();
}

}  // namespace

TWindow* TWindowDynamicCreate() { return new TWindow(); }
intptr_t TWindow::ClassId() { return reinterpret_cast<intptr_t>(&TWindowDynamicCreate); }
char const* TWindow::GetTypeName() const { return "TWindow"; }
bool TWindow::IsKindOf(intptr_t id) const { return id == ClassId(); }

TWindow::TWindow() : mId(sWindowId++) {}

TWindow::~TWindow() {
    if (mAnim) mAnim->DetachWindow();
    InvalidateScreen();
    if (TModalWindow* modal = FindParentModal()) modal->SetOpaqueChild(this, false);
    while (!mChildren.empty()) {
        TWindow* child = mChildren.front();
        mChildren.pop_front();
        // Clearing the link first stops the child's destructor from climbing to a modal layer
        // whose own members are already gone, as is the case when this window is that modal.
        child->mParent = nullptr;
        delete child;
    }
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->OnDestroyWindow(this);
}

TWindow* TWindow::CreateFromId(intptr_t id) {
    if (id == 0) return nullptr;
    // A class without a factory is identified by its ClassId function, which answers its own
    // address; the same call made through the factory type tells the two apart.
    TWindow* created = reinterpret_cast<TWindowFactory>(id)();
    if (reinterpret_cast<intptr_t>(created) == id) return nullptr;
    return created;
}

bool TWindow::OnNewParent() { return true; }
void TWindow::Draw() {}
void TWindow::PostDraw() {}
void TWindow::OnParentModalPopped() {}
void TWindow::SetScroll(float, float) {}
bool TWindow::OnMessage(TMessage*) { return false; }
bool TWindow::OnTaskAnimate() { return false; }
bool TWindow::OnMouseDown(TPoint const&) { return false; }
bool TWindow::OnExtendedMouseEvent(TPoint const&, TEvent::EOtherMouseCode) { return false; }
bool TWindow::OnMouseUp(TPoint const&) { return false; }
bool TWindow::OnMouseMove(TPoint const&) { return false; }
bool TWindow::OnMouseLeave() { return false; }
bool TWindow::CanAcceptFocus() { return false; }
bool TWindow::OnChar(char) { return false; }
bool TWindow::OnUTF8Char(str) { return false; }
bool TWindow::OnKeyDown(char, unsigned int) { return false; }
bool TWindow::OnKeyUp(char) { return false; }
void TWindow::OnSetFocus(TWindow*) {}
void TWindow::OnKillFocus(TWindow*) {}
bool TWindow::Init() { return false; }

bool TWindow::OnMouseHover(TPoint const& point) {
    TWindowManager* manager = TWindowManager::GetInstance();
    return manager && manager->OnMouseHover(this, point);
}

// --- tree ---

bool TWindow::AdoptChild(TWindow* child, bool init) {
    // A window already in the list is not added twice, but its OnNewParent still runs when init is
    // set. The child must have left its former parent through OrphanChild, since only this list is
    // checked.
    if (std::find(mChildren.begin(), mChildren.end(), child) == mChildren.end()) {
        mChildren.push_front(child);
        child->mParent = this;
    }
    if (init && !child->OnNewParent()) {
        child->mParent = nullptr;
        mChildren.remove(child);
        child->SetWindowSize(child->GetWindowWidth(), child->GetWindowHeight());
        return false;
    }
    return true;
}

void TWindow::OrphanChild(TWindow* child) {
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it != mChildren.end()) {
        mChildren.erase(it);
        InvalidateScreen();
    }
    // The whole subtree leaves the modal layer: an opaque grandchild must not keep it opaque.
    if (TModalWindow* modal = child->FindParentModal()) UnregisterOpaque(modal, child);
    // This comes last because FindParentModal above climbs through mParent. The child is not
    // deleted, so the caller takes it over.
    child->mParent = nullptr;
}

void TWindow::UnregisterOpaque(TModalWindow* modal, TWindow* window) {
    modal->SetOpaqueChild(window, false);
    for (TWindow* grandchild : window->mChildren) UnregisterOpaque(modal, grandchild);
}

void TWindow::DestroyAllChildren() {
    ChildrenDelete spider(this, TWindowManager::GetInstance());
    ForEachChild(&spider, false);
}

void TWindow::ForEachChild(TWindowSpider* spider, bool reverse) {
    if (reverse) {
        for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
            if (!spider->Process(*it)) return;
        }
        return;
    }
    for (auto it = mChildren.begin(); it != mChildren.end();) {
        // The iterator moves on before the visit, so a visitor such as ChildrenDelete may remove
        // the visited child. The reverse walk has no such step and needs the list left alone.
        TWindow* child = *it++;
        if (!spider->Process(child)) return;
    }
}

TModalWindow* TWindow::FindParentModal() const {
    for (TWindow* w = mParent; w; w = w->mParent) {
        if (w->mFlags & kModal) return ::GetCast<TModalWindow>(w);
    }
    return nullptr;
}

// The window itself is tested first, then its children depth-first, newest first. Depth 0 tests
// this window alone; -1 never counts down to 0 and so searches the whole subtree.
TWindow* TWindow::GetChildWindow(str const& name, int depth) {
    if (mName == name) return this;
    if (depth == 0) return nullptr;
    for (TWindow* child : mChildren) {
        if (TWindow* found = child->GetChildWindow(name, depth - 1)) return found;
    }
    return nullptr;
}

// --- identity and flags ---

str TWindow::GetIdString() const { return str::getFormatted("%8x", mId); }

void TWindow::SetFlags(unsigned int flags) {
    uint32_t old = mFlags;
    // The low byte stays as it was, and bits above 0xFFFF are dropped: 0x800 on a window holding
    // 0x103 gives 0x803, which also clears kVisible and so asks for a redraw.
    mFlags = (flags & 0xFF00u) | (old & 0xFFu);
    if ((old ^ mFlags) & kVisible) InvalidateScreen();
    if (TModalWindow* modal = FindParentModal()) {
        UpdateOpaqueRegistration(modal->GetWindowWidth(), modal->GetWindowHeight());
    }
}

void TWindow::UpdateOpaqueRegistration(unsigned int refWidth, unsigned int refHeight) {
    TModalWindow* modal = FindParentModal();
    if (!modal) return;
    // An opaque window is registered only at exactly the reference size: with 800 by 600 as
    // reference, one of 800 by 599 is unregistered.
    bool opaque = (mFlags & kOpaque) && GetWindowWidth() == refWidth && GetWindowHeight() == refHeight;
    modal->SetOpaqueChild(this, opaque);
}

// --- geometry ---

void TWindow::GetClientRect(TRect* rect) const {
    *rect = TRect(0, 0, int32_t(GetWindowWidth()), int32_t(GetWindowHeight()));
}

void TWindow::GetWindowRect(TRect* rect) const {
    *rect = mRect;
    // Each rect is relative to its parent, so the offsets add up: a child at (10, 5) in a window
    // at (100, 50) on a screen at (0, 0) ends up at (110, 55).
    for (TWindow* w = mParent; w; w = w->mParent) rect->Offset(w->mRect.left, w->mRect.top);
}

void TWindow::ClientToParent(TPoint* point) const {
    point->x += mRect.left;
    point->y += mRect.top;
}

void TWindow::ClientToScreen(TPoint* point) const {
    TRect r;
    GetWindowRect(&r);
    point->x += r.left;
    point->y += r.top;
}

void TWindow::ScreenToClient(TPoint* point) const {
    TRect r;
    GetWindowRect(&r);
    point->x -= r.left;
    point->y -= r.top;
}

void TWindow::SetWindowPos(int x, int y) {
    mRect = TRect(x, y, x + mRect.Width(), y + mRect.Height());
    InvalidateScreen();
}

void TWindow::SetWindowSize(unsigned int width, unsigned int height) {
    mRect.right = mRect.left + int32_t(width);
    mRect.bottom = mRect.top + int32_t(height);
    InvalidateScreen();
    if (!FindParentModal()) return;
    TWindowManager* manager = TWindowManager::GetInstance();
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    if (screen) {
        UpdateOpaqueRegistration(screen->GetWindowWidth(), screen->GetWindowHeight());
    } else {
        FindParentModal()->SetOpaqueChild(this, false);
    }
}

void TWindow::FitToChildren() {
    // The present size is the starting value, so the window can grow but not shrink: at 200 by
    // 100, a child reaching to x 260 and y 80 makes it 260 by 100.
    GetLargest largest{int32_t(GetWindowWidth()), int32_t(GetWindowHeight())};
    ForEachChild(&largest, false);
    SetWindowSize(unsigned(largest.mRight), unsigned(largest.mBottom));
}

// --- hit testing ---

bool TWindow::IsShown() const {
    if (!(mFlags & kVisible)) return false;
    // What lies above a modal window does not count: a modal is shown by its own flag alone.
    if (mFlags & kModal) return true;
    for (TWindow* w = mParent; w; w = w->mParent) {
        if (!(w->mFlags & kVisible)) return false;
        if (w->mFlags & kModal) break;
    }
    return true;
}

TWindow* TWindow::NextChildWindowFromPoint(TPoint const& point, TChildIterator from) {
    for (auto it = from; it != mChildren.end(); ++it) {
        TWindow* child = *it;
        if (child->IsShown() && child->mRect.Contains(point)) return child;
    }
    return this;
}

TWindow* TWindow::ChildWindowFromPoint(TPoint const& point, int depth) {
    // Running out of depth gives null, not the last window reached: depth 1 answers this window
    // only when no shown child lies under the point. A negative depth sets no limit.
    if (depth == 0) return nullptr;
    TWindow* child = NextChildWindowFromPoint(point, mChildren.begin());
    if (child == this) return this;
    TPoint inner(point.x - child->mRect.left, point.y - child->mRect.top);
    return child->ChildWindowFromPoint(inner, depth - 1);
}

// --- animation ---

TWindowAnim* TWindow::GetWindowAnim() {
    if (mAnim) return mAnim;
    TModalWindow* modal = ::GetCast<TModalWindow>(this);
    if (!modal) modal = FindParentModal();
    // Without a modal layer there is no task list to run the task; the window stays still.
    if (!modal) return nullptr;
    // Created on first use and kept in mAnim until the task dies or StopWindowAnimation runs; the
    // task's destructor clears the pointer.
    mAnim = new TWindowAnim(this);
    modal->AdoptTask(mAnim);
    mAnim->SetClock(modal->GetClock());
    return mAnim;
}

void TWindow::StartWindowAnimation(int periodMs, bool repeat, bool fromNow, bool catchUp) {
    if (TWindowAnim* anim = GetWindowAnim()) anim->SetDelay(unsigned(periodMs), repeat, fromNow, catchUp);
}

void TWindow::StopWindowAnimation() {
    if (!mAnim) return;
    // The task is not deleted here; with no window its Animate returns false. A later start
    // creates a new task, because mAnim is null again.
    mAnim->DetachWindow();
    mAnim = nullptr;
}

// --- visitors ---

bool ChildrenDelete::Process(TWindow* window) {
    // Orphaning comes first, as it needs the parent link to unregister opaque windows. With a
    // manager the deletion waits for ClearDestroyedWindows.
    mParent->OrphanChild(window);
    if (mManager) {
        mManager->SafeDestroyWindow(window);
    } else {
        delete window;
    }
    return true;
}

bool GetLargest::Process(TWindow* window) {
    mRight = std::max(mRight, window->GetRect().right);
    mBottom = std::max(mBottom, window->GetRect().bottom);
    return true;
}

bool TWindowClearFlags::Process(TWindow* window) {
    // Bits of the low byte survive whatever the mask says, because SetFlags keeps them.
    window->SetFlags(window->GetFlags() & mMask);
    if (mRecursive) window->ForEachChild(this, false);
    return true;
}

bool TModalPoppedSpider::Process(TWindow* window) {
    // Descendants are told before the window itself.
    TModalPoppedSpider children;
    window->ForEachChild(&children, false);
    window->OnParentModalPopped();
    return true;
}
