// The sliding transition window.
#include "ui/transitionwindow.h"

#include "audio/sfxmanager.h"
#include "lua/message.h"
#include "ui/windowhelpers.h"
#include "windows/windowanim.h"
#include "windows/windowmanager.h"
#include "windows/windowmessage.h"
#include "windows/windowstyle.h"

// Slides a window in from the left and out again, then asks its parent to close. Init parks it one
// width to the left and starts the slide in. OnTaskAnimate moves it and advances the mode, while
// SetMode, called from outside, starts the way out or an immediate close.
QM_IMPLEMENT_WINDOW_CLASS(tTransitionWindow, zrWindow)
ZR_IMPLEMENT_AUTOREG(tTransitionWindow, "tTransitionWindow")

void tTransitionWindow::Init(TWindowStyle& style) {
    TWindow::Init(style);
    SetName("transition");
    m_SpeedIn = float(style.GetNumber("speed_in", 50));
    m_SpeedOut = float(style.GetNumber("speed_out", 50));
    m_AccelIn = float(style.GetNumber("accel_in", 3));
    m_AccelOut = float(style.GetNumber("accel_out", 3));
    // The width is known only after TWindow::Init. At 400 wide with the default speeds the steps
    // are 53, 56, 59 and so on, and the seventh lands on 0.
    m_Targeter.m_Position = tVector2<float>(-float(GetWindowWidth()), 0);
    MoveToTargeter();
    g_SFXManager.PlaySFX("audio/sfx/dialog_slide", false);
    SetMode(kModeMovingIn);
    StartWindowAnimation(16, true, false, true);
}

// The position is kept, so a slide out can begin halfway through the slide in. The speed must be
// loaded anew, since Update goes on raising it even while the window rests at its target.
void tTransitionWindow::SetMode(TMODE mode) {
    m_Mode = mode;
    if (mode == kModeMovingIn) {
        m_Targeter.m_Target = tVector2<float>(0, 0);
        m_Targeter.m_Speed = m_SpeedIn;
        m_Targeter.m_Acceleration = m_AccelIn;
    } else if (mode == kModeMovingOut) {
        m_Targeter.m_Target = tVector2<float>(-float(GetWindowWidth()), 0);
        m_Targeter.m_Speed = m_SpeedOut;
        m_Targeter.m_Acceleration = m_AccelOut;
    }
}

bool tTransitionWindow::OnTaskAnimate() {
    m_Targeter.Update();
    MoveToTargeter();
    switch (m_Mode) {
        case kModeMovingIn:
            RedrawScreen();
            if (m_Targeter.IsDone()) m_Mode = kModeArrived;
            break;
        case kModeMovingOut:
            RedrawScreen();
            if (m_Targeter.IsDone()) {
                // Leaving kModeMovingOut before posting means that later steps do not post a
                // second close message.
                m_Mode = kModeClosed;
                PostCloseToParent();
            }
            break;
        // Closes at this step without waiting for the targeter to arrive.
        case kModeCloseNow:
            RedrawScreen();
            m_Mode = kModeClosed;
            PostCloseToParent();
            break;
        default:
            break;
    }
    return true;
}

void tTransitionWindow::MoveToTargeter() {
    TPoint p = TPointFromVector2(m_Targeter.m_Position);
    SetWindowPos(p.x, p.y);
}

// The message is addressed to the parent, the dialog that holds this window; without a parent or a
// manager nothing is posted.
void tTransitionWindow::PostCloseToParent() {
    TWindow* parent = GetParent();
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!parent || !manager) return;
    TMessage* close = NewWindowMessage(TMessage::kCloseWindow, parent->GetIdString());
    SetMessageTarget(close, parent);
    manager->PostWindowMessage(close);
}
