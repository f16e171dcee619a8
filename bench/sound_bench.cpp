// Benchmarks of the sound refill path: one 65,536-byte buffer filled by a spooler from a sound
// held decoded in memory, and the same fill wrapping around a short looping sound.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "sound/memdatasource.h"
#include "sound/sounddatasource.h"
#include "sound/streamspooler.h"

namespace {

// A second of silent stereo PCM at 44,100 Hz.
class SilenceSource : public TSoundDataSource {
public:
    explicit SilenceSource(uint64_t bytes) : mBytes(bytes) {}
    unsigned Read(void*, unsigned position, unsigned length) override {
        return position >= mBytes ? 0 : static_cast<unsigned>(std::min<uint64_t>(length, mBytes - position));
    }
    uint64_t GetRawLength() override { return mBytes; }
    int GetBitRate() override { return 44100; }
    int GetChannels() override { return 2; }
    double GetSeconds() override { return double(mBytes) / (4 * 44100); }

private:
    uint64_t mBytes;
};

void FillBuffers(benchmark::State& state, uint64_t soundBytes) {
    auto memory = std::make_shared<TMemDataSource>(std::make_shared<SilenceSource>(soundBytes));
    TStreamSpooler spooler(memory);
    std::vector<unsigned char> buffer(65536);
    unsigned got = 0;
    for (auto _ : state) {
        spooler.StreamToBuffer(65536, buffer.data(), &got, true);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}

}  // namespace

static void BM_SpoolerFillFromMemory(benchmark::State& state) { FillBuffers(state, 44100 * 4); }
BENCHMARK(BM_SpoolerFillFromMemory);

static void BM_SpoolerFillLoopingShortSound(benchmark::State& state) { FillBuffers(state, 4410); }
BENCHMARK(BM_SpoolerFillLoopingShortSound);
