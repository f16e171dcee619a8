// tSFXServices: what the game's audio manager takes from the rest of the game (game time, the
// current player's talk speed, the ducking of background voices), reached through one table
// so that the audio manager does not depend on how those are built and tests can stand in.
#pragma once

#include <cstdint>

struct tSFXServices {
    uint32_t (*gameTime)();                  // milliseconds on the game clock
    float (*talkSpeed)();                    // 0 (slowest reading) to 1
    void (*adjustBGVoxVolume)(float factor);
};

extern tSFXServices gSFXServices;

// The table as the game wires it.
tSFXServices DefaultSFXServices();
