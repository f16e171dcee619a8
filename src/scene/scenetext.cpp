// tScene: the texts it shows and looks up: the hover text over the actor under the pointer and
// its box (placed on the screen, coloured by the scripts), the conversation's choice list, the
// scene's string look-ups and the say spec they are laid out with.
#include "scene/scene.h"

#include "actors/girl.h"
#include "graphics/renderer.h"
#include "scene/scenestrings.h"
#include "text/textgraphic.h"

namespace {
// Shared by every scene. New colours show at the next DrawToolTipBox, new margins at the next
// PositionFloatText.
TColor gToolTipFillColor(0.7f, 0.7f, 0.7f, 1);
TColor gToolTipEdgeColor(0, 0, 0, 1);
int gToolTipExtraX = 4;
int gToolTipExtraY = 4;
}  // namespace

void SetToolTipFillColor(TColor c) { gToolTipFillColor = c; }
void SetToolTipEdgeColor(TColor c) { gToolTipEdgeColor = c; }
void SetToolTipMargins(int x, int y) {
    gToolTipExtraX = x;
    gToolTipExtraY = y;
}

// ---- hover text ----

void tScene::GenerateFloatText(tVector2<float> pos) {
    // Three cases: no actor under the point drops the text, the same actor as before just moves
    // it, and a new actor gets a new text.
    tGirl* actor = CheckScreenPoint(pos);
    if (!actor) {
        ExternalDumpFloatText();
        return;
    }
    if (actor == m_pHoverActor) {
        PositionFloatText(pos);
        return;
    }
    // The old actor is told that the pointer left before m_pHoverActor changes; the new one is
    // told last, once its text is in place.
    if (m_pHoverActor) m_pHoverActor->CallPointAtFn(false);
    m_pHoverActor = actor;
    if (zrLuaTable* table = actor->GetLuaObj()) {
        str name = table->getfield_as_string("point_at_name");
        if (!name.empty()) name = grabstring(name);
        TColor color, outline;
        bool const hasColor = GrabColorFromField(*table, "point_at_color", color);
        bool const hasOutline = GrabColorFromField(*table, "point_at_color_outline", outline);
        // A null colour or outline means that the script gave none; AssignFloatText then falls
        // back on the say spec.
        AssignFloatText(name, pos, hasColor ? &color : nullptr, hasOutline ? &outline : nullptr);
    }
    actor->CallPointAtFn(true);
}

void tScene::ExternalDumpFloatText() {
    if (m_pHoverActor) m_pHoverActor->CallPointAtFn(false);
    m_pHoverActor = nullptr;
    // The empty text makes AssignFloatText return before it uses the position, so {0, 0} places
    // nothing.
    AssignFloatText(str(), {0, 0}, nullptr, nullptr);
}

void tScene::AssignFloatText(str text, tVector2<float> pos, TColor const* color, TColor const* outline) {
    // The old text goes first, so an empty name leaves no text at all.
    m_pFloatText.reset();
    if (text.empty()) return;
    // The outline travels as a prefix inside the string itself, not as an argument of Create.
    str const prefix = m_saySpec.OutlineDesc(outline);
    m_pFloatText.reset(TTextGraphic::Create(prefix + text, 200, 30, 9, m_saySpec.m_font.c_str(),
                                            unsigned(m_saySpec.m_lineHeight), color ? *color : m_saySpec.m_color));
    PositionFloatText(pos);
}

