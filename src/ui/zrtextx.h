// zrTextX: a text that ignores the mouse and does not scroll, so it stays put inside a
// scrolled window that moves it as a whole.
#pragma once

#include "binding/zrclassreg.h"
#include "widgets/text.h"

QM_DECLARE_WINDOW_FACTORY(zrTextX)

class zrTextX : public TText {
    QM_DECLARE_WINDOW_CLASS(zrTextX)
public:
    ZR_DECLARE_AUTOREG
    zrTextX() : TText(false) {}
    ~zrTextX() override = default;

    void Draw() override;
    void SetScroll(float x, float y) override;
    bool OnMouseDown(TPoint const& point) override;
    bool OnMouseMove(TPoint const& point) override;
};
