// Writes the older XML form of "user:prefs.dat" with a key text: the store document enciphered
// as Base64 ("data1") and its checksum in decimal ("data2"), for the tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <string>

#include "files/encrypt.h"
#include "files/encryptionkey.h"

// Each byte, widened with its sign, shifted by 8 times its position modulo 4; all XORed.
inline int32_t legacyChecksum(std::string const& text) {
    uint32_t sum = 0;
    for (size_t i = 0; i < text.size(); ++i)
        sum ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i]))) << (8 * (i % 4));
    return static_cast<int32_t>(sum);
}

inline std::string legacyFile(std::string const& store, int32_t checksum) {
    TEncrypt cipher(BuildEncryptionKey());
    std::string coded(cipher.EncryptBinary(store.data(), store.size(), nullptr, 0, true), '\0');
    cipher.EncryptBinary(store.data(), store.size(), coded.data(), coded.size(), true);
    coded.pop_back();  // the NUL
    return "<>\n    <data1\n        data=\"" + coded + "\">\n    </data1>\n    <data2\n        data=\"" +
           std::to_string(checksum) + "\">\n    </data2>\n</>\n";
}
