// Base64: any text decodes safely, and whatever decodes or is encoded comes back unchanged.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/base64.h"
#include "fuzzsupport.h"

namespace {
// Checks that Base64 round trips are exact and aborts when they are not, which the fuzzer reports
// as a crash. The input serves twice: as raw bytes to encode and decode, and as text whose
// decoding must survive another round trip. Both helpers size a buffer by the codec's estimate,
// then shrink it to the count returned.
std::vector<unsigned char> Encode(unsigned char const* bytes, size_t n) {
    std::vector<unsigned char> text(Base64EncodeGetLength(n) + 1);
    text.resize(Base64Encode(text.data(), bytes, n));
    return text;
}

std::vector<unsigned char> Decode(unsigned char const* text, size_t n) {
    std::vector<unsigned char> bytes(Base64DecodeGetLength(n) + 1);
    bytes.resize(Base64Decode(bytes.data(), text, n));
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::vector<unsigned char> text = Encode(data, size);
    if (Decode(text.data(), text.size()) != std::vector<unsigned char>(data, data + size))
        abort();
    std::vector<unsigned char> decoded = Decode(data, size);
    if (!decoded.empty()) {
        std::vector<unsigned char> again = Encode(decoded.data(), decoded.size());
        // Compares bytes rather than text, because different texts can decode to the same bytes.
        if (Decode(again.data(), again.size()) != decoded)
            abort();
    }
    return 0;
}
