// The game's own diagnostics. LOGIT formats a message for the debug log, which stays quiet unless
// the setting "logall" is 1; LOGFAIL is the call for a line that reports a failure (a failed load
// or parse, something missing, a refused request, a script's wrong call) and always writes it to
// standard error through the engine's WriteDbg. Assertions in game code log "ASSERT: %s\n" with
// the failed condition through LOGFAIL, call the empty zrDebugBreak hook and carry on.
#pragma once

#include <cstdarg>

void LOGIT(char const* format, ...);
void LOGITv(char const* format, va_list args);
void LOGFAIL(char const* format, ...);
void LOGFAILv(char const* format, va_list args);

// A place to stop in a debugger; does nothing.
void zrDebugBreak();

// True when both strings are equal, case-sensitive; a null string equals only another null.
bool StringMatch(char const* a, char const* b);

// The setting that sends every LOGIT line to standard error, not only the LOGFAIL ones.
constexpr char kLogAllSetting[] = "logall";

// Sees every formatted LOGIT and LOGFAIL message; for tests. Null (the default) sees none.
using zrLogObserver = void (*)(char const* message);
void zrSetLogObserver(zrLogObserver observer);

// The size of the log's buffer: a message keeps at most kLogBufferSize - 1 characters.
constexpr unsigned long kLogBufferSize = 2048;

#define ZRASSERT(condition)                     \
    do {                                        \
        if (!(condition)) {                     \
            LOGFAIL("ASSERT: %s\n", #condition); \
            zrDebugBreak();                     \
        }                                       \
    } while (0)
