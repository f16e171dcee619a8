// Effect sprites, their emitter data sources and the task that advances them.
#include "gfx/fxsprite.h"

#include <vector>

#include "engine/platform.h"
#include "graphics/texture.h"
#include "lua/script.h"
#include "util/zrlog.h"

namespace {

// Class ids come from the addresses of statics, so they hold within one run only and must not be
// saved.
int IdOf(void const* marker) { return static_cast<int>(reinterpret_cast<intptr_t>(marker)); }

char const kLocusSource[] = "dLocus";
char const kUpSource[] = "dUp";

// A missing or non-numeric field gives 0; Lua also counts a numeric string such as "12" as a
// number. The pop leaves the stack as it was found.
float NumberField(lua_State* L, int table, char const* name) {
    lua_getfield(L, table, name);
    float value = lua_isnumber(L, -1) ? float(lua_tonumber(L, -1)) : 0.0f;
    lua_pop(L, 1);
    return value;
}

str StringField(lua_State* L, int table, char const* name) {
    lua_getfield(L, table, name);
    str value = lua_isstring(L, -1) ? str(lua_tostring(L, -1)) : str();
    lua_pop(L, 1);
    return value;
}

}  // namespace

int TEmitterLocus::ClassId() {
    static char marker;
    return IdOf(&marker);
}

int TEmitterUp::ClassId() {
    static char marker;
    return IdOf(&marker);
}

// The two values pushed must match the size of 2 that GetReturnSize reports.
bool TEmitterVector::Process(TParticleState&, TParticleMachineState& machine) {
    float values[2] = {m_Value.x, m_Value.y};
    machine.Push(values, 2);
    return true;
}

TFxSpriteAnimTask* TFxSprite::mAnimTask = nullptr;

int TFxSprite::ClassId() {
    static char marker;
    return IdOf(&marker);
}

// The folder is the part before the first slash: "fire/small/spark" gives "fire", and a name with
// no slash is its own folder. Init's result is not passed on, so a sprite whose effect failed to
// load is still returned.
std::shared_ptr<TFxSprite> TFxSprite::Create(int layer, str name, TFxSpriteAnimTask* task) {
    std::shared_ptr<TFxSprite> sprite = Own(new TFxSprite(layer));
    sprite->BindScriptGlobals();
    unsigned slash = name.find('/');
    sprite->m_Folder = slash == str::npos ? name : name.substr(0, int(slash));
    if (!name.empty()) sprite->Init(name, task, false);
    return sprite;
}

// "CreateFx" bound to this sprite, and "gParent", the sprite a created child joins.
void TFxSprite::BindScriptGlobals() {
    lua_State* L = m_System.GetScript()->GetState();
    // Lua gets a raw pointer, which does not keep the sprite alive.
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, CreateFx, 1);
    lua_setglobal(L, "CreateFx");
    lua_pushlightuserdata(L, this);
    lua_setglobal(L, "gParent");
}

bool TFxSprite::Init(str name, TFxSpriteAnimTask* task, bool restart) {
    if (restart) {
        // Holds Update back until the next Draw has set the position and direction again.
        m_Drawn = false;
        m_System.NewScript();
        // The fresh script has lost the sprite's own globals.
        BindScriptGlobals();
    }
    // With restart set, an empty name just discards the current effect: nothing is loaded and no
    // task is joined.
    if (name.empty()) return true;
    m_System.RegisterDataSource(kLocusSource, &m_Locus);
    m_System.RegisterDataSource(kUpSource, &m_Up);
    if (!m_System.Init(name)) {
        LOGFAIL("TFxSprite: could not load effect %s\n", name.c_str());
        return false;
    }
    m_EffectName = name;
    if (!task) task = GetAnimTask();
    // The task's set compares owners, so adding a sprite that is already there changes nothing.
    if (std::shared_ptr<TFxSprite> self = GetRef()) task->Add(self);
    return true;
}

void TFxSprite::Update(int ms) {
    if (m_Drawn) m_System.Update(ms);
}

