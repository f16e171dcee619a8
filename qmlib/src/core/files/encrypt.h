// TEncrypt: enciphers and deciphers byte strings with Blowfish under one key text, optionally
// carried as Base64 text. Every call follows one convention: without a buffer, or with one that
// is too small, it returns the bytes the result needs and writes nothing; with a buffer that is
// large enough it fills it, records the size (GetLastSize) and returns 0.
#pragma once

#include <memory>

#include "foundation/str.h"

class TEncrypt {
public:
    // The key text is made 12 Base64 characters ending in "AAA" (padded with "A" or cut), whose
    // 9 decoded bytes key the cipher.
    explicit TEncrypt(str key);
    ~TEncrypt();
    TEncrypt(TEncrypt const&) = delete;
    TEncrypt& operator=(TEncrypt const&) = delete;

    // With base64 the result is the Base64 text and a terminating NUL, both counted.
    unsigned int EncryptBinary(void const* src, unsigned int srcLength, void* dst,
                               unsigned int dstSize, bool base64);
    // With base64 src is Base64 text. Damaged data (text that is not Base64, a length or a
    // padding that encryption cannot have produced) deciphers to nothing: a result of 0 bytes.
    unsigned int DecryptBinary(void const* src, unsigned int srcLength, void* dst,
                               unsigned int dstSize, bool base64);
    unsigned int GetLastSize() const;
    // Deciphers Base64 text; the string ends at the first NUL of the deciphered bytes.
    str DecryptStr(str text);

    // The 12-character form of a key text that the cipher is keyed with.
    static str NormaliseKey(str key);

private:
    struct TEncryptData;
    std::unique_ptr<TEncryptData> mData;
};
