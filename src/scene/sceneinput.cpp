// tScene: mouse and key input, the hit test of actors under a point, picking from the choice
// list, the conversation's state, the mouse cursor, zones and the room's perspective. The texts
// the scene shows (hover text, choice list) and its string look-ups are in scenetext.cpp.
#include "scene/scene.h"

#include <algorithm>

#include "actors/girl.h"
#include "animation/animatedsprite.h"
#include "binding/zrluaerror.h"
#include "engine/platform.h"
#include "gfx/cursormanager.h"
#include "gfx/flashminder.h"
#include "graphics/displayhost.h"
#include "scene/game.h"
#include "settings/metrics.h"
#include "text/textgraphic.h"
#include "util/zrlog.h"
#include "world/mesh.h"
#include "world/pathfinding.h"
#include "world/tgamestate.h"

namespace {

// Turns mouse and key events into calls on the scene's actors, and answers which actor lies under
// a point. An open choice list takes mouse input first; after it, a sub-scene over this scene
// keeps events from the actors. Before passing an event on, the handlers sort the actors by
// descending depth, and the hit tests rely on that order because the first match wins. The same
// actor list decides which cursor is shown.
TPoint Truncated(tVector2<float> p) { return TPoint(int32_t(p.x), int32_t(p.y)); }

// The point is moved into the zone's own space: shifted by the actor's position, then turned back
// by its angle, in that order because the zone rotates about the actor. With an unrotated actor at
// (300, 200), the point (310, 220) is tested as (10, 20). A fixed halo skips the shift by
// position.
bool ZoneContains(tGirl const* actor, tVector2<float> q) {
    if (!actor->TestFlag(AFLAG_FIXED_HALO)) q -= actor->GetPosition();
    if (actor->GetDepthMode() == DEPTH_OVER_HUD && actor->TestFlag(AFLAG_FIXED_SCREEN)) q -= g_HUDOffset;
    q.RotateZ(-actor->GetRadians());
    return actor->GetZone()->PolyCollide(q) != -1;
}

// Whether the hit test looks at the actor at all.
bool Clickable(tGirl const* actor, bool fixedScreen, bool inUse) {
    // Actors without a zone are dropped here, which ZoneContains depends on, since it uses the
    // zone unchecked.
    if (!actor || actor->TestFlag(AFLAG_FIXED_SCREEN) != fixedScreen || !actor->GetZone()) return false;
    return inUse || !actor->TestFlag(AFLAG_HALO_FOR_USE_ONLY);
}
}  // namespace

bool InUseMode() { return !gGamestate.GetInvUsage().empty(); }

// ---- mouse and keys ----

bool tScene::OnMouseDown(TPoint const& p) {
    m_clickedScreen = {float(p.x), float(p.y)};
    m_clickedWorld = WorldFromScreen(p);
    // The list swallows the press even when it misses every line, so no actor reacts behind an
    // open choice.
    if (m_pChoiceText) {
        PickChoice(p);
        return true;
    }
    if (HasSubScene()) return true;
    MET_Count(str("TotalClicks"));
    DepthSortActors();
    // Indexing with the size read afresh on each pass keeps the loop valid if a handler adds an
    // actor and the vector reallocates.
    for (size_t i = 0; i < m_actors.size(); ++i)
        if (m_actors[i]) m_actors[i]->OnMouseDown(p);
    return true;
}

bool tScene::PickChoice(TPoint const& p) {
    // Pick expects coordinates relative to the say box: with the box at (100, 400), a click at
    // (130, 450) becomes (30, 50).
    TPoint local(p.x - m_saySpec.m_box[0], p.y - m_saySpec.m_box[1]);
    str pick = m_pChoiceText->Pick(local, m_saySpec.m_linePadding);
    if (pick.empty()) return false;
    MET_Count(str("ChoicesMade"));
    MET_Event(str("ClickedChoice"), pick, str());
    // The pick is stored before the conversation actor is signalled, so whatever the signal sets
    // going can already read it under "conv".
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
    // The pointer position has been recorded by now, so GetCursorPos stays current even when the
    // actors get no move.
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
        // Whatever lua_getglobal pushed must come off again, or each key press without a handler
        // would grow the Lua stack.
        lua_pop(L, 1);
        return false;
    }
    lua_pushnumber(L, lua_Number(int(key)));
    if (qmLuaPCall(L, 1, 0, 0) != 0) {
        // A failed call leaves one error value, which need not be a string; lua_tostring then
        // gives null and an empty message is reported. The key counts as handled either way.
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
    // Null entries sort as depth 0. std::sort is not stable, so actors of equal depth may change
    // places, and an index into the list does not survive this call.
    auto depth = [](tGirl const* a) { return a ? a->GetDepthValue() : 0; };
    std::sort(m_actors.begin(), m_actors.end(), [&](tGirl* a, tGirl* b) { return depth(a) > depth(b); });
}

tGirl* tScene::CheckScreenPoint(tVector2<float> const& p) const {
    // Fractions are cut so that both overloads test the same whole pixel: 12.9 becomes 12.
    TPoint const point = Truncated(p);
    tVector2<float> const screen(float(point.x), float(point.y));
    bool const inUse = InUseMode();
    // Actors fixed to the screen are tried first, so they win over actors in the world whatever
    // their depths.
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

// The resume mask has one bit per RESUME value, so an actor may wait for several events at once.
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

// ---- conversation ----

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
        // With neither a click-following nor a click-waiting actor, a click would achieve nothing,
        // so the inactive cursor is chosen.
        active = InFollowClicksMode() || std::any_of(m_actors.begin(), m_actors.end(), WaitsForClick);
        break;
    case MODE::DIALOG: active = true; break;
    // Other modes leave the current cursor as it is.
    default: return;
    }
    str cursor;
    if (!active) {
        cursor = item.empty() ? str("cursor_inactive") : item;
    } else if (!item.empty()) {
        // With an item in use, the hovered actor's own cursor comes first; otherwise the item's
        // name serves as the cursor name.
        cursor = m_pHoverActor && !m_pHoverActor->GetPointAtCursor().empty() ? m_pHoverActor->GetPointAtCursor() : item;
    } else if (!m_pHoverActor || m_mode == MODE::DIALOG) {
        cursor = str("cursor");
    } else {
        cursor = m_pHoverActor->GetPointAtCursor().empty() ? str("cursor_object") : m_pHoverActor->GetPointAtCursor();
    }
    gCursorManager.ActivateCursor(cursor);
}

// ---- zones and perspective ----

void tScene::ZapZone(str name) {
    // Only the first zone of that name goes; a duplicate needs another call. The scene owns its
    // zones, so the mesh is deleted along with its entry.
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

// Interpolates the scale between the two rows and clamps it, with the first scale as lower bound
// and the second as upper. For rows 200 and 600 with scales 0.5 and 1, y = 400 gives 0.75, while y
// = 100 works out at 0.375 and is raised to 0.5.
float tScene::ComputeRoomScale(float y) const {
    float t = 0.5f;
    // Equal rows would divide by zero, so the failure is logged and t keeps 0.5, halfway between
    // the scales.
    if (m_roomY1 == m_roomY0) LOGFAIL("bad inv_flerp(%f, %f)\n", double(m_roomY0), double(m_roomY1));
    else t = (y - m_roomY0) / (m_roomY1 - m_roomY0);
    float const s = m_roomScale0 + t * (m_roomScale1 - m_roomScale0);
    if (s < m_roomScale0) return m_roomScale0;
    return std::min(s, m_roomScale1);
}
