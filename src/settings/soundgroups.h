// The game's sound group numbers: the audio manager plays each kind of sound in its group, the
// settings set each group's volume from the player's levels. A sound name's "?group=" query
// names one of these numbers too.
#pragma once

constexpr int kEffectsGroup = 1000;
constexpr int kMusicGroup = 1001;
constexpr int kVoxGroup = 1002;
constexpr int kBGVoxGroup = 1003;
// Sounds played without a group (the buttons').
constexpr int kUngroupedSounds = 0;
