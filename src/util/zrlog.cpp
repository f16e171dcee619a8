// LOGIT and its helpers.
#include "util/zrlog.h"

#include <cctype>
#include <cstring>
#include <string>

#include "foundation/debug.h"
#include "foundation/platformbase.h"
#include "util/zrprintf.h"

namespace {
zrLogObserver gLogObserver = nullptr;

// Words that mark a line reporting a failure: a load, a parse, a missing file, asset or value,
// a refused request.
char const* const kFailureWords[] = {
    "fail", "error", "couldn't", "could not", "cannot", "can't", "missing", "not found", "no such",
    "unable", "invalid", "damaged", "corrupt", "refused", "wasn't", "didn't", "was not", "not a ",
    "not loaded", "not registered", "not resumed", "not taken", "bad ", "assert", "unknown",
    "ran out", "too many", "too large", "out of range", "without", "neither", "needs ", "wants ",
    "skips ", "drops ", "keeps the default", "taken as", "non-adjacent", "[null]", "unimplemented",
    "warning", "bug to fix", "no "};

bool ReportsFailure(char const* message) {
    std::string lower(message);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char const* word : kFailureWords)
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

bool LogsEveryLine() { return TPlatformBase::GetConfig(kLogAllSetting, "") == "1"; }
}  // namespace

void zrSetLogObserver(zrLogObserver observer) { gLogObserver = observer; }

void LOGITv(char const* format, va_list args) {
    char buffer[kLogBufferSize];
    zr_vsnprintf(buffer, sizeof buffer, format, args);
    if (gLogObserver) gLogObserver(buffer);
    if (!ReportsFailure(buffer) && !LogsEveryLine()) return;
    size_t length = strlen(buffer);
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) buffer[--length] = 0;
    WriteDbg("%s", buffer);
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
