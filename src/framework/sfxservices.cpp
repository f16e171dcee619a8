// The audio manager's links to game time and the player's settings.
#include "framework/sfxservices.h"

#include "framework/gameclock.h"
#include "framework/settings.h"

namespace {

uint32_t GameTime() { return GameClock()->GetTime(); }

float CurrentTalkSpeed() {
    TSettings* settings = TSettings::GetInstance();
    return settings ? settings->GetTalkSpeed() : 0.0f;
}

void DuckBGVox(float factor) { AdjustBGVoxVolume(factor); }

}  // namespace

tSFXServices DefaultSFXServices() { return {GameTime, CurrentTalkSpeed, DuckBGVox}; }

tSFXServices gSFXServices = DefaultSFXServices();
