// Benchmarks of the engine string: copying, searching and formatting.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/str.h"

// The copy and find inputs are built before the timed loop, the range argument setting their
// length, and results go to DoNotOptimize so the compiler cannot drop the work.
static void BM_StrCopy(benchmark::State& state) {
    str source(std::string(static_cast<size_t>(state.range(0)), 'x').c_str());
    for (auto _ : state) {
        str copy = source;
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(BM_StrCopy)->Arg(16)->Arg(4096);

static void BM_StrFind(benchmark::State& state) {
    std::string text(static_cast<size_t>(state.range(0)), 'a');
    text += "needle";
    str haystack(text.c_str());
    // With 64, the match starts at offset 64, behind all the padding.
    for (auto _ : state) benchmark::DoNotOptimize(haystack.find(str("needle"), 1, 0));
}
BENCHMARK(BM_StrFind)->Arg(64)->Arg(4096);

static void BM_StrFormat(benchmark::State& state) {
    for (auto _ : state) {
        str s = str::getFormatted("%s;%d;%d", "sounds/click.ogg", 1, 1000);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_StrFormat);
