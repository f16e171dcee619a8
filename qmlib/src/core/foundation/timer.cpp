// TPlatformBase::Timer on std::chrono::steady_clock.
#include "foundation/timer.h"

#include <chrono>

#include "foundation/platformbase.h"

namespace {

using TSteady = std::chrono::steady_clock;

TSteady::time_point& ZeroPoint() {
    // The zero is taken on the first call that reaches here, so without qmResetTimer the count
    // starts at the first use.
    static TSteady::time_point zero = TSteady::now();
    return zero;
}

TTimerSource gTimerSource = nullptr;

}  // namespace

void qmResetTimer() { ZeroPoint() = TSteady::now(); }

void qmSetTimerSource(TTimerSource source) { gTimerSource = source; }

unsigned int TPlatformBase::Timer() {
    // A source replaces the whole calculation: neither the zero point nor the cap below applies to
    // it.
    if (gTimerSource) return gTimerSource();
    auto elapsed = std::chrono::duration<double, std::milli>(TSteady::now() - ZeroPoint());
    double ms = elapsed.count();
    // Held at the top instead of wrapping, after some 49 days.
    if (ms >= 4294967295.0) return 0xFFFFFFFFu;
    // A zero point later than the reading gives 0, not a negative value cast to unsigned.
    return ms > 0 ? static_cast<unsigned int>(ms) : 0;
}
