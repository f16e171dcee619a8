// The frame-rate measure: one report per full ring of 15 frames, at most once a second.
#include <gtest/gtest.h>

#include "graphics/frameratelog.h"

namespace {

TEST(FrameRateLog, ReportsEveryFifteenthFrameAtMostOncePerSecond) {
    TFrameRateLog log;
    double fps = 0;
    int reports = 0;
    // 100 ms per frame from t = 2000: the 15th frame at 3400 reports 15000 / 1400.
    for (int i = 0; i < 15; ++i) reports += log.Frame(2000 + 100 * i, &fps);
    EXPECT_EQ(reports, 1);
    EXPECT_DOUBLE_EQ(fps, 15000.0 / 1400.0);
    // The next full ring ends at 4900, 1500 ms later: a second report.
    for (int i = 15; i < 30; ++i) reports += log.Frame(2000 + 100 * i, &fps);
    EXPECT_EQ(reports, 2);
}

TEST(FrameRateLog, FastFramesReportNoMoreThanOncePerSecond) {
    TFrameRateLog log;
    double fps = 0;
    int reports = 0;
    // One frame per millisecond from t = 1001 for three seconds.
    for (uint32_t t = 1001; t < 4001; ++t) reports += log.Frame(t, &fps);
    EXPECT_EQ(reports, 3);
    // Fifteen frames in the same millisecond give no rate at all.
    TFrameRateLog still;
    bool reported = false;
    for (int i = 0; i < 15; ++i) reported |= still.Frame(5000, &fps);
    EXPECT_FALSE(reported);
}

}  // namespace
