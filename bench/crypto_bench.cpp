// Benchmarks of enciphering: a preferences save enciphers every stored value.
#include <benchmark/benchmark.h>

#include <vector>

#include "files/encrypt.h"

// Times TEncrypt on 64 bytes and on 64 KiB, enciphering to raw bytes in one benchmark and
// deciphering base64 text in the other. A first call with a null output gives the size to
// allocate, so the buffers exist before the timed loop starts.
static void BM_EncryptBinary(benchmark::State& state) {
    TEncrypt cipher("YmVuY2hrZXkAAA");
    std::vector<unsigned char> plain(static_cast<size_t>(state.range(0)), 0x5a);
    std::vector<unsigned char> out(cipher.EncryptBinary(plain.data(), plain.size(), nullptr, 0, false));
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.EncryptBinary(plain.data(), plain.size(), out.data(), out.size(), false));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncryptBinary)->Arg(64)->Arg(64 << 10);

static void BM_DecryptBase64(benchmark::State& state) {
    TEncrypt cipher("YmVuY2hrZXkAAA");
    std::vector<unsigned char> plain(static_cast<size_t>(state.range(0)), 0x5a);
    std::vector<unsigned char> text(cipher.EncryptBinary(plain.data(), plain.size(), nullptr, 0, true));
    // This call writes the text; the one above only returned its size.
    cipher.EncryptBinary(plain.data(), plain.size(), text.data(), text.size(), true);
    std::vector<unsigned char> out(plain.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.DecryptBinary(text.data(), text.size() - 1, out.data(), out.size(), true));
    // Counts plain bytes, not the longer base64 input, so the rate compares with the enciphering
    // one.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecryptBase64)->Arg(64)->Arg(64 << 10);
