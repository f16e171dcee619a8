/*
 * Exercises TEncrypt, which enciphers bytes with a text key and can wrap the result in Base64. The
 * helpers follow its two-step protocol: ask for the size with no buffer, then call again with
 * exactly that much room. The tests build on them to check sizes, round trips, key normalisation
 * and the refusal of damaged input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/encrypt.h"
#include "files/base64.h"
#include "files/encryptionkey.h"

namespace {
char const kKey[] = "Zm9vYmFyMTIAAA";  // deliberately longer than 12 characters

std::vector<unsigned char> encrypt(TEncrypt& e, std::string const& plain, bool base64) {
    // Without a buffer the call only returns the size needed; with enough room it returns 0 and
    // GetLastSize gives the bytes written.
    unsigned int need = e.EncryptBinary(plain.data(), plain.size(), nullptr, 0, base64);
    std::vector<unsigned char> out(need);
    EXPECT_EQ(e.EncryptBinary(plain.data(), plain.size(), out.data(), need, base64), 0u);
    EXPECT_EQ(e.GetLastSize(), need);
    return out;
}

// Deciphers, returning "<fail>" when the result is empty.
std::string decrypt(TEncrypt& e, void const* data, unsigned int n, bool base64) {
    unsigned int need = e.DecryptBinary(data, n, nullptr, 0, base64);
    // Zero comes back for refused input and would also come back for an empty result, so this
    // helper cannot tell the two apart.
    if (need == 0) return "<fail>";
    std::vector<char> out(need);
    EXPECT_EQ(e.DecryptBinary(data, n, out.data(), need, base64), 0u);
    EXPECT_EQ(e.GetLastSize(), need);
    return std::string(out.data(), need);
}
}  // namespace

// The raw size is the length rounded down to a multiple of 8, plus 8, so a full block gains a
// whole block of padding: 8 gives 16. In Base64 those 16 bytes become 24 characters and a NUL, 25
// in all.
TEST(Encrypt, SizeTable) {
    TEncrypt e(kKey);
    struct { unsigned int in; bool base64; unsigned int need; } const cases[] = {
        {0, false, 8}, {7, false, 8}, {8, false, 16}, {9, false, 16},
        {5, true, 13}, {8, true, 25}, {0, true, 13},
    };
    std::string plain(16, 'p');
    for (auto const& c : cases)
        EXPECT_EQ(e.EncryptBinary(plain.data(), c.in, nullptr, 0, c.base64), c.need) << c.in;
}

TEST(Encrypt, SmallBufferIsLeftAlone) {
    TEncrypt e(kKey);
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(e.EncryptBinary("12345678", 8, buffer, sizeof buffer, false), 16u);
    EXPECT_EQ(std::string(buffer, 8), "########");
    // A refused call leaves no size behind, so GetLastSize is meaningful only after a call that
    // returned 0.
    EXPECT_EQ(e.GetLastSize(), 0u);
}

TEST(Encrypt, RoundTrips) {
    TEncrypt e(kKey);
    std::string binary("a\0b\xff\x80", 5);
    for (std::string const& plain : {std::string("x"), std::string("exactly8"), binary,
                                     std::string(300, 'z')}) {
        auto raw = encrypt(e, plain, false);
        EXPECT_EQ(decrypt(e, raw.data(), raw.size(), false), plain);
        auto text = encrypt(e, plain, true);
        EXPECT_EQ(text.back(), 0) << "Base64 text ends in a NUL";
        std::string printable(text.begin(), text.end() - 1);
        EXPECT_EQ(printable.size(), Base64EncodeGetLength(raw.size()));
        EXPECT_EQ(decrypt(e, printable.data(), printable.size(), true), plain);
        // Both sides end at the first NUL, so the five-byte binary case is compared here only as
        // "a".
        EXPECT_EQ(e.DecryptStr(printable.c_str()), str(plain.c_str()));
    }
}

// The first nine characters are kept and the rest is filled with 'A' up to twelve. Keys that
// differ only from the tenth character on therefore encipher alike, while M against N in ninth
// place does not.
TEST(Encrypt, KeyNormalisation) {
    EXPECT_EQ(TEncrypt::NormaliseKey("abcdefghijkl"), str("abcdefghiAAA"));
    EXPECT_EQ(TEncrypt::NormaliseKey("abc"), str("abcAAAAAAAAA"));
    EXPECT_EQ(TEncrypt::NormaliseKey("abcdefghijklmnop"), str("abcdefghiAAA"));

    // Keys that normalise alike encipher alike.
    auto cipherOf = [](char const* key) {
        TEncrypt e(key);
        return encrypt(e, "same text", false);
    };
    EXPECT_EQ(cipherOf("Zm9vYmFyMXYZ"), cipherOf("Zm9vYmFyMAAA"));
    EXPECT_EQ(cipherOf("Zm9vYmFyMTI"), cipherOf("Zm9vYmFyMTIA"));
    EXPECT_NE(cipherOf("Zm9vYmFyMAAA"), cipherOf("Zm9vYmFyNAAA"));
}

TEST(Encrypt, DamagedInputDeciphersToNothing) {
    TEncrypt e(kKey);
    auto raw = encrypt(e, "some saved text", false);
    auto text = encrypt(e, "some saved text", true);
    std::string printable(text.begin(), text.end() - 1);

    EXPECT_EQ(decrypt(e, raw.data(), raw.size() - 3, false), "<fail>");
    // One changed bit garbles the whole last block when it is deciphered, and with it the padding.
    raw.back() ^= 0x01;
    EXPECT_EQ(decrypt(e, raw.data(), raw.size(), false), "<fail>");
    std::string notBase64 = printable;
    notBase64[4] = '*';
    EXPECT_EQ(decrypt(e, notBase64.data(), notBase64.size(), true), "<fail>");
    std::string highBytes = printable;
    // 0xC3 is negative where char is signed, so the decoder must look it up as an unsigned byte.
    highBytes[0] = static_cast<char>(0xC3);
    EXPECT_EQ(decrypt(e, highBytes.data(), highBytes.size(), true), "<fail>");

    TEncrypt other("b3RoZXJrZXkAAA");
    EXPECT_EQ(other.DecryptStr(printable.c_str()), str());
    EXPECT_EQ(e.DecryptStr(""), str());
    EXPECT_EQ(e.DecryptStr("not base64!"), str());
}

TEST(Encrypt, DecryptStrStopsAtNul) {
    TEncrypt e(kKey);
    auto text = encrypt(e, std::string("visible\0hidden", 14), true);
    EXPECT_EQ(e.DecryptStr(reinterpret_cast<char const*>(text.data())), str("visible"));
}

TEST(Encrypt, BuildKeyIsTwelveBase64CharactersEndingInAAA) {
    str key = BuildEncryptionKey();
    EXPECT_EQ(key.length(), 12u);
    // Holds only for a key that already has twelve characters, the last three of them 'A'.
    EXPECT_EQ(TEncrypt::NormaliseKey(key), key);
}
