// TFxSprite: a sprite that carries a particle effect. Wherever it is drawn it tells its effect
// where it is and which way is up (the data sources "dLocus" and "dUp"), so an effect on a moving
// actor emits from the actor; an effect's script can spawn child effects with "CreateFx".
// TFxSpriteAnimTask advances every live effect in fixed 12 ms steps and removes finished ones.
#pragma once

#include <memory>
#include <set>

#include "foundation/animtask.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "graphics/sprite.h"
#include "particles/luaparticlesystem.h"
#include "particles/particlefunction.h"
#include "particles/particlemachine.h"

// A data source that hands a particle program one 2-D vector.
class TEmitterVector : public TParticleFunction {
public:
    explicit TEmitterVector(TVec2 value) : m_Value(value) {}
    unsigned char GetReturnSize(int, unsigned char const*) override { return 2; }
    bool Process(TParticleState&, TParticleMachineState& machine) override;
    TVec2 m_Value;
};

class TEmitterLocus : public TEmitterVector {
    QM_PARTICLE_FUNCTION(TEmitterLocus)
    TEmitterLocus() : TEmitterVector(TVec2(400, 300)) {}
};

class TEmitterUp : public TEmitterVector {
    QM_PARTICLE_FUNCTION(TEmitterUp)
    TEmitterUp() : TEmitterVector(TVec2(0, -1)) {}
};

class TFxSpriteAnimTask;

class TFxSprite : public TSprite {
public:
    static constexpr int kStepMs = 12;

    static int ClassId();
    char const* GetTypeName() const override { return "TFxSprite"; }
    bool IsKindOf(int id) const override { return id == ClassId() || TSprite::IsKindOf(id); }
    ~TFxSprite() override = default;

    // A new effect sprite; a non-empty name loads that effect (advanced by task, or by the
    // shared task when null).
    static std::shared_ptr<TFxSprite> Create(int layer, str name, TFxSpriteAnimTask* task);
    // Loads an effect; restart first discards the current one. False when it cannot be loaded.
    bool Init(str name, TFxSpriteAnimTask* task, bool restart);
    // Advances the effect, once it has been drawn.
    void Update(int ms);
    void Draw(TDrawSpec const& spec, int32_t depth) override;

    static TFxSpriteAnimTask* GetAnimTask();
    std::shared_ptr<TFxSprite> GetRef() { return GetCast<TFxSprite>(); }

    TVec3 m_ParticleOffset;
    TEmitterLocus m_Locus;
    TEmitterUp m_Up;
    TLuaParticleSystem m_System;
    str m_EffectName;
    str m_Folder;
    bool m_Drawn = false;

    static TFxSpriteAnimTask* mAnimTask;

private:
    explicit TFxSprite(int layer) : TSprite(layer) {}
    void BindScriptGlobals();
    static int CreateFx(lua_State* L);
};

class TFxSpriteAnimTask : public TAnimTask {
public:
    static constexpr int kMaxSteps = 4;

    TFxSpriteAnimTask();
    ~TFxSpriteAnimTask() override;
    // Steps every live effect; false once none is left.
    bool Animate() override;
    void Add(std::shared_ptr<TFxSprite> const& sprite) { m_Sprites.insert(sprite); }
    size_t GetCount() const { return m_Sprites.size(); }

private:
    std::set<std::weak_ptr<TFxSprite>, std::owner_less<std::weak_ptr<TFxSprite>>> m_Sprites;
    uint32_t m_LastStep;
};
