// zr_vsnprintf: the game's own printf-style formatter behind LOGIT and LOGFAIL. A conversion is
// "%", an optional "0" (pad with zeros), an optional width, optionally "$" after a number (the
// number becomes a 1-based argument position, honoured by "%d"), an optional "." and precision
// (default 5), an optional "l" (64-bit argument) and one of d f x p c s %.
#pragma once

#include <cstdarg>

// Writes at most size - 1 characters, always terminates a non-empty buffer and returns the
// number of characters written.
unsigned long zr_vsnprintf(char* out, unsigned long size, char const* format, va_list args);
unsigned long zr_snprintf(char* out, unsigned long size, char const* format, ...);
