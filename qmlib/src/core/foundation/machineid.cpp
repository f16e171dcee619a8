// Machine identifier and unique identifiers from the hardware fingerprint.
#include "foundation/machineid.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/platformbase.h"

namespace {

// Derives a text identifier and a four-word unique identifier from the same eight fingerprint
// bytes. The identifier depends on those bytes alone, while the unique words add the time and a
// random number, so they differ between calls.
void Halves(long long fingerprint, uint32_t halves[2]) { memcpy(halves, &fingerprint, 8); }

}  // namespace

str qmComputerIdFromFingerprint(long long fingerprint) {
    unsigned char bytes[8];
    memcpy(bytes, &fingerprint, 8);
    str id;
    // Each byte gives two characters, each mixed with the byte after it (cyclically).
    for (int i = 0; i < 8; ++i) {
        // With bytes 0x12 and 0x34 at i = 0, the characters are 64 + 22 = 'V' and 64 + 9 = 'I'.
        unsigned int b = bytes[i];
        unsigned int next = bytes[(i + 1) & 7];
        id += char(64 + (((b >> 3) ^ next) & 31));
        // The i * 5 term makes equal bytes at different positions give different second
        // characters.
        id += char(64 + ((((b & 7) << 2) ^ (next >> 5) ^ unsigned(i * 5)) & 31));
    }
    return id;
}

str qmGetComputerId() {
    long long fingerprint = 0;
    GetHardwareFingerprint(fingerprint);
    return qmComputerIdFromFingerprint(fingerprint);
}

void qmGenerateGUID(long* out) {
    long long fingerprint = 0;
    GetHardwareFingerprint(fingerprint);
    uint32_t halves[2];
    Halves(fingerprint, halves);
    // Going through uint32_t keeps each word between 0 and 0xFFFFFFFF where long has 64 bits.
    out[0] = long(halves[0]);
    out[1] = long(halves[1]);
    out[2] = long(uint32_t(time(nullptr)));
    out[3] = long(uint32_t(rand()));
}

str qmGenerateGUIDStr() {
    long words[4];
    qmGenerateGUID(words);
    return str::getFormatted("%08x%08x%08x%08x", unsigned(words[0]), unsigned(words[1]),
                             unsigned(words[2]), unsigned(words[3]));
}

void TPlatformBase::GenerateGUID(long* out) { qmGenerateGUID(out); }
