// TEncrypt: Blowfish with PKCS #5 padding in ECB mode, raw or as Base64 text.
#include "files/encrypt.h"

#include <cstring>
#include <vector>

#include "files/base64.h"
#include "files/blowfish.h"
#include "foundation/config.h"

namespace {
// Wraps the block cipher in calls that first report the size they need and then fill the caller's
// buffer. The constructor reduces the key text to a fixed form, decodes it and keys the cipher
// once. Encryption enciphers and then optionally encodes; decryption runs the two steps in
// reverse. Both build the full result in memory and hand it to deliver, which alone applies the
// size convention and records the last size.
constexpr unsigned int kKeyLength = 12;
constexpr char kKeyTail[] = "AAA";

bool isBase64Letter(char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 128 && BASE64_DECODE_TABLE[u] < 64;
}

using Bytes = std::vector<unsigned char>;

// Takes ownership of an array made with new[], copies it and frees it. A null array, as from a
// failed decryption, becomes an empty result.
Bytes takeArray(char* data, int length) {
    Bytes bytes(data, data + (data ? length : 0));
    delete[] data;
    return bytes;
}

// Fills dst when it is large enough, else reports the need.
unsigned int deliver(Bytes const& result, void* dst, unsigned int dstSize, unsigned int* lastSize) {
    auto need = static_cast<unsigned int>(result.size());
    // The recorded size stays unchanged on this path. An empty result returns 0 here too, so 0
    // with a null dst means there is nothing to fetch.
    if (!dst || dstSize < need) return need;
    if (need > 0) std::memcpy(dst, result.data(), need);
    *lastSize = need;
    return 0;
}
}  // namespace

struct TEncrypt::TEncryptData {
    TBlowfish cipher;
    unsigned int lastSize = 0;
};

str TEncrypt::NormaliseKey(str key) {
    // A short key is filled up and a long one cut: "abc" becomes "abcAAAAAAAAA". The last three
    // characters are then replaced in any case, so "abcdefghijkl" ends as "abcdefghiAAA".
    if (key.length() != kKeyLength) key = (key + "AAAAAAAAAAAA").substr(0, kKeyLength);
    str normal = key.substr(0, kKeyLength - 3) + kKeyTail;
    // A character outside the alphabet counts as "A", the value 0, so any text keys the cipher.
    str clean;
    for (unsigned int i = 0; i < kKeyLength; ++i) clean += isBase64Letter(normal[i]) ? normal[i] : 'A';
    return clean;
}

TEncrypt::TEncrypt(str key) : mData(std::make_unique<TEncryptData>()) {
    str normal = NormaliseKey(key);
    unsigned char bytes[9];
    // Twelve alphabet characters without padding decode to exactly 9 bytes, the size of the array;
    // NormaliseKey guarantees that form.
    unsigned long n = Base64Decode(bytes, normal.c_str(), kKeyLength);
    mData->cipher.Init(bytes, static_cast<int>(n));
}

TEncrypt::~TEncrypt() = default;

unsigned int TEncrypt::GetLastSize() const { return mData->lastSize; }

unsigned int TEncrypt::EncryptBinary(void const* src, unsigned int srcLength, void* dst,
                                     unsigned int dstSize, bool base64) {
    int length = 0;
    char* enciphered =
        mData->cipher.EncryptString(static_cast<char const*>(src), static_cast<int>(srcLength), &length);
    Bytes result = takeArray(enciphered, length);
    if (base64) {
        // The extra zero byte is the terminating NUL, which Base64Encode does not write. For 5
        // source bytes the cipher gives 8, the text takes 12 and the result is 13 bytes.
        Bytes text(Base64EncodeGetLength(result.size()) + 1, 0);
        Base64Encode(text.data(), result.data(), result.size());
        result.swap(text);
    }
    return deliver(result, dst, dstSize, &mData->lastSize);
}

unsigned int TEncrypt::DecryptBinary(void const* src, unsigned int srcLength, void* dst,
                                     unsigned int dstSize, bool base64) {
    Bytes input(static_cast<unsigned char const*>(src), static_cast<unsigned char const*>(src) + (src ? srcLength : 0));
    if (base64) {
        Bytes decoded(Base64DecodeGetLength(input.size()));
        // Shrinks the buffer to the bytes really decoded. Refused text leaves it empty, which
        // DecryptString answers with null, so the result is empty as well.
        decoded.resize(Base64Decode(decoded.data(), input.data(), input.size()));
        input.swap(decoded);
    }
    int length = 0;
    char* plain = mData->cipher.DecryptString(reinterpret_cast<char const*>(input.data()),
                                              static_cast<int>(input.size()), &length);
    return deliver(takeArray(plain, length), dst, dstSize, &mData->lastSize);
}

str TEncrypt::DecryptStr(str text) {
    // The first call only measures and the second fills the buffer, so the text is deciphered
    // twice.
    unsigned int size = DecryptBinary(text.c_str(), text.length(), nullptr, 0, true);
    if (size < 1) return str();
    std::vector<char> buffer(size);
    DecryptBinary(text.c_str(), text.length(), buffer.data(), size, true);
    // The deciphered bytes need not contain a NUL, so the search is bounded by the buffer size.
    return str(buffer.data(), strnlen(buffer.data(), size));
}

str DecryptWithGameKey(str const& key, str const& cheatCode) {
    // The cipher lives for this call only, so the key schedule runs again each time.
    TEncrypt cipher(key);
    return cipher.DecryptStr(cheatCode);
}
