// tGirl's interaction rule, what a click on a thing does: the click-following actor's mouse
// handlers (a click on an actor or zone calls its "on_click" and walks there; a click on the
// ground with an item in use calls "on_misuse_inv"), the arrival at a labelled target
// ("on_arrive", or "on_use_inv" of the target and then the global one with an item in use), the
// pointing handler "point_at_fn", and the protected calls of these handlers.
#include "actors/girl.h"

#include "actors/girlscene.h"
#include "audio/sfxmanager.h"
#include "binding/zrluaerror.h"
#include "settings/metrics.h"
#include "text/textsprite.h"
#include "util/zrlog.h"
#include "world/mesh.h"
#include "world/tgamestate.h"

namespace {
constexpr char const kInvalidClickSound[] = "audio/sfx/clicksound_ground_invalid.ogg";

// Calls a global or handler function protected on L with (item, self table, third) and one result.
int CallInvHandler(lua_State* L, str const& item, tGirl* self, tGirl* target, TPoint const* point,
                   char const* what) {
    zrLua S(L);
    lua_pushstring(L, item.c_str());
    self->PushLuaObj(S);
    if (target) {
        target->PushLuaObj(S);
    } else {
        lua_newtable(L);
        lua_pushnumber(L, point ? point->x : 0);
        lua_setfield(L, -2, "x");
        lua_pushnumber(L, point ? point->y : 0);
        lua_setfield(L, -2, "y");
    }
    if (qmLuaPCall(L, 3, 1, 0) != 0) {
        char const* text = lua_tostring(L, -1);
        GlobalLuaError(what, str(text ? text : "(no message)"));
    }
    int result = S.tointeger(-1);
    lua_pop(L, 1);
    return result;
}
}  // namespace

int CallGirlHandler(tGirl* self, tGirl* other, char const* name) {
    if (!self || !other || !other->GetLuaObj() || !self->GetLuaObj()) return 0;
    lua_State* L = self->GetLuaObj()->state();
    int top = lua_gettop(L);
    zrLua S(L);
    other->PushLuaObj(S);
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return 0;
    }
    self->PushLuaObj(S);
    other->PushLuaObj(S);
    if (qmLuaPCall(L, 2, 1, 0) != 0) {
        char const* text = lua_tostring(L, -1);
        GlobalLuaError(name, str(text ? text : "(no message)"));
    }
    int result = S.tointeger(-1);
    lua_settop(L, top);
    return result;
}

void tGirl::HandleArrival() {
    if (m_targetLabel.empty() || !AtTarget()) return;
    str label = m_targetLabel;
    m_targetLabel = str();
    tGirl* target = m_scene ? m_scene->FindActor(label) : nullptr;
    if (!target || !target->GetLuaObj() || !GetLuaObj()) return;
    // Handlers run on the scene's state: the actor's coroutine is suspended (or gone).
    lua_State* L = GetLuaObj()->state();
    int top = lua_gettop(L);
    str item = gGamestate.GetInvUsage();
    if (item.empty()) {
        CallGirlHandler(this, target, "on_arrive");
        return;
    }
    zrLua S(L);
    target->PushLuaObj(S);
    lua_getfield(L, -1, "on_use_inv");
    lua_remove(L, -2);
    int result = 3;
    if (lua_isfunction(L, -1)) result = CallInvHandler(L, item, this, target, nullptr, "obj on_use_inv");
    else lua_pop(L, 1);
    if (result == static_cast<int>(RESPONSE::INV_UNHANDLED)) {
        lua_getglobal(L, "on_use_inv");
        if (lua_isfunction(L, -1)) CallInvHandler(L, item, this, target, nullptr, "generic on_use_inv");
        else lua_pop(L, 1);
    }
    lua_settop(L, top);
}

void tGirl::PlayInvalidClickSound() { g_SFXManager.PlaySFX(str(kInvalidClickSound), false); }

