// Stepping and spawning particles: the per-step program of a typical effect run on N particles.
#include <benchmark/benchmark.h>

#include "engine/platform.h"
#include "particles/luaparticlesystem.h"

namespace {

// Runs a Lua-scripted effect through TLuaParticleSystem and times its stepping, its script
// callback and its spawning separately. The %d takes the particle count, so the script asks for as
// many particles as the benchmark then creates. Init has to run the script before any are created.
char const kEffect[] =
    "pAge = Allocate(1) RequireVelocity() SetNumParticles(%d) "
    "pVelocity:Init(fRange(Vec2(-50, -80), Vec2(50, -20))) "
    "pPosition:Init(f2dRadius(10)) "
    "pAge:Anim(pAge + fAge()) "
    "pPosition:Anim(pPosition + fTimeScale(pVelocity)) "
    "SetUpGravity(40) "
    "pColor:Anim(fAlpha(pColor, fFade(pAge, 1, 500, 0.5, 500, 0)))";

void BM_ParticleStep(benchmark::State& state) {
    TPlatform::SetConfig("lpsonescript", "0");
    int n = static_cast<int>(state.range(0));
    TLuaParticleSystem system(nullptr);
    system.Init(str::getFormatted(kEffect, n));
    system.CreateParticles(static_cast<float>(n));
    for (auto _ : state) system.ProcessParticles(16);
    // Counts particles, not steps, so the rates for 100, 1000 and 10000 can be compared directly.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ParticleStep)->Arg(100)->Arg(1000)->Arg(10000);

// The script's part of a step: the effect's Update called with the step's seconds, no particles.
void BM_ParticleScriptStep(benchmark::State& state) {
    // The configuration is shared by the whole process, so each benchmark sets this itself and
    // does not depend on which ran before.
    TPlatform::SetConfig("lpsonescript", "0");
    TLuaParticleSystem system(nullptr);
    system.Init("SetNumParticles(8) calls = 0 function Update(seconds) calls = calls + seconds end");
    for (auto _ : state) system.Update(16);
}
BENCHMARK(BM_ParticleScriptStep);

void BM_ParticleSpawn(benchmark::State& state) {
    TPlatform::SetConfig("lpsonescript", "0");
    int n = static_cast<int>(state.range(0));
    TLuaParticleSystem system(nullptr);
    system.Init(str::getFormatted(kEffect, n));
    for (auto _ : state) {
        system.CreateParticles(static_cast<float>(n));
        state.PauseTiming();
        // Runs with the clock stopped, leaving only CreateParticles in the measured time.
        system.SetNumParticles(n);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ParticleSpawn)->Arg(1000);

}  // namespace
