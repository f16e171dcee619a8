// OutlineText: the game's "Text" window. It can draw an outline around its letters (an outline
// tag put in front of every text it is given) and can be turned by an angle.
#pragma once

#include "binding/zrclassreg.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "widgets/text.h"

class TTextGraphic;

// The outline markup that precedes a text; empty for size <= 0.
str OutlineDesc(TColor colour, int size);
// Turns the graphic by angle about the centre of its text bounds; a null graphic is ignored.
void SpinGraphic(TTextGraphic* graphic, float angle);

QM_DECLARE_WINDOW_FACTORY(OutlineText)

class OutlineText : public TText {
    QM_DECLARE_WINDOW_CLASS(OutlineText)
public:
    ZR_DECLARE_AUTOREG
    OutlineText() : TText(false) {}
    ~OutlineText() override = default;

    void Init(TWindowStyle& style) override;
    void PostChildrenInit(TWindowStyle& style) override;
    void SetText(str text) override;

    TColor m_OutlineColor;
    int m_OutlineSize = 0;
    float m_TextAngle = 0;
};
