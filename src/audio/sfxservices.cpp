// The audio manager's links to game time and the player's settings.
#include "audio/sfxservices.h"

#include "audio/gameclock.h"
#include "settings/settings.h"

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
