// The movie host's time-outs. Times are the platform timer's milliseconds; differences are
// taken unsigned, so a timer that wraps around still measures right.
#include "online/moviewatch.h"

#include <cstdio>

namespace {

std::string Seconds(unsigned ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", ms / 1000.0);
    return text;
}

}  // namespace

void TMovieWatch::Start(unsigned nowMs, unsigned lengthMs) {
    mStart = nowMs;
    mLength = lengthMs;
    mShown = false;
}

std::string TMovieWatch::Check(unsigned nowMs, bool shown) {
    if (!mShown && shown) {
        mShown = true;
        mFirstFrame = nowMs;
    }
    if (!mShown) {
        if (nowMs - mStart < kFirstFrameMs) return std::string();
        return "its player showed no frame in " + Seconds(kFirstFrameMs);
    }
    if (mLength == 0 || nowMs - mFirstFrame < 2 * mLength + kEndMarginMs) return std::string();
    return "it is " + Seconds(mLength) + " long and still played " + Seconds(nowMs - mFirstFrame) +
           " after its first frame";
}
