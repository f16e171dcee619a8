// tGirl's body: the per-step update, the click-following actor's clicks, walking along the
// path search's waypoints, turning by 45-degree notches, staying on the walk mesh and the
// arrival notice.
#include <cmath>
#include <numbers>

#include "actors/girl.h"
#include "actors/girlscene.h"
#include "audio/gameclock.h"
#include "audio/sfxmanager.h"
#include "binding/zrluaerror.h"
#include "settings/metrics.h"
#include "settings/settings.h"
#include "text/textsprite.h"
#include "util/zrlog.h"
#include "world/mesh.h"
#include "world/pathfinding.h"
#include "world/tgamestate.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr DIR kDir8[] = {DIR::E, DIR::NE, DIR::N, DIR::NW, DIR::W, DIR::SW, DIR::S, DIR::SE, DIR::E};
constexpr DIR kDir4[] = {DIR::E, DIR::N, DIR::W, DIR::S, DIR::E};
constexpr DIR kMirror[] = {DIR::NONE, DIR::N, DIR::NW, DIR::W, DIR::SW, DIR::S, DIR::SE, DIR::E, DIR::NE};
constexpr char const* kDirNames[] = {"NONE", "N", "NE", "E", "SE", "S", "SW", "W", "NW"};
constexpr char const kInvalidClickSound[] = "audio/sfx/clicksound_ground_invalid.ogg";
constexpr unsigned kTurnInterval = 100;  // ms of game time between two notches

DIR DirFromTable(float angle, float half, int count, DIR const* table) {
    float t = angle + kPi + half;
    if (t >= 2 * kPi) t -= 2 * kPi;
    if (t > 2 * kPi) t = 2 * kPi;
    if (t < 0) t = 0;
    int i = static_cast<int>(std::floor(t * count / (2 * kPi)));
    return table[i < 0 ? 0 : (i > count ? count : i)];
}

float RangedWalkSpeed() {
    TSettings* settings = TSettings::GetInstance();
    return settings ? settings->GetRangedWalkSpeed() : 1.0f;
}

unsigned GameTime() { return GameClock()->GetTime(); }

// The scene's walk mesh when it has triangles. A scene whose mesh is missing or failed to load
// has no ground to keep actors on: they move freely instead of snapping to the origin.
tMesh* Ground(tGirlScene* scene) {
    tMesh* ground = scene ? scene->GetGroundMesh() : nullptr;
    return ground && !ground->GetPolys().empty() ? ground : nullptr;
}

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

DIR Dir8FromAngle(float angle) { return DirFromTable(angle, kPi / 8, 8, kDir8); }
DIR Dir4FromAngle(float angle) { return DirFromTable(angle, kPi / 4, 4, kDir4); }
float AngleFromVector(tVector2<float> const& v) { return std::atan2(v.y, -v.x); }
DIR DirFromVector(tVector2<float> const& v) { return Dir8FromAngle(AngleFromVector(v)); }
DIR MirrorDir(DIR d) {
    int i = static_cast<int>(d);
    return i >= 0 && i <= 8 ? kMirror[i] : DIR::NONE;
}
char const* DirName(DIR d) {
    int i = static_cast<int>(d);
    return i >= 0 && i <= 8 ? kDirNames[i] : "NONE";
}

void tGirl::Update() {
    ++m_frame;
    RESUME code = IsTimeToRunScript();
    if (code != RESUME::NONE) RunScript(code);
    UpdateText();
    if (m_mode == MODE::STATIC) m_velocity = {};
    else WalkToTarget();
    UpdateFacing();
    MoveAndCollide();
    UpdateZoneTransform();
    UpdateParty(16);
}

void tGirl::SetMotion(MOTION m) {
    if (m_motion == m) return;
    m_motion = m;
    SetAppropriateAnim();
}

void tGirl::SetFinalTarget(tVector2<float> p, str label) {
    m_finalTarget = p;
    m_targetLabel = label;
    m_bFinalWasOuter = false;
}

void tGirl::ComputePathToTarget() {
    tMesh* ground = m_scene ? m_scene->GetGroundMesh() : nullptr;
    ::ComputePathToTarget(ground, m_position, m_finalTarget, TestFlag(AFLAG_IGNORE_GROUND_MESH), m_waypoint);
}

void tGirl::WalkToXY(tVector2<float> p) {
    SetFinalTarget(p, str());
    ComputePathToTarget();
    WalkToTarget();
}