void TFxSprite::Draw(TDrawSpec const& spec, int32_t depth) {
    if (!mVisible) return;
    TDrawSpec relative = mDrawSpec.GetRelative(spec);
    // Row 2 of the matrix is the position, row 1 the sprite's y axis. Screen y grows downwards, so
    // an unrotated sprite with axis (0, 1) gives up as (0, -1).
    m_Locus.m_Value = TVec2(relative.mMatrix[2].x, relative.mMatrix[2].y);
    m_Up.m_Value = TVec2(relative.mMatrix[1].x, -relative.mMatrix[1].y);
    m_Drawn = true;
    // One iterator serves both loops, which relies on mChildren being sorted by layer: with layers
    // -2, -1, 0 and 3, the first two are drawn behind the texture and particles, the others in
    // front. Depth 0 leaves children out; a negative depth never counts down to 0, so it draws all
    // levels.
    auto next = mChildren.begin();
    if (depth != 0)
        for (; next != mChildren.end() && (*next)->mLayer < 0; ++next) {
            std::shared_ptr<TSprite> child = *next;
            child->Draw(relative, depth - 1);
        }
    if (mTexture) mTexture->DrawSprite(relative);
    m_System.Draw(m_ParticleOffset);
    if (depth != 0)
        for (; next != mChildren.end(); ++next) {
            std::shared_ptr<TSprite> child = *next;
            child->Draw(relative, depth - 1);
        }
}

// CreateFx{x =, y =, layer =, spec =}: a child effect of the calling script's sprite, its
// effect named relative to the sprite's first folder.
int TFxSprite::CreateFx(lua_State* L) {
    auto* self = static_cast<TFxSprite*>(lua_touserdata(L, lua_upvalueindex(1)));
    // The closure's sprite supplies the folder, while "gParent" is read at each call, so a script
    // can set it to choose which sprite the child joins.
    lua_getglobal(L, "gParent");
    auto* parent = static_cast<TFxSprite*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!self || !parent || !lua_istable(L, 1)) return 0;
    str spec = StringField(L, 1, "spec");
    // With folder "fire", spec "spark" loads "fire/spark", and the child's own folder is again
    // "fire".
    if (!self->m_Folder.empty()) spec = self->m_Folder + "/" + spec;
    std::shared_ptr<TFxSprite> child = Create(int(NumberField(L, 1, "layer")), spec, nullptr);
    child->mDrawSpec.mMatrix[2].x = NumberField(L, 1, "x");
    child->mDrawSpec.mMatrix[2].y = NumberField(L, 1, "y");
    // The task holds effects only weakly, so it is the parent's reference that keeps the child
    // alive after this returns.
    parent->AddChild(child);
    return 0;
}

TFxSpriteAnimTask* TFxSprite::GetAnimTask() {
    if (mAnimTask) return mAnimTask;
    mAnimTask = new TFxSpriteAnimTask;
    mAnimTask->SetDelay(15, true, true, false);
    if (TPlatform* platform = TPlatform::GetInstance()) platform->AdoptTask(mAnimTask);
    return mAnimTask;
}

TFxSpriteAnimTask::TFxSpriteAnimTask() : m_LastStep(GetTime()) {}

// Clearing the shared pointer lets the next GetAnimTask() create a new task instead of returning a
// deleted one.
TFxSpriteAnimTask::~TFxSpriteAnimTask() {
    if (TFxSprite::mAnimTask == this) TFxSprite::mAnimTask = nullptr;
}

bool TFxSpriteAnimTask::Animate() {
    uint32_t now = GetTime();
    // 40 ms since the last turn give 3 steps; 100 ms would give 8 and are cut to 4, so a long
    // stall does not make the effects race ahead.
    int steps = int((now - m_LastStep) / TFxSprite::kStepMs);
    if (steps > kMaxSteps) steps = kMaxSteps;
    // A snapshot: a step may create child effects, which join the set.
    std::vector<std::weak_ptr<TFxSprite>> sprites(m_Sprites.begin(), m_Sprites.end());
    for (std::weak_ptr<TFxSprite> const& weak : sprites) {
        std::shared_ptr<TFxSprite> sprite = weak.lock();
        if (sprite && !sprite->m_System.IsDone()) {
            for (int i = 0; i < steps; ++i) sprite->Update(TFxSprite::kStepMs);
            continue;
        }
        // Reached for finished effects and for sprites already gone; an expired weak pointer can
        // still be found in the set because the order goes by owner.
        m_Sprites.erase(weak);
        if (sprite && sprite->mParent) sprite->mParent->RemoveChild(sprite);
    }
    m_LastStep = now;
    return !m_Sprites.empty();
}
