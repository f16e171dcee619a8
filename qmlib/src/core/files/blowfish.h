// TBlowfish: the Blowfish block cipher in ECB mode over 8-byte blocks read as two big-endian
// 32-bit halves, with PKCS #5 padding for whole strings.
#pragma once

#include <cstdint>
#include <vector>

namespace blowfish_tables {
// The standard initial tables (the hexadecimal digits of pi).
extern uint32_t const KP[18];
extern uint32_t const KS0[256];
extern uint32_t const KS1[256];
extern uint32_t const KS2[256];
extern uint32_t const KS3[256];
}  // namespace blowfish_tables

class TBlowfish {
public:
    static constexpr int kBlockSize = 8;

    TBlowfish();
    ~TBlowfish();
    TBlowfish(TBlowfish const&) = delete;
    TBlowfish& operator=(TBlowfish const&) = delete;

    // Loads the initial tables and runs the key schedule; the key bytes are used cyclically.
    void Init(unsigned char const* key, int length);

    void EncryptBlock(uint32_t* left, uint32_t* right) const;
    void DecryptBlock(uint32_t* left, uint32_t* right) const;

    // A new array (delete[] by the caller) of the padded, enciphered data; its size, a multiple
    // of 8 and always more than length, goes to *outLength when given.
    char* EncryptString(char const* data, int length, int* outLength) const;
    // A new array of the deciphered data without its padding: the last byte (at length - 1,
    // the data completed with zero bytes to whole blocks) is the count to drop. No data, or a
    // count beyond the data, gives null and *outLength 0.
    char* DecryptString(char const* data, int length, int* outLength) const;

private:
    uint32_t Round(uint32_t x) const;

    std::vector<uint32_t> mS0, mS1, mS2, mS3;
    std::vector<uint32_t> mP;
};
