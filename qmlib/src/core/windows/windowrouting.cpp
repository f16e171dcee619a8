// TWindow::HandleEvent: an event's way through the tree. The window under the point gets it
// first; an unhandled event falls through to whatever is drawn beneath at that point, then to
// the enclosing window, up to the modal root, where unhandled releases and key-downs become
// kPressAnyKey messages.
#include <algorithm>

#include "windows/window.h"
#include "windows/windowmanager.h"
#include "windows/windowmessage.h"

namespace {

char KeyChar(TEvent const* e) { return static_cast<char>(e->code & 0xFF); }

bool TakeIgnoredChar() {
    if (!gIgnoreNextChar) return false;
    gIgnoreNextChar = false;
    return true;
}

void PostPressAnyKey(str const& name) {
    if (TWindowManager* manager = TWindowManager::GetInstance()) {
        manager->PostWindowMessage(NewWindowMessage(kWindowMessagePressAnyKey, name));
    }
}

}  // namespace

bool TWindow::HandleEvent(TEvent const* e, bool focusSet) {
    TPoint point(e->x, e->y);
    bool handled = false;
    switch (e->type) {
    case TEvent::kMouseDown: handled = OnMouseDown(point); break;
    case TEvent::kOtherMouse:
        handled = OnExtendedMouseEvent(point, static_cast<TEvent::EOtherMouseCode>(e->code));
        break;
    case TEvent::kMouseUp: handled = OnMouseUp(point); break;
    case TEvent::kMouseMove: handled = OnMouseMove(point); break;
    case TEvent::kMouseHover: handled = OnMouseHover(point); break;
    case TEvent::kKeyDown: handled = OnKeyDown(KeyChar(e), unsigned(e->modifiers)); break;
    case TEvent::kKeyUp: handled = OnKeyUp(KeyChar(e)); break;
    case TEvent::kChar: handled = TakeIgnoredChar() || OnChar(KeyChar(e)); break;
    case TEvent::kUnicodeChar:
        if (TakeIgnoredChar()) {
            handled = true;
        } else {
            str text = str::from_utf32(unsigned(e->code));
            handled = OnUTF8Char(text) || (text.length() == 1 && OnChar(KeyChar(e)));
        }
        break;
    default: break;
    }

    // A press gives the focus to the nearest window on its chain, below the modal root, that
    // takes the focus on a press.
    if (e->type == TEvent::kMouseDown && !focusSet) {
        for (TWindow* w = this; w && !(w->mFlags & kModal); w = w->mParent) {
            if (!(w->mFlags & kTakesFocus)) continue;
            if (TWindowManager* manager = TWindowManager::GetInstance()) {
                TWindow* previous = manager->GetFocus();
                manager->SetFocusWindow(w);
                w->OnSetFocus(previous);
            }
            focusSet = true;
            break;
        }
    }

    if (handled) return true;
    if (mFlags & kModal) {
        if (TWindowManager::OverlayMouseEvents()) return false;
        if (e->type == TEvent::kMouseUp) PostPressAnyKey("mouse:up");
        if (e->type == TEvent::kKeyDown) PostPressAnyKey(str("raw:") + KeyChar(e));
        return false;
    }
    return PassEventOn(e, focusSet);
}

bool TWindow::PassEventOn(TEvent const* e, bool focusSet) {
    if (!mParent) return false;
    TEvent copy = *e;
    bool withPoint = TEvent::IsMouseType(e->type);
    if (withPoint) {
        copy.x += mRect.left;
        copy.y += mRect.top;
    }
    TPoint inParent(copy.x, copy.y);
    auto self = std::find(mParent->mChildren.begin(), mParent->mChildren.end(), this);
    auto behind = self == mParent->mChildren.end() ? self : std::next(self);
    TWindow* sibling = mParent->NextChildWindowFromPoint(inParent, behind);
    if (sibling == mParent) return mParent->HandleEvent(&copy, focusSet);
    TPoint inSibling(inParent.x - sibling->mRect.left, inParent.y - sibling->mRect.top);
    TWindow* target = sibling->ChildWindowFromPoint(inSibling, -1);
    if (!target) target = sibling;
    if (withPoint) {
        TPoint p(inParent);
        mParent->ClientToScreen(&p);
        target->ScreenToClient(&p);
        copy.x = p.x;
        copy.y = p.y;
    }
    return target->HandleEvent(&copy, focusSet);
}
