// The story's pictures in one call: every room, the close-ups and the item icons.
#include "assetgen/story.h"

#include "assetgen/rooms.h"

namespace assetgen {

std::vector<ItemIcon> DrawStory(fs::path const& assets, fs::path const& sources) {
    DrawLane(assets, sources);
    DrawHall(assets, sources);
    DrawKitchen(assets, sources);
    DrawGarden(assets, sources);
    DrawPond(assets, sources);
    DrawWorkshop(assets, sources);
    DrawCloseUps(assets, sources);
    return DrawItemIcons();
}

}  // namespace assetgen
