// tScene: mouse and key input, the hit test of actors under a point, the hover text and its
// box, the conversation choice list and the mouse cursor.
#include "scene/scene.h"

#include <algorithm>

#include "actors/girl.h"
#include "animation/animatedsprite.h"
#include "binding/zrluaerror.h"
#include "engine/platform.h"
#include "gfx/cursormanager.h"
#include "gfx/flashminder.h"
#include "graphics/displayhost.h"
#include "graphics/renderer.h"
#include "scene/game.h"
#include "scene/scenestrings.h"
#include "settings/metrics.h"
#include "text/textgraphic.h"
#include "util/zrlog.h"
#include "world/mesh.h"
#include "world/pathfinding.h"
#include "world/tgamestate.h"

namespace {
TColor gToolTipFillColor(0.7f, 0.7f, 0.7f, 1);
TColor gToolTipEdgeColor(0, 0, 0, 1);
int gToolTipExtraX = 4;
int gToolTipExtraY = 4;

TPoint Truncated(tVector2<float> p) { return TPoint(int32_t(p.x), int32_t(p.y)); }

bool ZoneContains(tGirl const* actor, tVector2<float> q) {
    if (!actor->TestFlag(AFLAG_FIXED_HALO)) q -= actor->GetPosition();
    if (actor->GetDepthMode() == DEPTH_OVER_HUD && actor->TestFlag(AFLAG_FIXED_SCREEN)) q -= g_HUDOffset;
    q.RotateZ(-actor->GetRadians());
    return actor->GetZone()->PolyCollide(q) != -1;
}

// Whether the hit test looks at the actor at all.
bool Clickable(tGirl const* actor, bool fixedScreen, bool inUse) {
    if (!actor || actor->TestFlag(AFLAG_FIXED_SCREEN) != fixedScreen || !actor->GetZone()) return false;
    return inUse || !actor->TestFlag(AFLAG_HALO_FOR_USE_ONLY);
}
}  // namespace

bool InUseMode() { return !gGamestate.GetInvUsage().empty(); }

void SetToolTipFillColor(TColor c) { gToolTipFillColor = c; }
void SetToolTipEdgeColor(TColor c) { gToolTipEdgeColor = c; }
void SetToolTipMargins(int x, int y) {
    gToolTipExtraX = x;
    gToolTipExtraY = y;
}

// ---- mouse and keys ----

bool tScene::OnMouseDown(TPoint const& p) {
    m_clickedScreen = {float(p.x), float(p.y)};
    m_clickedWorld = WorldFromScreen(p);
    if (m_pChoiceText) {
        PickChoice(p);
        return true;
    }
    if (HasSubScene()) return true;
    MET_Count(str("TotalClicks"));
    DepthSortActors();
    for (size_t i = 0; i < m_actors.size(); ++i)
        if (m_actors[i]) m_actors[i]->OnMouseDown(p);
    return true;
}

bool tScene::PickChoice(TPoint const& p) {
    TPoint local(p.x - m_saySpec.m_box[0], p.y - m_saySpec.m_box[1]);
    str pick = m_pChoiceText->Pick(local, m_saySpec.m_linePadding);
    if (pick.empty()) return false;
    MET_Count(str("ChoicesMade"));
    MET_Event(str("ClickedChoice"), pick, str());
    gGamestate.SetString("conv", pick.c_str());
    DumpChoiceText();
    if (m_pConversationActor) m_pConversationActor->Signal();
    return true;
}

bool tScene::OnMouseUp(TPoint const& p) {
    m_clickedScreen = {float(p.x), float(p.y)};
    m_clickedWorld = WorldFromScreen(p);
    if (m_pChoiceText || HasSubScene()) return false;
    DepthSortActors();
    for (size_t i = 0; i < m_actors.size(); ++i)
        if (m_actors[i]) m_actors[i]->OnMouseUp(p);
    return true;
}

bool tScene::OnMouseMove(TPoint const& p) {
    m_cursorPos = {float(p.x), float(p.y)};
    if (m_pChoiceText) {
        TPoint local(p.x - m_saySpec.m_box[0], p.y - m_saySpec.m_box[1]);
        m_pChoiceText->Rollover(&local, m_saySpec.m_linePadding);
        m_pFloatText.reset();
        return true;
    }
    if (TPlatform::IsEnabled(str(TPlatform::kCheatMode)) && debugflag[2]) {
        gMousePoint = {float(p.x), float(p.y)};
        gClosePoint = m_ground->ClosestPointToMesh(gMousePoint);
    }
    if (HasSubScene() || g_FlashMinder.IsActive()) return true;
    GenerateFloatText(m_cursorPos);
    DepthSortActors();
    for (size_t i = 0; i < m_actors.size(); ++i)
        if (m_actors[i]) m_actors[i]->OnMouseMove(p);
    return true;
}

