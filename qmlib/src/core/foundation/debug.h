// The engine's debug log and the memory statistics the renderer's overlay shows.
#pragma once

#include <cstdint>

// Writes one printf-style line to standard error; the format decides the whole line.
void WriteDbg(char const* format, ...) __attribute__((format(printf, 1, 2)));
// Kept for the start-up sequence; the log needs no preparation.
void ResetDbg(char const* folder);

// This platform does not measure allocations: both are always 0.
uint32_t qmGetTotalAllocated();
uint32_t qmGetMaxAllocated();
