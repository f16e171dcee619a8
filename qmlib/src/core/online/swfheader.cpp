// Reading a movie file's header: "FWS" plain, "CWS" with a zlib body, "ZWS" with an LZMA body
// (whose frames are not read). The file length field counts the header and the body unpacked.
#include "online/swfheader.h"

#include <zlib.h>

#include <cstdint>

namespace {

constexpr size_t kHeaderSize = 8;
// The size field, the LZMA properties and the shortest stream after a "ZWS" header.
constexpr size_t kLzmaMinimum = kHeaderSize + 4 + 5 + 1;

uint32_t U32(std::string const& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + size_t(i)]);
    return value;
}

// The body unpacked, or false when the zlib stream is damaged or ends before its end.
bool Inflate(std::string const& packed, size_t expected, std::string* body) {
    body->assign(expected, '\0');
    uLongf size = static_cast<uLongf>(expected);
    int result = uncompress(reinterpret_cast<Bytef*>(body->data()), &size,
                            reinterpret_cast<Bytef const*>(packed.data()), static_cast<uLong>(packed.size()));
    return result == Z_OK && size == expected;
}

// zlib unpacks at most about a thousand bytes from one: a larger announced size is a damaged
// header, not a body to make room for.
constexpr size_t kMostInflation = 1100;

// The frame rectangle (5 bits of field width, then four fields), the rate and the count.
bool ReadFrames(std::string const& body, TSwfHeader* header) {
    if (body.empty()) return false;
    unsigned bits = static_cast<uint8_t>(body[0]) >> 3;
    size_t at = (5 + 4 * bits + 7) / 8;
    if (body.size() < at + 4) return false;
    header->frameRate = static_cast<uint8_t>(body[at + 1]) + static_cast<uint8_t>(body[at]) / 256.0;
    header->frameCount = static_cast<uint8_t>(body[at + 2]) | unsigned(static_cast<uint8_t>(body[at + 3])) << 8;
    return true;
}

TSwfHeader Problem(char const* what) {
    TSwfHeader header;
    header.problem = what;
    return header;
}

}  // namespace

TSwfHeader TSwfHeader::Read(std::string const& bytes) {
    if (bytes.empty()) return Problem("the file is empty");
    std::string signature = bytes.substr(0, 3);
    if (bytes.size() < kHeaderSize || (signature != "FWS" && signature != "CWS" && signature != "ZWS"))
        return Problem("the file is no movie");
    TSwfHeader header;
    header.version = static_cast<uint8_t>(bytes[3]);
    size_t const length = U32(bytes, 4);
    if (length <= kHeaderSize) return Problem("its header announces no body");
    std::string body;
    if (signature == "FWS") {
        if (bytes.size() < length) return Problem("the file is cut short");
        body = bytes.substr(kHeaderSize, length - kHeaderSize);
    } else if (signature == "CWS") {
        if (length - kHeaderSize > (bytes.size() - kHeaderSize) * kMostInflation)
            return Problem("its compressed body is damaged or cut short");
        if (!Inflate(bytes.substr(kHeaderSize), length - kHeaderSize, &body))
            return Problem("its compressed body is damaged or cut short");
    } else {
        if (bytes.size() < kLzmaMinimum || bytes.size() < kLzmaMinimum + U32(bytes, kHeaderSize) - 1)
            return Problem("the file is cut short");
        header.whole = true;
        return header;
    }
    if (!ReadFrames(body, &header)) return Problem("its header is cut short");
    if (header.frameCount == 0) return Problem("it has no frames");
    header.whole = true;
    return header;
}
