// The menu's particle effect window.
#include "frontend/menuparty.h"

#include "graphics/renderer.h"
#include "windows/modalwindow.h"
#include "windows/windowstyle.h"

// Plays one particle system at a fixed offset, advancing it on animation ticks by the time gained
// on the parent modal's clock and drawing it within a 2D pass.
QM_IMPLEMENT_WINDOW_CLASS(tMenuParty, TWindow)
ZR_IMPLEMENT_AUTOREG(tMenuParty, "tMenuParty")

void tMenuParty::Init(TWindowStyle& style) {
    TWindow::Init(style);
    m_Offset = TVec3(float(style.GetNumber("px", 0)), float(style.GetNumber("py", 0)), 0);
    str file = style.GetString("file", "");
    if (!file.empty()) m_System.Init(file);
    // Taken before the animation starts, so the first step does not count the clock's earlier
    // time.
    m_LastStep = ClockNow();
    StartWindowAnimation(20, true, true, false);
}

uint32_t tMenuParty::ClockNow() const {
    TModalWindow* modal = FindParentModal();
    return modal ? modal->GetClock()->GetTime() : 0;
}

bool tMenuParty::OnTaskAnimate() {
    uint32_t now = ClockNow();
    // Unsigned subtraction keeps the step right when the clock wraps.
    m_System.Update(int(now - m_LastStep));
    m_LastStep = now;
    return true;
}

void tMenuParty::Draw() {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer || !renderer->Begin2d()) return;
    m_System.Draw(m_Offset);
    renderer->End2d();
}
