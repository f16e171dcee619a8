// StepTowards: one step of a value that moves by a fixed amount a game step towards its target,
// as the scene's fade and its music volume do.
#pragma once

#include <cmath>

// Moves value towards target by step, landing exactly on it when closer than the step. Steps
// summed in floats drift by a few units of the last place, so a distance within a ten-thousandth
// of a step counts as a step: a fade of 1 to 0 in steps of 0.025 takes 40 frames, not 41.
inline float StepTowards(float value, float target, float step) {
    if (value == target) return value;
    if (std::abs(target - value) <= step * 1.0001f) return target;
    return value < target ? value + step : value - step;
}
