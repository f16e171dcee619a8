// Decoding PNG, JPEG and JPEG-2000 images of N x N pixels from memory resources.
#include <benchmark/benchmark.h>

#include "../tests/graphics/imagefiles.h"
#include "graphics/imagedecoders.h"

namespace {

// Encodes a computed n x n picture as PNG, JPEG or JPEG-2000, registers it under a name, and times
// the matching Ez loader reading it back by that name. Encoding happens once, before the loop. The
// colour channels wrap at 256: at x = 40, y = 0 red is 280, stored as 24.
TRgba Noise(int x, int y) { return Solid((unsigned char)(x * 7 + y), (unsigned char)(y * 3), (unsigned char)(x ^ y)); }

void BM_DecodePng(benchmark::State& state) {
    int n = int(state.range(0));
    TMemoryImages files;
    files.Add("bench.png", WritePng(n, n, Noise));
    for (auto _ : state) {
        unsigned char* pixels = nullptr;
        int w, h, side, alpha;
        unsigned long background;
        benchmark::DoNotOptimize(EzPngLoadImage("bench.png", &pixels, &w, &h, &side, &background, &alpha));
        // Each pass frees the pixels it decoded, so memory does not grow with the iterations; the
        // time includes this release.
        EzPngFreeImage(pixels);
    }
}
BENCHMARK(BM_DecodePng)->Arg(256)->Arg(1024);

void BM_DecodeJpeg(benchmark::State& state) {
    int n = int(state.range(0));
    TMemoryImages files;
    files.Add("bench.jpg", WriteJpeg(n, n, Noise));
    for (auto _ : state) {
        unsigned char* pixels = nullptr;
        int w, h, side;
        // Unlike the other two loaders, this one reports no alpha, since JPEG has none.
        benchmark::DoNotOptimize(EzJpegLoadImage("bench.jpg", &pixels, &w, &h, &side));
        EzJpegFreeImage(pixels);
    }
}
BENCHMARK(BM_DecodeJpeg)->Arg(256)->Arg(1024);

void BM_DecodeJp2(benchmark::State& state) {
    int n = int(state.range(0));
    TMemoryImages files;
    files.Add("bench.j2k", WriteJ2k(n, n, Noise));
    for (auto _ : state) {
        unsigned char* pixels = nullptr;
        int w, h, side, alpha;
        benchmark::DoNotOptimize(EzJp2LoadImage("bench.j2k", &pixels, &w, &h, &side, &alpha));
        EzJp2FreeImage(pixels);
    }
}
BENCHMARK(BM_DecodeJp2)->Arg(256);

}  // namespace
