// tZRButton: the game's button. It accepts clicks only on the opaque part of its mask image
// (when it has one) and switches the mouse cursor when the pointer comes over it.
#pragma once

#include "binding/zrclassreg.h"
#include "foundation/str.h"
#include "gfx/clickmask.h"
#include "widgets/button.h"

QM_DECLARE_WINDOW_FACTORY(tZRButton)

class tZRButton : public TButton {
    QM_DECLARE_WINDOW_CLASS(tZRButton)
public:
    ZR_DECLARE_AUTOREG
    tZRButton() = default;
    ~tZRButton() override = default;

    void Init(TWindowStyle& style) override;
    bool OnMouseDown(TPoint const& point) override;
    bool OnMouseUp(TPoint const& point) override;
    bool OnMouseMove(TPoint const& point) override;
    bool OnMouseLeave() override;
    void StateUpdate(EMouseState newState, EMouseState oldState) override;

    // True without a mask; otherwise only on a set mask pixel (button coordinates).
    bool TestMousePoint(TPoint const& point) const;

    str m_CursorName;
    tClickMask m_Mask;
};