void tScene::PositionFloatText(tVector2<float> pos) {
    if (!m_pFloatText) return;
    TRect bounds;
    m_pFloatText->GetTextBounds(&bounds, 1);
    bounds.right += int32_t(m_pFloatText->GetText().length());
    // Centres the 200 wide text area of AssignFloatText on the pointer (100 is its half) and ends
    // it 10 above: 30 of height plus 10 make 40.
    m_floatTextPos = {pos.x - 100, pos.y - 40};
    int32_t const x = int32_t(pos.x), y = int32_t(pos.y);
    int32_t const w = bounds.Width(), h = bounds.Height();
    // The box fits the measured text, not the whole text area. For a pointer at (400, 300), w =
    // 80, h = 20 and margins of 4 it spans 356 to 444 across and 266 to 294 down.
    m_floatBox = TRect(x - w / 2 - gToolTipExtraX, y - h - 10 - gToolTipExtraY, x + w / 2 + gToolTipExtraX,
                       y - 10 + gToolTipExtraY);
    TRect const before = m_floatBox;
    PushBoxBackOnScreen(m_floatBox, m_textBounds);
    // The text moves by the same amount as the box, or it would slip out of it at a screen edge. A
    // box from -14 to 74 is pushed right by 14 when the bounds start at 0, and the text follows by
    // 14.
    m_floatTextPos.x += float(m_floatBox.left - before.left);
    m_floatTextPos.y += float(m_floatBox.top - before.top);
}

// Moves the box without resizing it; one that lies within the bounds gets a zero offset. With
// bounds from 0 to 800, a box from 750 to 838 gets dx = -38 and ends at 712 to 800.
void PushBoxBackOnScreen(TRect& box, TRect const& bounds) {
    int32_t dx = 0, dy = 0;
    if (box.Width() > bounds.Width()) dx = (bounds.left + bounds.right) / 2 - box.Width() / 2 - bounds.left;
    else if (box.left < bounds.left) dx = bounds.left - box.left;
    else if (box.right > bounds.right) dx = bounds.right - box.right;
    if (box.Height() > bounds.Height()) dy = (bounds.top + bounds.bottom) / 2 - box.Height() / 2 - bounds.top;
    else if (box.top < bounds.top) dy = bounds.top - box.top;
    if (box.bottom > bounds.bottom) dy = bounds.bottom - box.bottom;
    box.Offset(dx, dy);
}

void DrawToolTipBox(TRect const& r) {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer) return;
    renderer->SetTexture(nullptr);
    renderer->FillRect(TURect(r), gToolTipFillColor);
    // The four edges are painted after the fill so that they cover it. They are strips one unit
    // thick inside r, so the border adds nothing to the box's size.
    renderer->FillRect(TURect(r.left, r.top, r.left + 1, r.bottom), gToolTipEdgeColor);
    renderer->FillRect(TURect(r.right - 1, r.top, r.right, r.bottom), gToolTipEdgeColor);
    renderer->FillRect(TURect(r.left, r.top, r.right, r.top + 1), gToolTipEdgeColor);
    renderer->FillRect(TURect(r.left, r.bottom - 1, r.right, r.bottom), gToolTipEdgeColor);
}

bool GrabColorFromField(zrLuaTable& table, char const* field, TColor& out) {
    // The caller owns the returned table, hence the delete below. When the field is absent, out
    // keeps its old value and the result is false.
    zrLuaTable* colour = table.getfield_as_table(field);
    if (!colour) return false;
    out = TColor(colour->getfield_as_number("r"), colour->getfield_as_number("g"), colour->getfield_as_number("b"),
                 colour->getfield_as_number("a"));
    delete colour;
    return true;
}

// ---- choice list ----

void tScene::CreateChoiceText(str const& text) {
    // Takes size, flags, font and colour from the say spec as it is now; SetSaySpec rebuilds no
    // existing text.
    m_pChoiceText.reset(TTextGraphic::Create(text, unsigned(m_saySpec.Width()), unsigned(m_saySpec.Height()),
                                             m_saySpec.m_flags, m_saySpec.m_font.c_str(),
                                             unsigned(m_saySpec.m_lineHeight), m_saySpec.m_color));
}

void tScene::DumpChoiceText() { m_pChoiceText.reset(); }

// ---- strings and say spec ----

str tScene::grabstring(str label) { return SceneGrabString(&m_strings, label); }

str tScene::localisestring(str const& label) const {
    // The shared look-up takes a non-const table, so this const method has to cast.
    return SceneLocaliseString(const_cast<TStringTable*>(&m_strings), label);
}

void tScene::SetSaySpec(tTextSpec const& spec) { m_saySpec = spec; }
