// The binding layer's diagnostics: one place that says where its log lines and assertions go.
#pragma once

#include "debug.h"

#define ZRBIND_LOG(...) WriteDbg(__VA_ARGS__)
// An assertion logs and execution goes on.
#define ZRBIND_ASSERT(condition) \
    do {                         \
        if (!(condition)) ZRBIND_LOG("ASSERT: %s\n", #condition); \
    } while (0)