// The scene sees no moves while a close-up or a dialog lies over it, nor before it is loaded: the
// update takes the pointer where it is now.
void tScene::ForceMouseUpdate() { OnMouseMove(TDisplayHost::Get()->GetMouse()); }

bool tScene::OnKeyDown(ZRKEY key) {
    if (!m_lua.state()) return false;
    lua_State* L = m_lua.state();
    lua_getglobal(L, "on_key");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushnumber(L, lua_Number(int(key)));
    if (qmLuaPCall(L, 1, 0, 0) != 0) {
        char const* message = lua_tostring(L, -1);
        GlobalLuaError("on_key", str(message ? message : ""));
        lua_pop(L, 1);
    }
    return true;
}

// ---- actors under a point ----

void tScene::DepthSortActors() {
    if (!m_bDepthSortNeeded) return;
    m_bDepthSortNeeded = false;
    auto depth = [](tGirl const* a) { return a ? a->GetDepthValue() : 0; };
    std::sort(m_actors.begin(), m_actors.end(), [&](tGirl* a, tGirl* b) { return depth(a) > depth(b); });
}

tGirl* tScene::CheckScreenPoint(tVector2<float> const& p) const {
    TPoint const point = Truncated(p);
    tVector2<float> const screen(float(point.x), float(point.y));
    bool const inUse = InUseMode();
    for (tGirl* actor : m_actors)
        if (Clickable(actor, true, inUse) && ZoneContains(actor, screen)) return actor;
    return CheckWorldPoint(WorldFromScreen(point));
}

tGirl* tScene::CheckScreenPoint(TPoint const& point) {
    return CheckScreenPoint(tVector2<float>(float(point.x), float(point.y)));
}

tGirl* tScene::CheckWorldPoint(tVector2<float> const& w) const {
    bool const inUse = InUseMode();
    for (tGirl* actor : m_actors)
        if (Clickable(actor, false, inUse) && ZoneContains(actor, w)) return actor;
    return nullptr;
}

bool tScene::InFollowClicksMode() const {
    return std::any_of(m_actors.begin(), m_actors.end(),
                       [](tGirl* a) { return a && a->GetMode() == MODE::FOLLOWCLICKS; });
}

namespace {

bool WaitsForClick(tGirl const* actor) { return actor && (actor->GetResumeMask() & (1u << int(RESUME::ON_CLICK))); }

}  // namespace

bool tScene::AnyWaitingForClick() const {
    for (tGirl* actor : m_actors) {
        if (WaitsForClick(actor)) {
            LOGIT("AnyWaitingForClick says [%s] wanted that click\n", actor->GetNameC());
            return true;
        }
    }
    LOGIT("AnyWaitingForClick didn't find anybody who wanted that click\n");
    return false;
}

tGirl* tScene::GetActorByName(char const* name) const {
    if (!name) return nullptr;
    for (tGirl* actor : m_actors)
        if (actor && str(actor->GetNameC()) == str(name)) return actor;
    return nullptr;
}

tGirl* tScene::GetActorByName(str const& name) const {
    for (tGirl* actor : m_actors)
        if (actor && actor->GetNameStr() == name) return actor;
    return nullptr;
}

// ---- hover text ----

void tScene::GenerateFloatText(tVector2<float> pos) {
    tGirl* actor = CheckScreenPoint(pos);
    if (!actor) {
        ExternalDumpFloatText();
        return;
    }
    if (actor == m_pHoverActor) {
        PositionFloatText(pos);
        return;
    }
    if (m_pHoverActor) m_pHoverActor->CallPointAtFn(false);
    m_pHoverActor = actor;
    if (zrLuaTable* table = actor->GetLuaObj()) {
        str name = table->getfield_as_string("point_at_name");
        if (!name.empty()) name = grabstring(name);
        TColor color, outline;
        bool const hasColor = GrabColorFromField(*table, "point_at_color", color);
        bool const hasOutline = GrabColorFromField(*table, "point_at_color_outline", outline);
        AssignFloatText(name, pos, hasColor ? &color : nullptr, hasOutline ? &outline : nullptr);
    }
    actor->CallPointAtFn(true);
}

void tScene::ExternalDumpFloatText() {
    if (m_pHoverActor) m_pHoverActor->CallPointAtFn(false);
    m_pHoverActor = nullptr;
    AssignFloatText(str(), {0, 0}, nullptr, nullptr);
}

