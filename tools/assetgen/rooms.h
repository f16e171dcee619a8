// The rooms of the adventure, one drawing function each (pictures, walk mesh, click zones).
#pragma once

#include "assetgen/props.h"

namespace assetgen {

// The door at the right of the kitchen and of the workshop, 96 x 236, in a frame 2 pixels round
// it drawn into the room's picture.
inline constexpr int kSideDoorX = 692, kSideDoorY = 102, kSideDoorW = 96, kSideDoorH = 236;

inline void SideDoorFrame(Canvas& c) {
    c.Rect(kSideDoorX - 2, kSideDoorY - 2, kSideDoorX + kSideDoorW + 2, kSideDoorY + kSideDoorH + 2, kOutline);
}

void DrawLane(fs::path const& assets, fs::path const& sources);
void DrawHall(fs::path const& assets, fs::path const& sources);
void DrawKitchen(fs::path const& assets, fs::path const& sources);
void DrawGarden(fs::path const& assets, fs::path const& sources);
void DrawPond(fs::path const& assets, fs::path const& sources);
void DrawWorkshop(fs::path const& assets, fs::path const& sources);
void DrawCloseUps(fs::path const& assets, fs::path const& sources);
std::vector<struct ItemIcon> DrawItemIcons();

}  // namespace assetgen
