// The rooms' animated scenery: birds, a falling leaf, ripples and glints on water, a hearth's
// flames, sparks and smoke, a candle, fireflies, a dragonfly, swaying reeds, a clock's pendulum.
// Each is a small sheet (SVG, rendered to PNG at asset time) with an animation whose "DoAnim"
// plays it for ever, varied by chance where it would otherwise look mechanical.
#pragma once

#include <string>
#include <vector>

#include "figures.h"

namespace art {

std::vector<std::string> SceneryNames();

// The sheet (folder/name.svg) and the animation description (folder/name.xml) of one piece of
// scenery; empty for an unknown name. Drawings spilling out of their cells go to problems.
std::vector<SourceFile> ScenerySources(std::string const& folder, std::string const& name, std::string& problems);

}  // namespace art
