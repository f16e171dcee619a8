// TRandom: the engine's random number generator, a 32-bit Mersenne Twister (MT19937). Each user
// owns its generator; the same seed always gives the same sequence.
#pragma once

#include <cstdint>

class TRandom {
public:
    // Seeded with the engine's fixed key array.
    TRandom();

    // The standard MT19937 seeding from an array; length must be at least 1.
    void SeedArray(unsigned long const* key, unsigned int length);

    uint32_t Rand32();
    // Rand32 / 2^32 rounded to float: 0 to 1, and exactly 1.0 for the largest outputs.
    float RandFloat();
    // [0, 1) with 53-bit resolution; two outputs.
    double RandDouble();
    // Uniform in low to high inclusive.
    int RandRange(int low, int high);

private:
    static constexpr int kStateSize = 624;
    void SeedWord(uint32_t seed);
    void Regenerate();

    uint32_t mState[kStateSize];
    int mIndex = kStateSize + 1;
};
