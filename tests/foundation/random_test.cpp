/*
 * Fixes the output of TRandom, a Mersenne Twister, word by word, and then shows how floats,
 * doubles and ranges are drawn from those words. Any change to seeding or to the order of draws
 * breaks these numbers.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "foundation/random.h"

namespace {

using Words = std::vector<uint32_t>;

Words Take(TRandom& random, int n) {
    Words out;
    for (int i = 0; i < n; ++i) out.push_back(random.Rand32());
    return out;
}

TEST(Random, ReferenceSequenceOfTheStandardArraySeed) {
    unsigned long key[] = {0x123, 0x234, 0x345, 0x456};
    TRandom random;
    random.SeedArray(key, 4);
    Words words = Take(random, 1000);
    EXPECT_EQ(Words(words.begin(), words.begin() + 5),
              (Words{1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u}));
    EXPECT_EQ(words[623], 144400272u);  // last word of the first block
    EXPECT_EQ(words[624], 3768408841u);  // first word after regenerating
    EXPECT_EQ(words[999], 3460025646u);

    // Seeding again restarts the sequence from its first word, even though the generator stood in
    // the middle of its second block of 624.
    random.SeedArray(key, 4);
    EXPECT_EQ(Take(random, 1000), words);
}

TEST(Random, DefaultSeedIsTheEngineKeyArray) {
    TRandom random;
    EXPECT_EQ(Take(random, 3), (Words{3734551226u, 2527198112u, 2434004870u}));
    TRandom other;
    unsigned long key[] = {0xD4C4CF4B, 0x3E2019A7, 0xE6489797, 0x5746FCB5};
    other.SeedArray(key, 4);
    EXPECT_EQ(Take(other, 3), (Words{3734551226u, 2527198112u, 2434004870u}));
}

TEST(Random, FloatAndDoubleAreBuiltFromTheOutputs) {
    // Both start from the default seed, so b supplies the raw words that a uses up: one for each
    // float, two for each double. Both must draw equally often to stay in step.
    TRandom a, b;
    for (int i = 0; i < 100; ++i) {
        uint32_t word = b.Rand32();
        EXPECT_EQ(a.RandFloat(), static_cast<float>(word / 4294967296.0));
    }
    for (int i = 0; i < 100; ++i) {
        // 27 high bits and 26 low bits make up the 53 bits of a double: high is shifted by 2^26
        // and the sum divided by 2^53, which keeps the result below 1.
        uint32_t high = b.Rand32() >> 5;
        uint32_t low = b.Rand32() >> 6;
        double d = a.RandDouble();
        EXPECT_EQ(d, (high * 67108864.0 + low) / 9007199254740992.0);
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
}

TEST(Random, RangeIsInclusiveAndCoversItsValues) {
    TRandom random;
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(random.RandRange(3, 3), 3);
        int v = random.RandRange(0, 9);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 9);
        seen.insert(v);
        int w = random.RandRange(-5, 5);
        ASSERT_GE(w, -5);
        ASSERT_LE(w, 5);
    }
    EXPECT_EQ(seen.size(), 10u);
}

}  // namespace
