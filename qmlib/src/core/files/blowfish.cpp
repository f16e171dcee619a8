// Blowfish: key schedule, block transforms and padded ECB over byte strings.
#include "files/blowfish.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kRounds = 16;

uint32_t readBigEndian(unsigned char const* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void writeBigEndian(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// A well-formed tail is p bytes (1 to 8) each of value p.
// The bytes kept of length deciphered bytes: the last byte is the count to drop, read as a
// signed byte and not otherwise checked. A count that would drop more than the data or add to
// it gives -1.
int keptLength(unsigned char const* plain, int length) {
    int kept = length - static_cast<signed char>(plain[length - 1]);
    return kept < 0 || kept > length ? -1 : kept;
}
}  // namespace

TBlowfish::TBlowfish() : mS0(256), mS1(256), mS2(256), mS3(256), mP(kRounds + 2) {}

TBlowfish::~TBlowfish() = default;

uint32_t TBlowfish::Round(uint32_t x) const {
    return ((mS0[x >> 24] + mS1[(x >> 16) & 0xff]) ^ mS2[(x >> 8) & 0xff]) + mS3[x & 0xff];
}

void TBlowfish::EncryptBlock(uint32_t* left, uint32_t* right) const {
    uint32_t l = *left, r = *right;
    for (int i = 0; i < kRounds; ++i) {
        l ^= mP[i];
        r ^= Round(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    *right = r ^ mP[kRounds];
    *left = l ^ mP[kRounds + 1];
}

void TBlowfish::DecryptBlock(uint32_t* left, uint32_t* right) const {
    uint32_t l = *left, r = *right;
    for (int i = kRounds + 1; i > 1; --i) {
        l ^= mP[i];
        r ^= Round(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    *right = r ^ mP[1];
    *left = l ^ mP[0];
}

void TBlowfish::Init(unsigned char const* key, int length) {
    using namespace blowfish_tables;
    std::copy(KP, KP + kRounds + 2, mP.begin());
    std::copy(KS0, KS0 + 256, mS0.begin());
    std::copy(KS1, KS1 + 256, mS1.begin());
    std::copy(KS2, KS2 + 256, mS2.begin());
    std::copy(KS3, KS3 + 256, mS3.begin());

    if (key && length > 0) {
        int k = 0;
        for (uint32_t& word : mP) {
            uint32_t keyWord = 0;
            for (int b = 0; b < 4; ++b, k = (k + 1) % length) keyWord = keyWord << 8 | key[k];
            word ^= keyWord;
        }
    }

    uint32_t l = 0, r = 0;
    for (std::vector<uint32_t>* table : {&mP, &mS0, &mS1, &mS2, &mS3}) {
        for (size_t i = 0; i < table->size(); i += 2) {
            EncryptBlock(&l, &r);
            (*table)[i] = l;
            (*table)[i + 1] = r;
        }
    }
}

char* TBlowfish::EncryptString(char const* data, int length, int* outLength) const {
    if (length < 0 || !data) length = 0;
    int padding = kBlockSize - length % kBlockSize;
    int total = length + padding;
    auto* out = new unsigned char[total];
    if (length > 0) std::memcpy(out, data, length);
    std::memset(out + length, padding, padding);
    for (int i = 0; i < total; i += kBlockSize) {
        uint32_t l = readBigEndian(out + i), r = readBigEndian(out + i + 4);
        EncryptBlock(&l, &r);
        writeBigEndian(out + i, l);
        writeBigEndian(out + i + 4, r);
    }
    if (outLength) *outLength = total;
    return reinterpret_cast<char*>(out);
}

char* TBlowfish::DecryptString(char const* data, int length, int* outLength) const {
    if (outLength) *outLength = 0;
    if (!data || length <= 0) return nullptr;
    // A length that is not a whole number of blocks is completed with zero bytes.
    int blocks = (length + kBlockSize - 1) / kBlockSize * kBlockSize;
    auto* out = new unsigned char[blocks]();
    std::memcpy(out, data, length);
    for (int i = 0; i < blocks; i += kBlockSize) {
        uint32_t l = readBigEndian(out + i), r = readBigEndian(out + i + 4);
        DecryptBlock(&l, &r);
        writeBigEndian(out + i, l);
        writeBigEndian(out + i + 4, r);
    }
    int kept = keptLength(out, length);
    if (kept < 0) {
        delete[] out;
        return nullptr;
    }
    if (outLength) *outLength = kept;
    return reinterpret_cast<char*>(out);
}
