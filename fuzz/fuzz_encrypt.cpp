// TEncrypt: damaged or hostile ciphertext, binary and Base64, deciphers safely (to nothing when
// it cannot be real), and every plain text comes back from its own ciphertext unchanged.
#include <cstdlib>
#include <vector>

#include "files/encrypt.h"
#include "files/encryptionkey.h"
#include "fuzzsupport.h"

namespace {
TEncrypt& Cipher() {
    static TEncrypt cipher(BuildEncryptionKey());
    return cipher;
}

std::vector<unsigned char> Decrypt(unsigned char const* data, size_t size, bool base64) {
    auto n = static_cast<unsigned int>(size);
    unsigned int need = Cipher().DecryptBinary(data, n, nullptr, 0, base64);
    std::vector<unsigned char> out(need);
    if (need == 0 || Cipher().DecryptBinary(data, n, out.data(), need, base64) != 0)
        return {};
    out.resize(Cipher().GetLastSize());
    return out;
}

std::vector<unsigned char> Encrypt(unsigned char const* data, size_t size, bool base64) {
    auto n = static_cast<unsigned int>(size);
    std::vector<unsigned char> out(Cipher().EncryptBinary(data, n, nullptr, 0, base64));
    if (!out.empty())
        Cipher().EncryptBinary(data, n, out.data(), static_cast<unsigned int>(out.size()), base64);
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    Decrypt(data, size, false);
    Decrypt(data, size, true);
    Cipher().DecryptStr(str(reinterpret_cast<char const*>(data), static_cast<unsigned long>(size)));
    std::vector<unsigned char> plain(data, data + size);
    for (bool base64 : {false, true}) {
        std::vector<unsigned char> sealed = Encrypt(data, size, base64);
        // Base64 output counts its NUL, which is not part of the text to decipher.
        size_t length = base64 && !sealed.empty() ? sealed.size() - 1 : sealed.size();
        if (size > 0 && Decrypt(sealed.data(), length, base64) != plain)
            abort();
    }
    return 0;
}