void tGirl::OnMouseDown(TPoint const& point) {
    if (!m_scene) return;
    tVector2<float> w = m_scene->WorldFromScreen(tVector2<float>(point.x, point.y));
    m_bClicked = true;
    bool always = TestFlag(AFLAG_ALWAYS_ACCEPT_CLICKS);
    if ((m_mode != MODE::FOLLOWCLICKS || m_scene->GetMode() == MODE::DIALOG) && !always) {
        // The player character's name, as the game's scripts spell it.
        if (m_name == "TAVIK") MET_Count("inactiveclick");
        return;
    }
    tGirl* hit = m_scene->CheckScreenPoint(point);
    if (always && hit != this) return;
    str label;
    bool actorHit = false;
    bool zoneHit = false;
    str item = gGamestate.GetInvUsage();
    if (!hit && !item.empty()) {
        LOGIT("CLICKED ON GROUND WITH OBJECT[%s]\n", item.c_str());
        lua_State* L = m_scene->GetLuaState().state();
        int top = lua_gettop(L);
        lua_getglobal(L, "on_misuse_inv");
        int result = 3;
        if (lua_isfunction(L, -1)) result = CallInvHandler(L, item, this, nullptr, &point, "generic on_misuse_inv");
        lua_settop(L, top);
        if (result == static_cast<int>(RESPONSE::INV_HANDLED)) LOGIT("Got back INV_HANDLED: not walking there.\n");
        else LOGFAIL("Got back %d (bug to fix)... so we're going to not walk there anyway.\n", result);
        return;
    }
    if (hit) {
        if (!hit->HasZoneWalkToPoint(&w)) w = hit->GetPosition();
        label = hit->GetNameStr();
        if (label.empty() || label[0] != '~') MET_Event("InteractWithCharacter", label, item);
        int result = CallGirlHandler(this, hit, "on_click");
        actorHit = zoneHit = true;
        if (result == static_cast<int>(RESPONSE::IGNORE)) return;
    }
    for (tMesh* zone : m_scene->GetZones()) {
        if (!zone || zone->PolyCollide(w) < 0) continue;
        w = zone->LookupVertByLabel("walkto");
        label = zone->GetName();
        zoneHit = true;
    }
    if (!zoneHit && HasNoFloor()) return;  // a click on a floor that is not there
    tMesh* ground = GetWalkableGround();
    tVector2<float> g = ground ? ground->ClosestPointToMeshFromPoint(w, m_position) : w;
    bool outer = !(zoneHit || g == w);
    if (outer) {
        tGirl* edge = m_scene->FindActor("EDGE");
        if (edge && CallGirlHandler(this, edge, "on_click") == static_cast<int>(RESPONSE::IGNORE)) return;
        label = "EDGE";
    }
    if (TestFlag(AFLAG_NO_GROUND_CLICKS) && !actorHit) {
        PlayInvalidClickSound();
        return;
    }
    // Every walk that does not go to an actor sounds the invalid-click sound, as the game had it.
    if (!actorHit) PlayInvalidClickSound();
    SetFinalTarget(g, label);
    m_bFinalWasOuter = outer;
    ComputePathToTarget();
}

void tGirl::OnMouseUp(TPoint const& point) {
    bool always = TestFlag(AFLAG_ALWAYS_ACCEPT_CLICKS);
    if (!m_scene || (m_mode != MODE::FOLLOWCLICKS && !always)) return;
    tGirl* hit = m_scene->CheckScreenPoint(point);
    if (always && hit != this) return;
    if (hit) CallGirlHandler(this, hit, "on_release");
}

void tGirl::OnMouseMove(TPoint const& point) {
    if (!m_scene || m_scene->GetChoiceActor() != this || !m_sprText) return;
    tTextSpec const* spec = m_scene->GetChoiceTextSpec();
    if (!spec) return;
    TPoint local(point.x - spec->m_box[0], point.y - spec->m_box[1]);
    m_sprText->Rollover(&local);
}

void tGirl::CallPointAtFn(bool shown) {
    if (!GetLuaObj()) return;
    lua_State* L = GetLuaObj()->state();
    int top = lua_gettop(L);
    GetLuaObj()->push();
    lua_getfield(L, -1, "point_at_fn");
    if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, -2);
        lua_pushboolean(L, shown);
        if (qmLuaPCall(L, 2, 0, 0) != 0) {
            char const* text = lua_tostring(L, -1);
            GlobalLuaError("point_at_fn", str(text ? text : "(no message)"));
        }
    }
    lua_settop(L, top);
}
