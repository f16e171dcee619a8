// tTextSpec: the layout of a speech or floating text: box, font, colours, outline, anchoring,
// clamping and the two speech-bubble definitions. Actors and scenes keep one each; scripts
// change it through a table of the keys read by ModifyFromLua.
#pragma once

#include "binding/zrenums.h"
#include "binding/zrlua.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "util/vector2.h"

class zrLuaTable;
template <typename T>
struct TypeWrapper;

struct tTextSpec {
    struct tBubble {
        str m_image;
        int m_box[4] = {0, 0, 0, 0};  // left, top, right, bottom in pixels of the bubble image
        tVector2<float> m_mouth;      // the pixel where the bubble's tail ends
    };

    tTextSpec() { Wipe(); }
    void Wipe();
    // Changes only the fields whose keys the table holds.
    void ModifyFromLua(zrLuaTable& table);
    // The bubble flags of "bubble": a boolean 0 or 1, a number its integer value, else 0 (logged).
    static int GetBubbleField(zrLuaTable& table);
    // The bubble whose box the laid-out text fits (0, then 1); 0 when neither does.
    int PickBubbleDef(str const& text) const;
    // The outline markup prefix for the text, or empty without an outline.
    str OutlineDesc(TColor const* color) const;

    int Width() const { return m_box[2] - m_box[0]; }
    int Height() const { return m_box[3] - m_box[1]; }

    int m_box[4];
    unsigned m_flags;
    str m_font;
    int m_lineHeight;
    int m_linePadding;
    TColor m_color;
    bool m_fixed;
    int m_bubbleFlags;
    tBubble m_bubbles[2];
    tVector2<float> m_mouthInActor;
    TColor m_outlineColor;
    int m_outlineSize;
    int m_clamp;
    int m_anchor;
    int m_halign;
    float m_angle;
};

// Script argument: a table applied over the defaults of Wipe; anything else gives the defaults.
tTextSpec Get(TypeWrapper<tTextSpec>, zrLua& L, int index);
