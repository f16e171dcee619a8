// tTransitionWindow: slides a dialog in from the left when it opens and out again when it is
// asked to close, then posts the dialog's close message. zrModalWindow drives it by name.
#pragma once

#include "ui/targeter.h"
#include "ui/zrwindow.h"

QM_DECLARE_WINDOW_FACTORY(tTransitionWindow)

class tTransitionWindow : public zrWindow {
    QM_DECLARE_WINDOW_CLASS(tTransitionWindow)
public:
    ZR_DECLARE_AUTOREG
    tTransitionWindow() = default;
    ~tTransitionWindow() override = default;

    void Init(TWindowStyle& style) override;
    bool OnTaskAnimate() override;

    // 0 loads the slide-in target and speeds, 2 the slide-out ones; others set only the mode.
    void SetMode(TMODE mode);
    TMODE GetMode() const { return m_Mode; }

    TMODE m_Mode = kModeClosed;
    tTargeter m_Targeter;
    float m_SpeedIn = 50, m_AccelIn = 3, m_SpeedOut = 50, m_AccelOut = 3;

private:
    void MoveToTargeter();
    void PostCloseToParent();
};
