// Window helpers shared by the game's windows.
#include "ui/windowhelpers.h"

#include "windows/window.h"
#include "windows/windowmanager.h"

// Switches the enabled bit of windows without touching their other flags, converts between vector
// and point types, and requests screen redraws.
void EnableWindow(TWindow* window) {
    if (!window) return;
    window->SetFlags(window->GetFlags() | kWindowEnabledFlag);
}

void DisableWindow(TWindow* window) {
    if (!window) return;
    window->SetFlags(window->GetFlags() & ~kWindowEnabledFlag);
}

void SetWindowEnable(TWindow* window, bool enable) {
    if (enable) EnableWindow(window);
    else DisableWindow(window);
}

TVec2 TVecFromVector(tVector2<float> v) { return TVec2(v.x, v.y); }

// The cast drops the fraction, so -53.9 becomes -53. The gliding windows keep their float position
// in the targeter, so this loss does not add up over the steps.
TPoint TPointFromVector2(tVector2<float> const& v) {
    return TPoint(static_cast<int32_t>(v.x), static_cast<int32_t>(v.y));
}

tVector2<float> Vector2FromTPoint(TPoint const& p) {
    return tVector2<float>(static_cast<float>(p.x), static_cast<float>(p.y));
}

// Does nothing while there is no window manager.
void RedrawScreen() {
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->InvalidateScreen();
}
