// Benchmarks of the hiscore service: every recorded score rewrites the whole hiscore file, so a
// full 500-row table is the case that matters.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/platform.h"
#include "files/file.h"
#include "online/qmhiscores.h"
#include "online/simplehttp.h"

namespace {
// A service for one player whose table is full, saving into a private folder.
struct FullTable {
    explicit FullTable(bool persistent) {
        char pattern[] = "/tmp/qmhsbench.XXXXXX";
        mRoot = mkdtemp(pattern);
        TFile::ShutDownFileSystem();
        TFile::mUserDir = (mRoot + "/user").c_str();
        TPlatform::SetConfig(TPlatform::kEncryptionKey, "Xq7pLw2ZbAAA");
        mService = std::make_unique<TQmHiscores>(persistent);
        mService->SetProperty(TQmHiscores::kPlayerName, "Bench");
        mService->SetProperty(TQmHiscores::kGameMode, "Easy");
        for (int i = 0; i < 500; ++i) mService->LogScore(1000 + i, false, "data", nullptr);
    }
    ~FullTable() {
        mService.reset();
        TFile::ShutDownFileSystem();
        TFile::mUserDir = str();
        std::filesystem::remove_all(mRoot);
    }
    std::string mRoot;
    std::unique_ptr<TQmHiscores> mService;
};
}  // namespace

static void BM_RecordScoreIntoFullTable(benchmark::State& state) {
    FullTable table(false);
    int score = 1200;
    for (auto _ : state) table.mService->LogScore(score++ % 2000, false, "data", nullptr);
}
BENCHMARK(BM_RecordScoreIntoFullTable);

static void BM_SaveFullTable(benchmark::State& state) {
    FullTable table(true);
    for (auto _ : state) table.mService->SavePreferences();
}
BENCHMARK(BM_SaveFullTable)->Unit(benchmark::kMillisecond);

static void BM_EscapeFormValue(benchmark::State& state) {
    str value;
    for (int i = 0; i < 256; ++i) value += "q+/w==";
    for (auto _ : state) benchmark::DoNotOptimize(HttpEscapeValue(value.c_str()));
}
BENCHMARK(BM_EscapeFormValue);
