// Benchmarks of resource-name translation: the path check of long names, beside the standard
// library's lexical normalisation of the same paths as a peer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "files/file.h"

namespace {
// A relative path of about length bytes that climbs down and back up to its start, so the
// check reads every part of it and accepts it.
std::string climbingPath(size_t length) {
    std::string down, up;
    while (down.size() + up.size() + 5 < length) {
        down += "a/";
        up += "../";
    }
    return down + up + "x";
}
}  // namespace

static void BM_ResourcePathCheck(benchmark::State& state) {
    // A "::" name is checked on every call (it is never remembered in the resource map).
    str name(("::" + climbingPath(static_cast<size_t>(state.range(0)))).c_str());
    for (auto _ : state) benchmark::DoNotOptimize(TFile::TranslateResource(name, false).c_str());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ResourcePathCheck)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

static void BM_ResourcePathPeerNormal(benchmark::State& state) {
    std::filesystem::path path(climbingPath(static_cast<size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(path.lexically_normal());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ResourcePathPeerNormal)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
