// LOGIT, LOGFAIL and their helpers.
#include "util/zrlog.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/platformbase.h"
#include "util/zrprintf.h"

namespace {
zrLogObserver gLogObserver = nullptr;

bool LogsEveryLine() { return TPlatformBase::GetConfig(kLogAllSetting, "") == "1"; }

// Formats the message for the observer and, when asked, writes it to standard error without its
// line end (WriteDbg ends the line itself).
void Log(char const* format, va_list args, bool toStandardError) {
    char buffer[kLogBufferSize];
    zr_vsnprintf(buffer, sizeof buffer, format, args);
    if (gLogObserver) gLogObserver(buffer);
    if (!toStandardError) return;
    size_t length = strlen(buffer);
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) buffer[--length] = 0;
    WriteDbg("%s", buffer);
}
}  // namespace

void zrSetLogObserver(zrLogObserver observer) { gLogObserver = observer; }

void LOGITv(char const* format, va_list args) { Log(format, args, LogsEveryLine()); }

void LOGIT(char const* format, ...) {
    va_list args;
    va_start(args, format);
    LOGITv(format, args);
    va_end(args);
}

void LOGFAILv(char const* format, va_list args) { Log(format, args, true); }

void LOGFAIL(char const* format, ...) {
    va_list args;
    va_start(args, format);
    LOGFAILv(format, args);
    va_end(args);
}

void zrDebugBreak() {}

bool StringMatch(char const* a, char const* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}