void tGirl::StopWalking() { WalkToXY(m_position); }

void tGirl::JumpToPoint(tVector2<float> p) {
    SetFinalTarget(p, str());
    m_waypoint = p;
    m_position = p;
}

void tGirl::JumpToNamedPoint(str label) {
    tMesh* ground = m_scene ? m_scene->GetGroundMesh() : nullptr;
    JumpToPoint(ground ? ground->LookupVertByLabel(label) : tVector2<float>());
}

void tGirl::WalkToTarget() {
    tVector2<float> d = m_waypoint - m_position;
    float speed = RangedWalkSpeed() * m_walkSpeed * GetBGScale();
    float length = d.Length();
    if (length != 0 && length >= speed) d = d * (speed / length);
    if (d.x == 0 && d.y == 0) {
        m_velocity = {};
        if (m_waypoint == m_finalTarget) SetMotion(MOTION::STAND);
        else ComputePathToTarget();
        return;
    }
    m_desiredFacing = DirFromVector(d);
    m_desiredAngle = AngleFromVector(d);
    if (m_facing == m_desiredFacing) {
        m_velocity = d;
        SetMotion(MOTION::WALK);
    } else {
        m_velocity = {};
        SetMotion(MOTION::STAND);
    }
}

void tGirl::UpdateFacing() {
    if (m_facing == m_desiredFacing) return;
    unsigned now = GameTime();
    if (now < m_nextTurnTime) return;
    if (m_facing == DIR::NONE) {
        m_facing = m_desiredFacing;
        SetAppropriateAnim();
        return;
    }
    m_nextTurnTime = now + kTurnInterval;
    int k = static_cast<int>(m_desiredFacing) - static_cast<int>(m_facing);
    if (k >= 5) k -= 8;
    if (k < -4) k += 8;
    int f = static_cast<int>(m_facing) + (k >= 1 ? 1 : -1);
    if (f > 8) f = 1;
    if (f < 1) f = 8;
    m_facing = static_cast<DIR>(f);
    SetAppropriateAnim();
}

void tGirl::SetFacingImmediate(DIR d) {
    m_desiredFacing = d;
    if (m_facing == d) return;
    m_facing = d;
    SetAppropriateAnim();
}

void tGirl::SetFacingByActor(tGirl* other) {
    if (!other) {
        LOGIT("SetFacingByActor with bad actors(%p, %p)\n", static_cast<void*>(this), static_cast<void*>(other));
        return;
    }
    tVector2<float> lookAt = other->GetPosition();
    tVector2<float> point;
    if (other->GetZonePoint("lookat", point)) lookAt += point;
    tVector2<float> d = lookAt - m_position;
    m_desiredFacing = DirFromVector(d);
    m_desiredAngle = AngleFromVector(d);
}

void tGirl::MoveAndCollide() {
    tMesh* ground = Ground(m_scene);
    tVector2<float> p = m_position + m_velocity;
    int i = ground ? ground->PolyCollide(p) : -1;
    if (i >= 0) {
        m_position = p;
        if (i != m_polyIndex) {
            m_bNewPoly = true;
            m_polyIndex = i;
            ComputePathToTarget();
        }
    } else if (!ground || TestFlag(AFLAG_IGNORE_GROUND_MESH) || (OLD_SCHOOL && ground->PolyCollide(m_position) < 0)) {
        m_position = p;
        if (m_polyIndex != -1) {
            m_bNewPoly = true;
            m_polyIndex = -1;
        }
    } else if (m_motion == MOTION::WALK) {
        m_position = ground->ClosestPointToMesh(p);
        if (m_bFinalWasOuter && (m_position - m_finalTarget).LengthSquared() < 4) {
            LOGIT("FINAL WAS OUTER KICKS IN SO WE STOP WALKING\n");
            SetMotion(MOTION::STAND);
            SetFinalTarget(m_position, "EDGE");
            m_waypoint = m_position;
        }
    }
    if (m_depthMode == DEPTH_BY_POLY && ground && m_polyIndex >= 0) {
        SetDepthValue(ground->GetPolys()[m_polyIndex].m_depth);
    } else if (m_depthMode == DEPTH_BY_Y) {
        SetDepthValue(static_cast<int>(m_position.y));
    }
    HandleArrival();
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
        else LOGIT("Got back %d (bug to fix)... so we're going to not walk there anyway.\n", result);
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
    tMesh* ground = Ground(m_scene);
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
