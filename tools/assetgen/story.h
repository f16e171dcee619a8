// The adventure's pictures: its rooms, their props and scenery, the close-ups, the item icons,
// and the walk meshes and click zones that go with them.
#pragma once

#include <string>
#include <vector>

#include "assetgen/canvas.h"

namespace assetgen {

// An item's 64 x 64 picture: the bag's icon, the HUD atlas frame "<key>_icon.png" and, made
// smaller, the pointer while the item is held (cursor/<key>).
struct ItemIcon {
    std::string key;
    Canvas image;
};

// Draws everything of the story into ASSETS (pictures) and SOURCES (walk meshes, click zones
// and animation descriptions for qmdcombo and qmanim); returns the item icons.
std::vector<ItemIcon> DrawStory(fs::path const& assets, fs::path const& sources);

}  // namespace assetgen
