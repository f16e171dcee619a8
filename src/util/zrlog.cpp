// LOGIT and its helpers.
#include "util/zrlog.h"

#include <cstring>

#include "util/zrprintf.h"

namespace {
zrLogObserver gLogObserver = nullptr;
}

void zrSetLogObserver(zrLogObserver observer) { gLogObserver = observer; }

void LOGITv(char const* format, va_list args) {
    char buffer[kLogBufferSize];
    zr_vsnprintf(buffer, sizeof buffer, format, args);
    if (gLogObserver) gLogObserver(buffer);
}

void LOGIT(char const* format, ...) {
    va_list args;
    va_start(args, format);
    LOGITv(format, args);
    va_end(args);
}

void zrDebugBreak() {}

bool StringMatch(char const* a, char const* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}
