// The masked game button.
#include "ui/zrbutton.h"

#include "gfx/cursormanager.h"
#include "windows/windowstyle.h"

// Limits a button's presses to its mask and changes the cursor on rollover. Init loads the cursor
// name and the optional mask from the style. OnMouseDown consults the mask, while the other mouse
// events go straight to TButton.
QM_IMPLEMENT_WINDOW_CLASS(tZRButton, TButton)
ZR_IMPLEMENT_AUTOREG(tZRButton, "tZRButton")

void tZRButton::Init(TWindowStyle& style) {
    TButton::Init(style);
    m_CursorName = style.GetString("cursor", "");
    if (m_CursorName.empty()) m_CursorName = "cursor";
    str maskName = style.GetString("mask", "");
    if (!maskName.empty()) m_Mask.Load(maskName);
}

bool tZRButton::TestMousePoint(TPoint const& point) const {
    return m_Mask.Empty() || m_Mask.Hit(point);
}

bool tZRButton::OnMouseDown(TPoint const& point) {
    // A press off the mask is refused before TButton sees it, so it cannot start a click.
    if (!TestMousePoint(point)) return false;
    return TButton::OnMouseDown(point);
}

bool tZRButton::OnMouseUp(TPoint const& point) { return TButton::OnMouseUp(point); }
bool tZRButton::OnMouseMove(TPoint const& point) { return TButton::OnMouseMove(point); }
bool tZRButton::OnMouseLeave() { return TButton::OnMouseLeave(); }

void tZRButton::StateUpdate(EMouseState newState, EMouseState oldState) {
    TButton::StateUpdate(newState, oldState);
    // True only on the change into rollover, so the cursor is not activated again by updates that
    // stay within it.
    bool entered = (newState & kRollover) && !(oldState & kRollover);
    if (entered && !m_CursorName.empty()) gCursorManager.ActivateCursor(m_CursorName);
}
