// TFrameRateLog: the frame-rate measure behind the "fps: %f" debug line. It keeps the times of
// the last 15 frames and reports at most once a second, each time the ring has just filled.
#pragma once

#include <cstdint>

class TFrameRateLog {
public:
    static constexpr int kFrames = 15;
    static constexpr uint32_t kReportIntervalMs = 1000;

    // Records a frame drawn at now (platform milliseconds). True when a report is due, with the
    // frames per second in *fps.
    bool Frame(uint32_t now, double* fps);

private:
    uint32_t mTimes[kFrames] = {};
    int mNext = 0;
    uint32_t mLastReport = 0;
};
