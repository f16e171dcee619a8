// tIntercept: an invisible window that claims the clicks falling on the opaque part of a mask
// image, so that clicks on the HUD's shapes do not reach the scene underneath.
#pragma once

#include "gfx/clickmask.h"
#include "ui/zrwindow.h"

QM_DECLARE_WINDOW_FACTORY(tIntercept)

class tIntercept : public zrWindow {
    QM_DECLARE_WINDOW_CLASS(tIntercept)
public:
    ZR_DECLARE_AUTOREG
    tIntercept() = default;
    ~tIntercept() override = default;

    void Init(TWindowStyle& style) override;
    bool OnMouseDown(TPoint const& point) override;
    bool OnMouseUp(TPoint const& point) override;
    bool OnMouseMove(TPoint const& point) override;
    bool OnMouseLeave() override;

    // On a set mask pixel (window coordinates); always false without a mask.
    bool TestMousePoint(TPoint const& point) const { return m_Mask.Hit(point); }

    tClickMask m_Mask;
};
