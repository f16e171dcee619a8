// The game's own diagnostics: LOGIT formats a message and, in this build, emits nothing (the
// engine's WriteDbg is the log that reaches standard error). Assertions in game code log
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

// Sees every formatted LOGIT message; for tests. Null (the default) leaves LOGIT silent.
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
