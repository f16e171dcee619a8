// SafeString: no byte may be NUL or the lead byte of a multi-byte UTF-8 character.
#include "foundation/safestring.h"

bool SafeString(str const& text) {
    unsigned int n = text.length();
    char const* bytes = text.c_str();
    for (unsigned int i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == 0 || b >= 0xC0) return false;
    }
    return true;
}
