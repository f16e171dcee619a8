// The game's own diagnostics: LOGIT formats a message and writes it to standard error (through
// the engine's WriteDbg) when it reports a failure (a failed load or parse, something missing,
// a refused request); every other line only with the setting "logall" set to 1. Assertions in game code log
// "ASSERT: %s\n" with the failed condition through LOGIT, call the empty zrDebugBreak hook and
// carry on.
#pragma once

#include <cstdarg>

void LOGIT(char const* format, ...);
void LOGITv(char const* format, va_list args);

// A place to stop in a debugger; does nothing.
void zrDebugBreak();

// True when both strings are equal, case-sensitive; a null string equals only another null.
bool StringMatch(char const* a, char const* b);

// The setting that sends every LOGIT line to standard error, not only the failures.
constexpr char kLogAllSetting[] = "logall";

// Sees every formatted LOGIT message; for tests. Null (the default) sees none.
using zrLogObserver = void (*)(char const* message);
void zrSetLogObserver(zrLogObserver observer);

// The size of LOGIT's buffer: a message keeps at most kLogBufferSize - 1 characters.
constexpr unsigned long kLogBufferSize = 2048;

#define ZRASSERT(condition)                     \
    do {                                        \
        if (!(condition)) {                     \
            LOGIT("ASSERT: %s\n", #condition);  \
            zrDebugBreak();                     \
        }                                       \
    } while (0)
