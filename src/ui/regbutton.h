// tRegButton: a game button whose look comes from an animation: it places itself by the
// animation's registration points and shows the animation in its normal, pressed and
// rollover layers.
#pragma once

#include "ui/zrbutton.h"

QM_DECLARE_WINDOW_FACTORY(tRegButton)

class tRegButton : public tZRButton {
    QM_DECLARE_WINDOW_CLASS(tRegButton)
public:
    ZR_DECLARE_AUTOREG
    tRegButton() = default;
    ~tRegButton() override = default;

    void Init(TWindowStyle& style) override;
    // The layer images may reach beyond the button's own rectangle.
    void Draw() override;
};
