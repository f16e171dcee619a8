// Trimming a rendered animation sheet: every frame's cell is cut down to the part of it that is
// not wholly transparent, with a clear margin of one texel, and the cut frames are packed into a
// smaller sheet. Each frame's rectangle and registration point in the description move with it,
// so a frame is drawn at the same place with the same texels; the sheet holds about half the
// texels of the grid of equal cells the figures are drawn in.
#pragma once

#include <filesystem>
#include <string>

namespace assetgen {

// Rewrites the sheet picture and its description (a "<sequence>" whose frames name their cell
// by x, y, w and h) in place. False, with the reason in problem and both files unchanged, when
// either cannot be read or written or a frame lies outside the picture.
bool TrimSheet(std::filesystem::path const& picture, std::filesystem::path const& description, std::string& problem);

}  // namespace assetgen
