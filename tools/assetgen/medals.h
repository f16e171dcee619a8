// The awards' medals: one for every award of the story, each with its own emblem.
#pragma once

#include <vector>

#include "assetgen/props.h"
#include "assetgen/story.h"

namespace assetgen {

// Writes gfx/<award>.png for every award, the grey medal of one not yet earned and the plain
// medal; the emblems take the bag's icons and the house key (a key picture twice as wide as high).
void DrawMedals(fs::path const& assets, std::vector<ItemIcon> const& icons, Canvas const& houseKey);

}  // namespace assetgen
