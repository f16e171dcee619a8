// The gliding window.
#include "ui/animatedwindow.h"

#include "audio/sfxmanager.h"
#include "ui/windowhelpers.h"
#include "windows/windowanim.h"
#include "windows/windowmanager.h"
#include "windows/windowstyle.h"

// Glides a window from a start point to a desired one. Init reads both points from the style and
// places the window, then each OnTaskAnimate call steps the targeter and copies its position to
// the window. On arrival the finish script runs and the mode changes, which ends the redraw
// requests.
QM_IMPLEMENT_WINDOW_CLASS(tAnimatedWindow, zrWindow)
ZR_IMPLEMENT_AUTOREG(tAnimatedWindow, "tAnimatedWindow")

void tAnimatedWindow::Init(TWindowStyle& style) {
    TWindow::Init(style);
    SetName("transition");
    m_DesiredX = float(style.GetNumber("desired_x", 0));
    m_DesiredY = float(style.GetNumber("desired_y", 0));
    m_StartX = float(style.GetNumber("x", 0));
    m_StartY = float(style.GetNumber("y", 0));
    m_Speed = float(style.GetNumber("speed", 50));
    m_Accel = float(style.GetNumber("accel", 3));
    m_OnFinish = style.GetString("on_finish", "");
    str sound = style.GetString("sound", "");
    if (!sound.empty()) g_SFXManager.PlaySFX(sound, false);

    m_Targeter.m_Position = tVector2<float>(m_StartX, m_StartY);
    MoveToTargeter();
    SetMode(kModeMovingIn);
    StartWindowAnimation(16, true, true, false);
    m_FirstStepPending = true;
}

// Only kModeMovingIn loads the targeter, and the glide starts from the position it holds at that
// moment; other modes leave target and speed alone.
void tAnimatedWindow::SetMode(TMODE mode) {
    m_Mode = mode;
    if (mode != kModeMovingIn) return;
    m_Targeter.m_Target = tVector2<float>(m_DesiredX, m_DesiredY);
    m_Targeter.m_Speed = m_Speed;
    m_Targeter.m_Acceleration = m_Accel;
}

bool tAnimatedWindow::OnTaskAnimate() {
    // The timing set up in Init is replaced once, on the first step.
    if (m_FirstStepPending) {
        if (TWindowAnim* anim = GetWindowAnim()) anim->SetDelay(16, true, false, true);
        m_FirstStepPending = false;
    }
    m_Targeter.Update();
    MoveToTargeter();
    if (m_Mode != kModeMovingIn) return true;

    RedrawScreen();
    // IsDone compares exactly, which works because Update lands on the target. The mode change
    // below keeps the script from running again at the next step.
    if (m_Targeter.IsDone()) {
        if (!m_OnFinish.empty()) {
            if (TWindowManager* manager = TWindowManager::GetInstance()) manager->DoLuaString(this, m_OnFinish);
        }
        SetMode(kModeArrived);
    }
    return true;
}

void tAnimatedWindow::MoveToTargeter() {
    TPoint p = TPointFromVector2(m_Targeter.m_Position);
    SetWindowPos(p.x, p.y);
}
