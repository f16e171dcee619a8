// zrWindow and the game's mouse-window claim.
#include "ui/zrwindow.h"

namespace {
// Holds one unowned window pointer that hovering sets and that leaving or destruction clears.
TWindow* gMouseWindow = nullptr;
}  // namespace

void SetMouseWindow(TWindow* window) { gMouseWindow = window; }

void DropMouseWindowClaim(TWindow* window) {
    // When another window has claimed in the meantime, a late leave or destructor must not wipe
    // out the newer claim.
    if (gMouseWindow == window) gMouseWindow = nullptr;
}

TWindow* GetMouseWindowClaim() { return gMouseWindow; }

QM_IMPLEMENT_WINDOW_CLASS(zrWindow, TWindow)
ZR_IMPLEMENT_AUTOREG(zrWindow, "zrWindow")

zrWindow::~zrWindow() { DropMouseWindowClaim(this); }

bool zrWindow::OnMouseMove(TPoint const&) {
    SetMouseWindow(this);
    return false;
}

bool zrWindow::OnMouseLeave() {
    DropMouseWindowClaim(this);
    return false;
}
