// The rollover window.
#include "frontend/rolloverwindow.h"

#include "ui/windowhelpers.h"
#include "widgets/text.h"
#include "windows/modalwindow.h"
#include "windows/windowmanager.h"
#include "windows/windowstyle.h"

// Turns pointer movement into enabling and disabling a named window of the enclosing modal. The
// first OnMouseMove activates the area and registers it as a mouse listener; a later move outside
// the client rectangle, or OnMouseLeave, undoes both. m_Active keeps the two steps paired, so each
// registration is removed once.
QM_IMPLEMENT_WINDOW_CLASS(TRolloverWindow, TWindow)

TRolloverWindow::~TRolloverWindow() {
    // While active, the manager still has this window registered as a listener, so the
    // registration must go before the object does.
    if (!m_Active) return;
    StopListening();
    Activate(false);
}

void TRolloverWindow::PostChildrenInit(TWindowStyle& style) {
    TWindow::PostChildrenInit(style);
    m_Activate = style.GetString("activate", "");
    m_Text = style.GetString("text", "");
}

void TRolloverWindow::StopListening() {
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->RemoveMouseListener(this);
}

bool TRolloverWindow::OnMouseMove(TPoint const& point) {
    if (!m_Active) {
        m_Active = true;
        if (TWindowManager* manager = TWindowManager::GetInstance()) manager->AddMouseListener(this);
        Activate(true);
        return false;
    }
    TRect client;
    GetClientRect(&client);
    // Right and bottom edges are exclusive: with left 0 and right 100, x = 99 is inside and x =
    // 100 is outside.
    bool inside = point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
    if (!inside) {
        StopListening();
        m_Active = false;
        Activate(false);
    }
    return false;
}

bool TRolloverWindow::OnMouseLeave() {
    if (m_Active) {
        StopListening();
        Activate(false);
        m_Active = false;
    }
    return false;
}

void TRolloverWindow::Activate(bool on) {
    TModalWindow* modal = FindParentModal();
    if (!m_Activate.empty() && modal) {
        if (TWindow* target = modal->GetChildWindow(m_Activate, -1)) {
            SetWindowEnable(target, on);
            if (on && !m_Text.empty())
                if (TText* text = ::GetCast<TText>(target)) text->SetText(m_Text);
        }
    }
    RedrawScreen();
}
