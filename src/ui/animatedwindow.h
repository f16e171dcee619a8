// tAnimatedWindow: a window that glides from its start position to a desired one, optionally
// playing a sound when it starts and running a Lua finish script once it arrives.
#pragma once

#include "foundation/str.h"
#include "ui/targeter.h"
#include "ui/zrwindow.h"

QM_DECLARE_WINDOW_FACTORY(tAnimatedWindow)

class tAnimatedWindow : public zrWindow {
    QM_DECLARE_WINDOW_CLASS(tAnimatedWindow)
public:
    ZR_DECLARE_AUTOREG
    tAnimatedWindow() = default;
    ~tAnimatedWindow() override = default;

    void Init(TWindowStyle& style) override;
    bool OnTaskAnimate() override;

    // 0 also loads the target, speed and acceleration from the style values.
    void SetMode(TMODE mode);
    TMODE GetMode() const { return m_Mode; }

    TMODE m_Mode = kModeMovingOut;
    tTargeter m_Targeter;
    bool m_FirstStepPending = false;
    float m_DesiredX = 0, m_DesiredY = 0;
    float m_StartX = 0, m_StartY = 0;
    float m_Speed = 50, m_Accel = 3;
    str m_OnFinish;

private:
    void MoveToTargeter();
};
