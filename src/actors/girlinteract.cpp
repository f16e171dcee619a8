// tGirl's interaction rule, what a click on a thing does: the click-following actor's mouse
// handlers (a click on an actor or zone calls its "on_click" and walks there; a click on the
// ground with an item in use calls "on_misuse_inv"), the arrival at a labelled target
// ("on_arrive", or "on_use_inv" of the target and then the global one with an item in use), the
// pointing handler "point_at_fn", and the protected calls of these handlers.
#include "actors/girl.h"

#include "actors/girlscene.h"
#include "audio/sfxmanager.h"
#include "binding/zrluabind.h"
#include "settings/metrics.h"
#include "text/textsprite.h"
#include "util/zrlog.h"
#include "world/mesh.h"
#include "world/tgamestate.h"

namespace {
constexpr char const kInvalidClickSound[] = "audio/sfx/clicksound_ground_invalid.ogg";
constexpr int kUnhandled = static_cast<int>(RESPONSE::INV_UNHANDLED);

// Pushes an item handler's arguments, (item, walker, target), the target being the actor or, for
// a click on the ground, the point as a table {x, y}; gives their count.
int PushItemArgs(zrLua& S, str const& item, tGirl* self, tGirl* target, TPoint const* point) {
    Put(S, item);
    self->PushLuaObj(S);
    if (target) target->PushLuaObj(S);
    else Put(S, tVector2<float>(point->x, point->y));
    return 3;
}
}  // namespace

int CallGirlHandler(tGirl* self, tGirl* other, char const* name) {
    if (!self || !other || !other->GetLuaObj() || !self->GetLuaObj()) return 0;
    zrLua S(self->GetLuaObj()->state());
    self->PushLuaObj(S);
    other->PushLuaObj(S);
    return S.callfield(other->GetLuaObj(), name, 2, name, 0);
}

void tGirl::HandleArrival() {
    if (m_targetLabel.empty() || !AtTarget()) return;
    str label = m_targetLabel;
    m_targetLabel = str();
    tGirl* target = m_scene ? m_scene->FindActor(label) : nullptr;
    if (!target || !target->GetLuaObj() || !GetLuaObj()) return;
    str item = gGamestate.GetInvUsage();
    if (item.empty()) {
        CallGirlHandler(this, target, "on_arrive");
        return;
    }
    // Handlers run on the scene's state: the actor's coroutine is suspended (or gone).
    zrLua S(GetLuaObj()->state());
    // A handler that is not there leaves the item unhandled.
    int nargs = PushItemArgs(S, item, this, target, nullptr);
    if (S.callfield(target->GetLuaObj(), "on_use_inv", nargs, "obj on_use_inv", kUnhandled) != kUnhandled) return;
    nargs = PushItemArgs(S, item, this, target, nullptr);
    S.callfield(nullptr, "on_use_inv", nargs, "generic on_use_inv", kUnhandled);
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
        zrLua& S = m_scene->GetLuaState();
        int nargs = PushItemArgs(S, item, this, nullptr, &point);
        int result = S.callfield(nullptr, "on_misuse_inv", nargs, "generic on_misuse_inv", kUnhandled);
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
    zrLua S(GetLuaObj()->state());
    PushLuaObj(S);
    Put(S, shown);
    S.callfield(GetLuaObj(), "point_at_fn", 2, "point_at_fn", 0);
}
