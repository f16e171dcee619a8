// Helpers of the particle tests: an operation run on a machine of its own, a particle system
// whose script alerts and debug reports are recorded, and a renderer that records its calls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "lua/script.h"
#include "particles/luaparticlesystem.h"
#include "particles/particlecollection.h"
#include "particles/particleoperations.h"
#include "particles/particlerenderer.h"

using TValues = std::vector<float>;

// One operation on a fresh machine: the operands are pushed as the stack's slots 0, 1, ...
struct TOperationRun {
    TParticleStack stack;
    TParticleMachineState machine{nullptr, &stack};
    TParticleState particle;
    float floats[16] = {};
    unsigned char memberSizes[1] = {16};
    bool ok = false;

    explicit TOperationRun(TLuaParticleSystem* system = nullptr, uint32_t elapsed = 0) {
        machine.mSystem = system;
        particle.mParams.mData = floats;
        particle.mParams.mSizes = memberSizes;
        particle.mParams.mOffsets[1] = 16;
        particle.mParams.mCount = 1;
        particle.mFloatCount = 16;
        particle.mElapsed = elapsed;
    }

    bool Run(TParticleFunction& op, std::vector<TValues> const& operands) {
        for (TValues const& v : operands) machine.Push(v.data(), static_cast<unsigned char>(v.size()));
        machine.mBase = 0;
        machine.mArgCount = static_cast<uint8_t>(operands.size());
        ok = op.Process(particle, machine);
        return ok;
    }
    // The value the operation pushed into slot 0.
    TValues Result() const {
        return TValues(stack.mFloats, stack.mFloats + stack.mSizes[0]);
    }
};

// Records the messages of operations.
struct TRecordingFailure : TFailure {
    std::vector<std::string> failures, statuses;
    void Failure(char const* message, int, char const*) override { failures.push_back(message); }
    void Status(char const* message) override { statuses.push_back(message); }
};

// A renderer with the 2-D renderer's layout that records what it is asked to do.
struct TRecordingRenderer : TParticleRenderer {
    int draws = 0;
    size_t drawnParticles = 0;
    int drawnSlots = 0;
    float drawnOpacity = 0;
    TVec3 drawnPosition;
    std::vector<std::string> options;
    float lastOption[4] = {};
    std::shared_ptr<TTexture> texture;
    float prototype[10] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};

    void Draw(TVec3 const& position, float opacity, std::list<float*> const& particles, int slotCount) override {
        ++draws;
        drawnParticles = particles.size();
        drawnSlots = slotCount;
        drawnOpacity = opacity;
        drawnPosition = position;
    }
    void SetTexture(std::shared_ptr<TTexture> t) override { texture = t; }
    void SetRendererOption(str const& name, float const (&values)[4]) override {
        options.push_back(name.c_str());
        for (int i = 0; i < 4; ++i) lastOption[i] = values[i];
    }
    float const* GetPrototypeParticle() override { return prototype; }
    unsigned GetPrototypeParticleSize() override { return 10; }
    str GetLuaInitString() override {
        return "pPosition = Allocate(2);\npUp = Allocate(2);\npScale = Allocate(1);\npColor = Allocate(4);\n"
               "pFrame = Allocate(1);\n";
    }
};

// A particle system with a recording renderer; Lua alerts are collected in the global "alerts".
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        TPlatform::SetConfig("lpsonescript", "0");
        TLuaParticleSystem::mFailureHandler = &failures;
        system = std::make_unique<TLuaParticleSystem>(&renderer);
        RecordAlerts();
    }
    void TearDown() override {
        system.reset();
        TLuaParticleSystem::mFailureHandler = &TLuaParticleSystem::mDefaultFailureHandler;
    }
    void RecordAlerts() {
        system->GetScript()->DoLuaString("alerts = {} _ALERT = function(m) table.insert(alerts, m) end");
    }
    std::string Eval(std::string const& expression) {
        TScript* script = system->GetScript();
        if (!script->DoLuaString(("return tostring(" + expression + ")").c_str(), -1, 1)) return "<error>";
        return script->PopString().c_str();
    }
    double Number(std::string const& expression) { return std::stod(Eval(expression)); }
    bool Run(std::string const& lua) { return system->GetScript()->DoLuaString(lua.c_str()); }
    // The floats of the live particle at position i of the live list.
    TValues Particle(size_t i = 0) {
        auto& live = system->GetCollection()->GetLive();
        auto it = live.begin();
        std::advance(it, i);
        return TValues(*it, *it + system->GetFloatsPerParticle());
    }

    TRecordingRenderer renderer;
    TRecordingFailure failures;
    std::unique_ptr<TLuaParticleSystem> system;
};
