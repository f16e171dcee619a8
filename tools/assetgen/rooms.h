// The rooms of the adventure, one drawing function each (pictures, walk mesh, click zones).
#pragma once

#include "assetgen/props.h"

namespace assetgen {

void DrawLane(fs::path const& assets, fs::path const& sources);
void DrawHall(fs::path const& assets, fs::path const& sources);
void DrawKitchen(fs::path const& assets, fs::path const& sources);
void DrawGarden(fs::path const& assets, fs::path const& sources);
void DrawPond(fs::path const& assets, fs::path const& sources);
void DrawWorkshop(fs::path const& assets, fs::path const& sources);
void DrawCloseUps(fs::path const& assets, fs::path const& sources);
std::vector<struct ItemIcon> DrawItemIcons();

}  // namespace assetgen
