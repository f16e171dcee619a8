// Captures, while it lives, what the game logs through LOGIT and what reaches standard error, so
// a test can tell which of the two logs a message went to.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "util/zrlog.h"

class TLogitCapture {
public:
    TLogitCapture() {
        Buffer().clear();
        zrSetLogObserver(&Keep);
        testing::internal::CaptureStderr();
    }
    ~TLogitCapture() { Stop(); }
    TLogitCapture(TLogitCapture const&) = delete;
    TLogitCapture& operator=(TLogitCapture const&) = delete;

    // Ends the capture and returns what went through LOGIT.
    std::string const& Stop() {
        if (mCapturing) {
            mCapturing = false;
            mStderr = testing::internal::GetCapturedStderr();
            zrSetLogObserver(nullptr);
        }
        return Buffer();
    }
    // What reached standard error, once stopped.
    std::string const& Stderr() const { return mStderr; }

private:
    static std::string& Buffer() {
        static std::string buffer;
        return buffer;
    }
    static void Keep(char const* message) { Buffer() += message; }

    bool mCapturing = true;
    std::string mStderr;
};
