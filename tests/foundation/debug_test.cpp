/*
 * Checks what callers see of the debug output, the memory counters and the millisecond timer,
 * whose clock can be replaced by a function.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform.h"
#include "foundation/debug.h"
#include "foundation/timer.h"

namespace {

TEST(Debug, WriteDbgWritesOneFormattedLineToStandardError) {
    testing::internal::CaptureStderr();
    WriteDbg("%s, version %s.", "game", "1.0");
    // Long enough to show that a line is not cut at some fixed buffer size.
    std::string long_text(5000, 'x');
    WriteDbg("%s", long_text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "game, version 1.0.\n" + long_text + "\n");
}

TEST(Debug, MemoryStatisticsAreNotMeasured) {
    EXPECT_EQ(qmGetTotalAllocated(), 0u);
    EXPECT_EQ(qmGetMaxAllocated(), 0u);
}

uint32_t gFakeNow = 0;
uint32_t FakeNow() { return gFakeNow; }

TEST(Timer, ReadsTheMonotonicClockOrTheInjectedSource) {
    qmResetTimer();
    unsigned int a = TPlatform::Timer();
    unsigned int b = TPlatform::Timer();
    EXPECT_LE(a, b);
    EXPECT_LT(b, 60000u);  // just reset

    gFakeNow = 123456;
    qmSetTimerSource(FakeNow);
    EXPECT_EQ(TPlatform::Timer(), 123456u);
    // Null returns to the real clock; otherwise later tests would keep reading the fake one.
    qmSetTimerSource(nullptr);
    EXPECT_LT(TPlatform::Timer(), 60000u);
}

}  // namespace
