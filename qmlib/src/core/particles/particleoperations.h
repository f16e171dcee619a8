// The operations of particle programs: constants and member reads made by the compiler, the
// operator nodes of the description language ("add", "index", ...) and the named operations
// ("fTimeScale", "fFade", ...). Each class has a factory <Class>DynamicCreate.
#pragma once

#include "particles/particlefunction.h"
#include "particles/particlemachine.h"
#include "foundation/vecmath.h"

// A constant of 1 to 4 floats.
template <typename T>
class FPush : public TParticleFunction {
public:
    static constexpr unsigned char kSize = sizeof(T) / sizeof(float);
    explicit FPush(T const& value) : mValue(value) {}
    unsigned char GetReturnSize(int, unsigned char const*) override { return kSize; }
    bool Process(TParticleState&, TParticleMachineState& machine) override {
        return machine.Push(reinterpret_cast<float const*>(&mValue), kSize);
    }
    T const& GetValue() const { return mValue; }

private:
    T mValue;
};

// Reads a member of the particle, or runs a data source for a negative base.
class FGetParticleParam : public TParticleFunction {
public:
    explicit FGetParticleParam(ParticleMember member) : mMember(member) {}
    unsigned char GetReturnSize(int, unsigned char const*) override {
        return static_cast<unsigned char>(mMember.Size());
    }
    bool Process(TParticleState& particle, TParticleMachineState& machine) override;
    ParticleMember GetMember() const { return mMember; }

private:
    ParticleMember mMember;
};

#define QM_DECLARE_PARTICLE_OPERATION(Class)                                         \
    class Class : public TParticleFunction {                                         \
        QM_PARTICLE_FUNCTION(Class)                                                  \
        unsigned char GetReturnSize(int count, unsigned char const* sizes) override; \
        bool Process(TParticleState& particle, TParticleMachineState& machine) override; \
    };                                                                               \
    TParticleFunction* Class##DynamicCreate();

QM_DECLARE_PARTICLE_OPERATION(FAssign)
QM_DECLARE_PARTICLE_OPERATION(FTimeScale)
QM_DECLARE_PARTICLE_OPERATION(FExpire)
QM_DECLARE_PARTICLE_OPERATION(FAge)
QM_DECLARE_PARTICLE_OPERATION(FVec)
QM_DECLARE_PARTICLE_OPERATION(FAdd)
QM_DECLARE_PARTICLE_OPERATION(FSub)
QM_DECLARE_PARTICLE_OPERATION(FMul)
QM_DECLARE_PARTICLE_OPERATION(FDiv)
QM_DECLARE_PARTICLE_OPERATION(FUnm)
QM_DECLARE_PARTICLE_OPERATION(FDistance)
QM_DECLARE_PARTICLE_OPERATION(FDebug)
QM_DECLARE_PARTICLE_OPERATION(FAlpha)
QM_DECLARE_PARTICLE_OPERATION(FVIndex)
QM_DECLARE_PARTICLE_OPERATION(FIndex)
QM_DECLARE_PARTICLE_OPERATION(FNewIndex)
QM_DECLARE_PARTICLE_OPERATION(FLt)
QM_DECLARE_PARTICLE_OPERATION(FLe)
QM_DECLARE_PARTICLE_OPERATION(FRange)
QM_DECLARE_PARTICLE_OPERATION(FPick)
QM_DECLARE_PARTICLE_OPERATION(FFade)
QM_DECLARE_PARTICLE_OPERATION(F2dRadius)
QM_DECLARE_PARTICLE_OPERATION(F2dRotation)

// The two cycles keep a counter shared by every particle their instruction runs on.
class FOpenCycle : public TParticleFunction {
    QM_PARTICLE_FUNCTION(FOpenCycle)
    unsigned char GetReturnSize(int count, unsigned char const* sizes) override;
    bool Process(TParticleState& particle, TParticleMachineState& machine) override;

protected:
    bool Cycle(TParticleMachineState& machine, bool closed);
    uint32_t mCounter = 0;
};
TParticleFunction* FOpenCycleDynamicCreate();

class FClosedCycle : public FOpenCycle {
    QM_PARTICLE_FUNCTION(FClosedCycle)
    bool Process(TParticleState& particle, TParticleMachineState& machine) override;
};
TParticleFunction* FClosedCycleDynamicCreate();

#undef QM_DECLARE_PARTICLE_OPERATION
