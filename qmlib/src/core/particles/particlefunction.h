// TParticleFunction: one operation of the particle machine. Every instruction of a particle
// program owns one; owners' data sources (the emitter position and the like) are operations of
// the same kind. TFailure is the reporter operations use for failures and debug output.
#pragma once

#include <cstdint>

#include "foundation/str.h"

struct TParticleState;
class TParticleMachineState;
class TParticleFunction;

// Makes a new operation of one class; its address is that class's identity.
using TParticleFunctionFactory = TParticleFunction* (*)();

// The identity of the class whose factory this is.
inline int ParticleFactoryId(TParticleFunctionFactory factory) {
    return static_cast<int>(reinterpret_cast<intptr_t>(factory));
}

class TParticleFunction {
public:
    static int ClassId();
    virtual char const* GetTypeName() const { return "TParticleFunction"; }
    virtual bool IsKindOf(int id) const { return id == ClassId(); }
    virtual ~TParticleFunction() = default;
    virtual void InitFrame() {}
    // The size in floats of the result, given the operands' compile-time sizes.
    virtual unsigned char GetReturnSize(int count, unsigned char const* sizes) = 0;
    // Runs on the machine: reads the operands, pushes the result (or nothing); false when the
    // operation cannot run, which stops the program for this particle.
    virtual bool Process(TParticleState& particle, TParticleMachineState& machine) = 0;

    str const& GetName() const { return mName; }
    void SetName(str const& name) { mName = name; }

private:
    str mName;  // set only for a data source: its Lua global name
};

// The base is abstract: its factory makes nothing.
TParticleFunction* TParticleFunctionDynamicCreate();

// Identity, type name and factory of an operation class.
#define QM_PARTICLE_FUNCTION(Class)                                                      \
public:                                                                                  \
    static int ClassId();                                                                \
    char const* GetTypeName() const override { return #Class; }                          \
    bool IsKindOf(int id) const override {                                               \
        return id == ClassId() || TParticleFunction::IsKindOf(id);                       \
    }

class TFailure {
public:
    virtual ~TFailure() = default;
    // "%s(%d): %s" with file, line and message on the debug log.
    virtual void Failure(char const* message, int line, char const* file);
    virtual void Status(char const* message);
};
