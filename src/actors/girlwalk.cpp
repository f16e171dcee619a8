// tGirl's body: the per-step update, walking along the path search's waypoints, turning by
// 45-degree notches and staying on the walk mesh.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "actors/girl.h"
#include "actors/girlscene.h"
#include "audio/gameclock.h"
#include "audio/sfxmanager.h"
#include "settings/settings.h"
#include "util/zrlog.h"
#include "world/mesh.h"
#include "world/pathfinding.h"

namespace {
// Moves and turns the actor once per Update. The script is resumed first and may set a new target;
// WalkToTarget then derives the velocity and the wanted facing from m_waypoint, UpdateFacing turns
// one notch, and MoveAndCollide applies the velocity within the walk mesh. m_finalTarget is the
// goal and m_waypoint the next point on the way to it, so code that changes one must keep the
// other in step. The actor moves only while m_facing equals m_desiredFacing.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr DIR kDir8[] = {DIR::E, DIR::NE, DIR::N, DIR::NW, DIR::W, DIR::SW, DIR::S, DIR::SE, DIR::E};
constexpr DIR kDir4[] = {DIR::E, DIR::N, DIR::W, DIR::S, DIR::E};
// Indexed by DIR value: east and west swap, while N and S stay. NE, value 2, gives NW.
constexpr DIR kMirror[] = {DIR::NONE, DIR::N, DIR::NW, DIR::W, DIR::SW, DIR::S, DIR::SE, DIR::E, DIR::NE};
constexpr char const* kDirNames[] = {"NONE", "N", "NE", "E", "SE", "S", "SW", "W", "NW"};
constexpr unsigned kTurnInterval = 100;  // ms of game time between two notches
constexpr char const kFootstepSound[] = "audio/sfx/footstep_%s_%d.ogg";
constexpr float kStride = 45;  // pixels walked between footsteps at the room scale 1

// Shifts the angle by half a sector so that each direction lies in the middle of its own. The
// tables hold count + 1 entries, the last repeating E, so a t clamped to the full circle still
// finds a valid entry.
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

}  // namespace

DIR Dir8FromAngle(float angle) { return DirFromTable(angle, kPi / 8, 8, kDir8); }
DIR Dir4FromAngle(float angle) { return DirFromTable(angle, kPi / 4, 4, kDir4); }
// Negating x puts E at pi, where the tables start. With y growing downwards, (0, -1) gives -pi/2;
// in Dir8FromAngle t is then 5/8 pi, index 2, which is N.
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
    // Counted before the conditions are tested, because ON_DELAY compares m_frame with
    // m_wakeFrame: a delay of 1 yielded in frame 10 ends in frame 11.
    ++m_frame;
    RESUME code = IsTimeToRunScript();
    if (code != RESUME::NONE) RunScript(code);
    UpdateText();
    if (m_mode == MODE::STATIC) m_velocity = {};
    else WalkToTarget();
    UpdateFacing();
    // Footsteps count the distance really covered, after the mesh has limited the move, not the
    // velocity.
    tVector2<float> const before = m_position;
    MoveAndCollide();
    StepSounds((m_position - before).Length());
    UpdateZoneTransform();
    UpdateParty(16);
}

void tGirl::SetMotion(MOTION m) {
    if (m_motion == m) return;
    m_motion = m;
    SetAppropriateAnim();
}

// Leaves m_waypoint alone, so the caller must set it or compute a path afterwards.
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

// Target, waypoint and position are all set, so no distance is left to walk. The polygon index is
// brought up to date by the next MoveAndCollide.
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
    // Cuts the step to the speed but takes a shorter rest whole. At speed 4, a distance of 10 is
    // scaled by 0.4, while a rest of 3 lands exactly on the waypoint, which the zero test below
    // relies on.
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
        // The actor turns on the spot until UpdateFacing has brought it round to the wanted
        // direction.
        m_velocity = {};
        SetMotion(MOTION::STAND);
    }
}

