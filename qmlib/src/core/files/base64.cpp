// Base64 encoding and decoding.
#include "files/base64.h"

#include <vector>

namespace {
// Converts bytes to Base64 text and back in groups of 3 bytes and 4 characters. Decoding drops
// white space into a copy, checks that whole copy, and only then writes output. The check and the
// decoding both read characters through valueAt, so they agree on missing characters at the end,
// which count as padding. The two length functions give the buffer sizes a caller needs
// beforehand.
constexpr uint8_t kPad = 64;
constexpr uint8_t kInvalid = 255;

constexpr std::array<uint8_t, 128> makeDecodeTable() {
    std::array<uint8_t, 128> table{};
    for (auto& entry : table) entry = kInvalid;
    // The loop includes index 64, where the alphabet string holds "=", so padding gets its own
    // value, apart from invalid characters.
    for (uint8_t i = 0; i <= kPad; ++i) table[static_cast<uint8_t>(BASE64_TABLE[i])] = i;
    return table;
}
}  // namespace

// Built at compile time, so it is ready even for code that runs during static initialisation.
constexpr std::array<uint8_t, 128> BASE64_DECODE_TABLE = makeDecodeTable();

namespace {
bool isSkipped(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The value of the character at i, reading past the end as padding.
uint8_t valueAt(uint8_t const* in, unsigned long n, unsigned long i) {
    if (i >= n) return kPad;
    return in[i] < 128 ? BASE64_DECODE_TABLE[in[i]] : kInvalid;
}

// Every group must be four alphabet characters, except that the last may end in "=" or "==".
bool isWellFormed(uint8_t const* in, unsigned long n) {
    for (unsigned long group = 0; group < n; group += 4) {
        bool last = group + 4 >= n;
        for (unsigned long k = 0; k < 4; ++k) {
            uint8_t v = valueAt(in, n, group + k);
            if (v == kInvalid) return false;
            if (v != kPad) continue;
            // Padding may stand only in the last two places, and in the third only if the fourth
            // is padding too: "TQ==" passes, "TQ=A" fails. A lone fifth character is refused,
            // because its missing second one reads as padding.
            bool padAllowed = last && k >= 2 && (k == 3 || valueAt(in, n, group + 3) == kPad);
            if (!padAllowed) return false;
        }
    }
    return true;
}
}  // namespace

unsigned long Base64EncodeGetLength(unsigned long n) { return 4 * ((n + 2) / 3); }

unsigned long Base64Encode(void* dst, void const* src, unsigned long n) {
    auto const* in = static_cast<uint8_t const*>(src);
    auto* out = static_cast<char*>(dst);
    unsigned long written = 0;
    for (unsigned long i = 0; i < n; i += 3) {
        unsigned long left = n - i;
        // The single byte 0x4D gives bits 0x4D0000, whose top two 6-bit values are 19 and 16, so
        // the output is "TQ==".
        uint32_t bits = in[i] << 16;
        if (left > 1) bits |= in[i + 1] << 8;
        if (left > 2) bits |= in[i + 2];
        out[written++] = BASE64_TABLE[(bits >> 18) & 63];
        out[written++] = BASE64_TABLE[(bits >> 12) & 63];
        out[written++] = left > 1 ? BASE64_TABLE[(bits >> 6) & 63] : '=';
        out[written++] = left > 2 ? BASE64_TABLE[bits & 63] : '=';
    }
    return written;
}

// An upper bound, since white space and padding are counted too: "TQ==" asks for 3 bytes and
// decodes to 1.
unsigned long Base64DecodeGetLength(unsigned long n) { return 3 * ((n + 3) / 4); }

unsigned long Base64Decode(void* dst, void const* src, unsigned long n) {
    // Text wrapped or indented by hand or by a mailer still decodes.
    std::vector<uint8_t> text;
    text.reserve(n);
    for (auto const* c = static_cast<uint8_t const*>(src); c != static_cast<uint8_t const*>(src) + n; ++c)
        if (!isSkipped(*c)) text.push_back(*c);
    uint8_t const* in = text.data();
    n = text.size();
    if (!isWellFormed(in, n)) return 0;
    auto* out = static_cast<uint8_t*>(dst);
    unsigned long written = 0;
    for (unsigned long group = 0; group < n; group += 4) {
        uint8_t v[4];
        for (unsigned long k = 0; k < 4; ++k) v[k] = valueAt(in, n, group + k);
        // Padding has the value 64, so the mask turns it into zero bits. The first two values need
        // no mask, as isWellFormed refuses padding there.
        uint32_t bits = v[0] << 18 | v[1] << 12 | (v[2] & 63) << 6 | (v[3] & 63);
        out[written++] = static_cast<uint8_t>(bits >> 16);
        if (v[2] != kPad) out[written++] = static_cast<uint8_t>(bits >> 8);
        if (v[3] != kPad) out[written++] = static_cast<uint8_t>(bits);
    }
    return written;
}
