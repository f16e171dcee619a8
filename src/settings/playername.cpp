// The blank-name test.
#include "settings/playername.h"

namespace {

// Decides whether a UTF-8 name is blank by decoding it one code point at a time and stopping at
// the first one that is not on the invisible list.
bool IsInvisible(unsigned int code) {
    if (code <= 0x20 || code == 0x7F || code == 0xA0 || code == 0xAD) return true;
    if (code >= 0x2000 && code <= 0x200F) return true;  // spaces, joiners, direction marks
    if (code >= 0x2028 && code <= 0x202F) return true;  // separators, embeddings, narrow space
    if (code >= 0x205F && code <= 0x206F) return true;  // math space, invisible operators
    return code == 0x3000 || code == 0xFEFF;
}

// The lead byte alone gives the step: 0xE2 moves three bytes, while ASCII or a stray continuation
// byte moves one, so the scan keeps advancing.
unsigned SequenceLength(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    return lead < 0xF0 ? 3 : 4;
}

}  // namespace

bool IsBlankName(str const& name) {
    char const* p = name.c_str();
    unsigned const length = name.length();
    for (unsigned i = 0; i < length;) {
        unsigned const n = SequenceLength(static_cast<unsigned char>(p[i]));
        if (!IsInvisible(str::to_utf32(p + i))) return false;
        i += n;
    }
    return true;
}