void tGirl::UpdateFacing() {
    if (m_facing == m_desiredFacing) return;
    unsigned now = GameTime();
    if (now < m_nextTurnTime) return;
    // An actor with no facing yet takes the wanted one at once, without intermediate notches.
    if (m_facing == DIR::NONE) {
        m_facing = m_desiredFacing;
        SetAppropriateAnim();
        return;
    }
    m_nextTurnTime = now + kTurnInterval;
    // Takes the shorter way round the eight directions, whose values run clockwise from N = 1.
    // From W (7) to NE (2), k is -5 and becomes 3, so the turn goes 8, 1, 2. A half turn goes by
    // the sign of k: clockwise from N to S, anticlockwise from S to N.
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
    // The wanted facing is set too, or UpdateFacing would turn the actor back.
    m_desiredFacing = d;
    if (m_facing == d) return;
    m_facing = d;
    SetAppropriateAnim();
}

void tGirl::SetFacingByActor(tGirl* other) {
    if (!other) {
        LOGFAIL("SetFacingByActor with bad actors(%p, %p)\n", static_cast<void*>(this), static_cast<void*>(other));
        return;
    }
    tVector2<float> lookAt = other->GetPosition();
    tVector2<float> point;
    // The zone point is an offset from the other actor's position. Only the wanted facing is set
    // here; UpdateFacing does the turning.
    if (other->GetZonePoint("lookat", point)) lookAt += point;
    tVector2<float> d = lookAt - m_position;
    m_desiredFacing = DirFromVector(d);
    m_desiredAngle = AngleFromVector(d);
}

void tGirl::MoveAndCollide() {
    tMesh* ground = GetWalkableGround();
    tVector2<float> p = m_position + m_velocity;
    int i = ground ? ground->PolyCollide(p) : -1;
    if (HasNoFloor()) {
        // A walk ends where it starts, so what waits for the arrival (its handler, a script)
        // goes on.
        if (!AtTarget()) {
            // The label is kept, so HandleArrival still sees the one the walk was started with.
            SetFinalTarget(m_position, m_targetLabel);
            m_waypoint = m_position;
            m_velocity = {};
            if (m_motion == MOTION::WALK) SetMotion(MOTION::STAND);
        }
    } else if (i >= 0) {
        m_position = p;
        // Entering another polygon flags ON_NEWPOLY and computes the path again from there.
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
        // True within 2 pixels: an offset of (1, 1) gives 2 and stops the walk, (2, 0) gives 4 and
        // does not.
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
    // Runs last, once position, target and motion are settled for this step.
    HandleArrival();
}

// A footstep at each stride of a walk on a floor that sounds, the floor's two steps taking
// turns; the stride shrinks with the room's scale, as the figure does. Actors that pass over the
// walk mesh (flying ones) make none.
void tGirl::StepSounds(float moved) {
    str const floor = m_scene ? m_scene->GetFootsteps() : str();
    if (floor.empty() || m_motion != MOTION::WALK || TestFlag(AFLAG_IGNORE_GROUND_MESH)) {
        m_stepDistance = 0;
        return;
    }
    m_stepDistance += moved;
    // m_scene needs no test here, since a non-empty floor name can only have come from it. The
    // scale is held at 0.2 or more, so the stride is never below 9 pixels.
    float const stride = kStride * std::max(0.2f, m_scene->ComputeRoomScale(m_position.y));
    if (m_stepDistance < stride) return;
    // The excess counts towards the next stride: 47 pixels at a stride of 45 leave 2.
    m_stepDistance -= stride;
    m_leftFoot = !m_leftFoot;
    g_SFXManager.PlaySFX(str::getFormatted(kFootstepSound, floor.c_str(), m_leftFoot ? 1 : 2), false);
}

// A mesh without polygons counts as no ground. HasNoFloor asks the scene's mesh directly, so it
// can still tell a missing one.
tMesh* tGirl::GetWalkableGround() const {
    tMesh* ground = m_scene ? m_scene->GetGroundMesh() : nullptr;
    return ground && !ground->GetPolys().empty() ? ground : nullptr;
}

bool tGirl::HasNoFloor() const {
    tMesh* ground = m_scene ? m_scene->GetGroundMesh() : nullptr;
    return ground && ground->IsMissing() && !TestFlag(AFLAG_IGNORE_GROUND_MESH);
}

