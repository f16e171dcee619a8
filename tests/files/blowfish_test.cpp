#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files/blowfish.h"

namespace {
std::vector<unsigned char> fromHex(std::string const& hex) {
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string blockHex(uint32_t l, uint32_t r) {
    char text[17];
    std::snprintf(text, sizeof text, "%08X%08X", l, r);
    return text;
}

uint32_t word(std::string const& hex, int half) { return std::stoul(hex.substr(half * 8, 8), nullptr, 16); }

struct Vector { char const* key; char const* plain; char const* cipher; };

void expectVector(Vector const& v) {
    auto key = fromHex(v.key);
    TBlowfish bf;
    bf.Init(key.data(), static_cast<int>(key.size()));
    uint32_t l = word(v.plain, 0), r = word(v.plain, 1);
    bf.EncryptBlock(&l, &r);
    EXPECT_EQ(blockHex(l, r), v.cipher) << "key " << v.key;
    bf.DecryptBlock(&l, &r);
    EXPECT_EQ(blockHex(l, r), v.plain) << "key " << v.key;
}
}  // namespace

TEST(Blowfish, InitialTablesAreTheDigitsOfPi) {
    using namespace blowfish_tables;
    EXPECT_EQ(KP[0], 0x243F6A88u);
    EXPECT_EQ(KP[17], 0x8979FB1Bu);
    EXPECT_EQ(KS0[0], 0xD1310BA6u);
    EXPECT_EQ(KS3[255], 0x3AC372E6u);
}

// Published ECB test vectors for 8-byte keys.
TEST(Blowfish, EcbReferenceVectors) {
    Vector const vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    };
    for (auto const& v : vectors) expectVector(v);
}

// Published vectors for keys of other lengths (prefixes of one long key), including the
// 9 bytes that the program's key text decodes to.
TEST(Blowfish, VariableKeyLengthVectors) {
    std::string const longKey = "F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677";
    struct { int bytes; char const* cipher; } const vectors[] = {
        {1, "F9AD597C49DB005E"}, {8, "E87A244E2CC85E82"}, {9, "15750E7A4F4EC577"},
        {24, "05044B62FA52D080"},
    };
    for (auto const& v : vectors) {
        std::string key = longKey.substr(0, v.bytes * 2);
        expectVector({key.c_str(), "FEDCBA9876543210", v.cipher});
    }
}

TEST(Blowfish, StringsArePaddedAndUnpadded) {
    TBlowfish bf;
    unsigned char const key[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    bf.Init(key, sizeof key);
    for (int length : {0, 1, 7, 8, 9, 16, 100}) {
        std::string plain(length, 'q');
        int cipherLength = -1;
        std::unique_ptr<char[]> cipher(bf.EncryptString(plain.data(), length, &cipherLength));
        EXPECT_EQ(cipherLength, (length & ~7) + 8);
        int plainLength = -1;
        std::unique_ptr<char[]> back(bf.DecryptString(cipher.get(), cipherLength, &plainLength));
        ASSERT_TRUE(back);
        EXPECT_EQ(std::string(back.get(), plainLength), plain);
    }
}

// The last deciphered byte is the count of bytes to drop, not otherwise checked; only a count
// that would drop more than the data (or, negative, add to it) is a failure.
TEST(Blowfish, DecipheringDropsTheCountTheLastByteGives) {
    TBlowfish bf;
    unsigned char const key[] = {42};
    bf.Init(key, 1);
    auto toBytes = [](uint32_t l, uint32_t r) {
        std::string bytes(8, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<char>(l >> (24 - 8 * i));
            bytes[4 + i] = static_cast<char>(r >> (24 - 8 * i));
        }
        return bytes;
    };
    auto decrypt = [&](std::string const& data, int n) {
        int out = -1;
        std::unique_ptr<char[]> result(bf.DecryptString(data.data(), n, &out));
        return std::make_pair(result != nullptr, out);
    };
    std::string plain = "seven b";
    int length = 0;
    std::unique_ptr<char[]> cipher(bf.EncryptString(plain.data(), 7, &length));
    ASSERT_EQ(length, 8);
    EXPECT_EQ(decrypt(std::string(cipher.get(), 8), 8), std::make_pair(true, 7));
    EXPECT_EQ(decrypt(std::string(cipher.get(), 8), 0), std::make_pair(false, 0));

    struct Case { uint32_t tail; bool ok; int kept; } const cases[] = {
        {0x00000000u, true, 8},   // nothing to drop
        {0x01020302u, true, 6},   // the bytes dropped are not checked
        {0x00000008u, true, 0},   // a whole block of padding: empty, not a failure
        {0x00000009u, false, 0},  // more than the data
        {0x000000ffu, false, 0},  // -1 would add a byte
    };
    for (Case const& c : cases) {
        uint32_t l = 0x41424344, r = c.tail;
        bf.EncryptBlock(&l, &r);
        EXPECT_EQ(decrypt(toBytes(l, r), 8), std::make_pair(c.ok, c.kept)) << std::hex << c.tail;
    }

    // A length that is not a whole block is completed with zero bytes; the count is the byte at
    // the last input position. Find a block ending in three zero bytes that deciphers to a
    // count of 0 to 5 at position 4.
    bool found = false;
    for (uint32_t l = 0; l < 10000 && !found; ++l) {
        uint32_t pl = l, pr = 0x7f000000u;
        bf.DecryptBlock(&pl, &pr);
        int count = static_cast<signed char>(pr >> 24);
        if (count < 0 || count > 5) {
            EXPECT_EQ(decrypt(toBytes(l, 0x7f000000u), 5), std::make_pair(false, 0)) << l;
            continue;
        }
        found = true;
        int out = 0;
        std::unique_ptr<char[]> result(bf.DecryptString(toBytes(l, 0x7f000000u).data(), 5, &out));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(out, 5 - count);
        EXPECT_EQ(std::string(result.get(), out), toBytes(pl, pr).substr(0, out));
    }
    EXPECT_TRUE(found);
}
