// TRandom: MT19937 as its authors define it (seeding, block regeneration and tempering).
#include "foundation/random.h"

namespace {
// Produces numbers from a block of 624 state words that Rand32 hands out one by one and Regenerate
// renews in place when they are used up. The other draws are built on Rand32 and advance the same
// state, so adding or reordering a call changes the results that follow.
constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr unsigned long kDefaultKey[] = {0xD4C4CF4B, 0x3E2019A7, 0xE6489797, 0x5746FCB5};

uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t far) {
    uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}
}  // namespace

TRandom::TRandom() { SeedArray(kDefaultKey, 4); }

void TRandom::SeedWord(uint32_t seed) {
    mState[0] = seed;
    for (int i = 1; i < kStateSize; ++i)
        mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + uint32_t(i);
    // Marks the block as used up, so the next Rand32 regenerates before it hands out a word.
    mIndex = kStateSize;
}

void TRandom::SeedArray(unsigned long const* key, unsigned int length) {
    if (length < 1) return;
    SeedWord(19650218u);
    int i = 1;
    unsigned int j = 0;
    // Takes the larger of 624 and length as the step count, so each key word is used at least once
    // and a short key repeats.
    for (int k = kStateSize > int(length) ? kStateSize : int(length); k > 0; --k) {
        mState[i] = (mState[i] ^ ((mState[i - 1] ^ (mState[i - 1] >> 30)) * 1664525u)) +
                    uint32_t(key[j]) + j;
        ++i;
        ++j;
        if (i >= kStateSize) {
            mState[0] = mState[kStateSize - 1];
            i = 1;
        }
        if (j >= length) j = 0;
    }
    for (int k = kStateSize - 1; k > 0; --k) {
        mState[i] = (mState[i] ^ ((mState[i - 1] ^ (mState[i - 1] >> 30)) * 1566083941u)) - uint32_t(i);
        ++i;
        if (i >= kStateSize) {
            mState[0] = mState[kStateSize - 1];
            i = 1;
        }
    }
    mState[0] = 0x80000000u;  // the state is never all zero
    mIndex = kStateSize;
}

void TRandom::Regenerate() {
    int k = 0;
    for (; k < kStateSize - kShift; ++k) mState[k] = Twist(mState[k], mState[k + 1], mState[k + kShift]);
    // From k = 227 on, the far word is k - 227, which this pass has already renewed, so the loops
    // must run in this order.
    for (; k < kStateSize - 1; ++k)
        mState[k] = Twist(mState[k], mState[k + 1], mState[k + kShift - kStateSize]);
    mState[kStateSize - 1] = Twist(mState[kStateSize - 1], mState[0], mState[kShift - 1]);
    mIndex = 0;
}

uint32_t TRandom::Rand32() {
    if (mIndex >= kStateSize) Regenerate();
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

float TRandom::RandFloat() { return static_cast<float>(Rand32() / 4294967296.0); }

double TRandom::RandDouble() {
    uint32_t a = Rand32() >> 5;
    uint32_t b = Rand32() >> 6;
    // The 27 bits of a and 26 bits of b form one 53-bit integer, divided by 2^53, so the largest
    // result stays below 1.
    return (a * 67108864.0 + b) / 9007199254740992.0;
}

int TRandom::RandRange(int low, int high) {
    // Taken in double because high - low + 1 can overflow int. For 1 to 6 the span is 6, and a
    // draw of 0.5 gives 1 + 3 = 4.
    double span = double(high) - double(low) + 1.0;
    return static_cast<int>(low + static_cast<long long>(span * RandDouble()));
}
