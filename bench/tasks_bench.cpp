// Benchmarks of the platform task list walk and of the random generator.
#include <benchmark/benchmark.h>

#include "foundation/animtask.h"
#include "foundation/random.h"
#include "foundation/tasklist.h"

namespace {

// Times DoAll over a list filled beforehand, and single Rand32 draws. CountingAnim does almost
// nothing per step, so the walk itself dominates the measurement.
struct CountingAnim : TAnimTask {
    bool Animate() override {
        ++steps;
        return true;
    }
    long steps = 0;
};

}  // namespace

static void BM_TaskListWalk(benchmark::State& state) {
    TTaskList list;
    bool due = state.range(1) != 0;
    for (int i = 0; i < state.range(0); ++i) {
        auto* task = new CountingAnim;
        // The second argument picks the delay: {100, 1} gives 100 tasks a delay of 0, {100, 0}
        // gives them 1000000.
        task->SetDelay(due ? 0 : 1000000, true, true, false);
        list.AdoptTask(task);
    }
    for (auto _ : state) list.DoAll(TTask::kIdleContext);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TaskListWalk)->Args({100, 0})->Args({100, 1})->Args({1000, 1});

static void BM_RandomRand32(benchmark::State& state) {
    TRandom random;
    for (auto _ : state) benchmark::DoNotOptimize(random.Rand32());
}
BENCHMARK(BM_RandomRand32);
