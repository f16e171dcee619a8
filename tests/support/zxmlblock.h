// Packs a text into the "ZXML" form (magic, compressed and plain lengths, zlib stream), for the
// tests and fuzz seeds that need compressed documents.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

inline std::string Zxml(std::string const& text) {
    uLongf packedLength = compressBound(text.size());
    std::string packed(packedLength, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
             reinterpret_cast<Bytef const*>(text.data()), text.size());
    packed.resize(packedLength);
    std::string out = "ZXML";
    for (uint32_t value : {static_cast<uint32_t>(packedLength), static_cast<uint32_t>(text.size())})
        out.append(reinterpret_cast<char const*>(&value), 4);
    return out + packed;
}
