// The audio manager's links to game time and the player's settings.
#include "sfxservices.h"

#include "clock.h"

namespace {

uint32_t ClockTime() {
    static TClock clock;
    if (clock.IsPaused()) clock.Start();
    return clock.GetTime();
}

float NoTalkSpeed() { return 0.0f; }

void NoBGVoxAdjust(float) {}

}  // namespace

tSFXServices DefaultSFXServices() { return {ClockTime, NoTalkSpeed, NoBGVoxAdjust}; }

tSFXServices gSFXServices = DefaultSFXServices();
