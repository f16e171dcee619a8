// SafeString: whether a text holds only single-byte characters, so that it can be pasted
// outside UTF-8 mode.
#pragma once

#include "foundation/str.h"

// True for an empty text and for one whose bytes are all non-zero and below 0xC0.
bool SafeString(str const& text);
