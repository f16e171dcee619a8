// The audio manager's links to game time and the player's settings.
#include "sfxservices.h"

#include "gameclock.h"
#include "settings.h"

namespace {

uint32_t GameTime() { return GameClock()->GetTime(); }

float PlayerTalkSpeed() {
    TSettings* settings = TSettings::GetInstance();
    return settings ? settings->GetTalkSpeed() : 0.0f;
}

}  // namespace

tSFXServices DefaultSFXServices() { return {GameTime, PlayerTalkSpeed, AdjustBGVoxVolume}; }

tSFXServices gSFXServices = DefaultSFXServices();
