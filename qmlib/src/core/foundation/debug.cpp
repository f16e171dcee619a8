// The debug log: whole lines to standard error, written in one call so lines from the sound
// thread and the main thread do not interleave.
#include "foundation/debug.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/str.h"

void WriteDbg(char const* format, ...) {
    va_list args;
    va_start(args, format);
    str line = str::getFormattedV(format, args);
    va_end(args);
    line += '\n';
    fwrite(line.c_str(), 1, line.length(), stderr);
}

void ResetDbg(char const*) {}

uint32_t qmGetTotalAllocated() { return 0; }

uint32_t qmGetMaxAllocated() { return 0; }
