// The start-up and teardown step hook.
#include "foundation/lifecycletrace.h"

namespace {
TLifecycleTrace gTrace = nullptr;
}

void qmSetLifecycleTrace(TLifecycleTrace trace) { gTrace = trace; }

void qmTraceLifecycle(char const* step) {
    if (gTrace) gTrace(step);
}
