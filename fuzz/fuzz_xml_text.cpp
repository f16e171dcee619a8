// XML through the size-less forms: NUL-terminated text, and "ZXML" blocks whose header the
// caller vouches for (the compressed length is set to the block's real length, as it is for
// every block the engine hands to these forms).
#include <cstring>
#include <string>

#include "files/xmlnode.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::string text(reinterpret_cast<char const*>(data), size);
    if (size >= 12 && memcmp(data, "ZXML", 4) == 0) {
        uint32_t packed = static_cast<uint32_t>(size - 12);
        for (int i = 0; i < 4; ++i)
            text[4 + i] = static_cast<char>(packed >> (8 * i));
        TXmlNode block;
        block.DecompressAndParse(text.data());
    }
    TXmlNode document;
    document.ParseString(text.c_str());
    document.AsString();
    return 0;
}
