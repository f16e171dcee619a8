// The outlined, turnable text window.
#include "ui/outlinetext.h"

#include "lua/luaobject.h"
#include "text/textgraphic.h"
#include "windows/windowstyle.h"

// Puts an outline tag before each text and turns the result by an angle. Init reads both settings
// from the style. SetText then builds the tagged text and applies the rotation, which
// PostChildrenInit applies once more.
QM_IMPLEMENT_WINDOW_CLASS(OutlineText, TText)
ZR_IMPLEMENT_AUTOREG(OutlineText, "Text")

namespace {
// Truncates rather than rounds, so 0.5 gives 127, and limits the result to 0..255; the negated
// test also sends NaN to 0.
unsigned ChannelByte(float channel) {
    float scaled = channel * 255.0f;
    if (!(scaled > 0)) return 0;
    return scaled >= 255.0f ? 255u : unsigned(scaled);
}
}  // namespace

str OutlineDesc(TColor colour, int size) {
    if (size <= 0) return str();
    return str::getFormatted("<outline color=\"%02x%02x%02x\" size=%d\\>", ChannelByte(colour.r),
                             ChannelByte(colour.g), ChannelByte(colour.b), size);
}

void SpinGraphic(TTextGraphic* graphic, float angle) {
    if (!graphic) return;
    TRect bounds;
    graphic->GetTextBounds(&bounds, 1.0f);
    int centreX = (bounds.left + bounds.right) / 2;
    int centreY = (bounds.top + bounds.bottom) / 2;
    graphic->SetRotation(angle, unsigned(centreX), unsigned(centreY));
}

void OutlineText::Init(TWindowStyle& style) {
    // Outline and angle are read before TText::Init, so a SetText call made from there already
    // finds them.
    if (TLuaTable* font = style.GetTable("font")) {
        m_OutlineColor = font->GetColor("outline_color", TColor());
        m_OutlineSize = int(font->GetNumber("outline_size", 0));
        delete font;
    }
    m_TextAngle = float(style.GetNumber("textangle", 0));
    TText::Init(style);
}

void OutlineText::SetText(str text) {
    TText::SetText(OutlineDesc(m_OutlineColor, m_OutlineSize) + text);
    // A new text has new bounds, so the centre of rotation must be worked out again.
    SpinGraphic(GetTextGraphic(), m_TextAngle);
}

void OutlineText::PostChildrenInit(TWindowStyle& style) {
    TWindow::PostChildrenInit(style);
    SpinGraphic(GetTextGraphic(), m_TextAngle);
}