void tScene::AssignFloatText(str text, tVector2<float> pos, TColor const* color, TColor const* outline) {
    m_pFloatText.reset();
    if (text.empty()) return;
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
    m_floatTextPos = {pos.x - 100, pos.y - 40};
    int32_t const x = int32_t(pos.x), y = int32_t(pos.y);
    int32_t const w = bounds.Width(), h = bounds.Height();
    m_floatBox = TRect(x - w / 2 - gToolTipExtraX, y - h - 10 - gToolTipExtraY, x + w / 2 + gToolTipExtraX,
                       y - 10 + gToolTipExtraY);
    TRect const before = m_floatBox;
    PushBoxBackOnScreen(m_floatBox, m_textBounds);
    m_floatTextPos.x += float(m_floatBox.left - before.left);
    m_floatTextPos.y += float(m_floatBox.top - before.top);
}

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
    renderer->FillRect(TURect(r.left, r.top, r.left + 1, r.bottom), gToolTipEdgeColor);
    renderer->FillRect(TURect(r.right - 1, r.top, r.right, r.bottom), gToolTipEdgeColor);
    renderer->FillRect(TURect(r.left, r.top, r.right, r.top + 1), gToolTipEdgeColor);
    renderer->FillRect(TURect(r.left, r.bottom - 1, r.right, r.bottom), gToolTipEdgeColor);
}

bool GrabColorFromField(zrLuaTable& table, char const* field, TColor& out) {
    zrLuaTable* colour = table.getfield_as_table(field);
    if (!colour) return false;
    out = TColor(colour->getfield_as_number("r"), colour->getfield_as_number("g"), colour->getfield_as_number("b"),
                 colour->getfield_as_number("a"));
    delete colour;
    return true;
}

// ---- choice list and conversation ----

void tScene::CreateChoiceText(str const& text) {
    m_pChoiceText.reset(TTextGraphic::Create(text, unsigned(m_saySpec.Width()), unsigned(m_saySpec.Height()),
                                             m_saySpec.m_flags, m_saySpec.m_font.c_str(),
                                             unsigned(m_saySpec.m_lineHeight), m_saySpec.m_color));
}

void tScene::DumpChoiceText() { m_pChoiceText.reset(); }

void tScene::SetConversationMode(bool on, tGirl* actor) {
    m_bConversationMode = on;
    m_pConversationActor = actor;
    if (m_sprTextOverlay) m_sprTextOverlay->SetVisible(on);
}

void tScene::AbortBGConversation(bool b) {
    LOGIT("tScene::AbortBGConversation(%d)\n", int(b));
    m_bBGConversationAborted = b;
}

bool tScene::IsBGConversationAborted() const {
    if (m_bBGConversationAborted) LOGIT("NOTICE that tScene::IsBGConversationAborted() returns true\n");
    return m_bBGConversationAborted;
}

// ---- cursor ----

void tScene::UpdateMouseCursor() {
    str const item = gGamestate.GetInvUsage();
    bool active;
    switch (m_mode) {
    case MODE::CUTSCENE: active = false; break;
    case MODE::NONE:
    case MODE::FOLLOWCLICKS:
    // A close-up that waits for the click that closes it (the letter) takes clicks as well.
    case MODE::STATIC:
        active = InFollowClicksMode() || std::any_of(m_actors.begin(), m_actors.end(), WaitsForClick);
        break;
    case MODE::DIALOG: active = true; break;
    default: return;
    }
    str cursor;
    if (!active) {
        cursor = item.empty() ? str("cursor_inactive") : item;
    } else if (!item.empty()) {
        cursor = m_pHoverActor && !m_pHoverActor->GetPointAtCursor().empty() ? m_pHoverActor->GetPointAtCursor() : item;
    } else if (!m_pHoverActor || m_mode == MODE::DIALOG) {
        cursor = str("cursor");
    } else {
        cursor = m_pHoverActor->GetPointAtCursor().empty() ? str("cursor_object") : m_pHoverActor->GetPointAtCursor();
    }
    gCursorManager.ActivateCursor(cursor);
}

// ---- strings, zones, perspective, say spec ----

str tScene::grabstring(str label) { return SceneGrabString(&m_strings, label); }

str tScene::localisestring(str const& label) const {
    return SceneLocaliseString(const_cast<TStringTable*>(&m_strings), label);
}

void tScene::ZapZone(str name) {
    auto it = std::find_if(m_zones.begin(), m_zones.end(), [&](tMesh* z) { return z && z->GetName() == name; });
    if (it == m_zones.end()) return;
    delete *it;
    m_zones.erase(it);
}

void tScene::SetRoomScale(float y0, float y1, float s0, float s1) {
    m_roomY0 = y0;
    m_roomY1 = y1;
    m_roomScale0 = s0;
    m_roomScale1 = s1;
}

float tScene::ComputeRoomScale(float y) const {
    float t = 0.5f;
    if (m_roomY1 == m_roomY0) LOGFAIL("bad inv_flerp(%f, %f)\n", double(m_roomY0), double(m_roomY1));
    else t = (y - m_roomY0) / (m_roomY1 - m_roomY0);
    float const s = m_roomScale0 + t * (m_roomScale1 - m_roomScale0);
    if (s < m_roomScale0) return m_roomScale0;
    return std::min(s, m_roomScale1);
}

void tScene::SetSaySpec(tTextSpec const& spec) { m_saySpec = spec; }
