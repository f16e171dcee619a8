// zrText: a text placed inside its parent by "box_flags" (centred or at the far edge on each
// axis) that lets clicks through and, with "clipped", may draw over the whole screen.
#pragma once

#include "binding/zrclassreg.h"
#include "widgets/text.h"

QM_DECLARE_WINDOW_FACTORY(zrText)

class zrText : public TText {
    QM_DECLARE_WINDOW_CLASS(zrText)
public:
    ZR_DECLARE_AUTOREG
    zrText() : TText(false) {}
    ~zrText() override = default;

    void Init(TWindowStyle& style) override;
    void Draw() override;
    bool OnMouseDown(TPoint const& point) override;

    bool m_Unclipped = false;
};
