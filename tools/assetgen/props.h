// What the story's pictures share: the palette, furniture and props drawn in more than one
// room, and the writers of walk meshes, click zones and looping prop animations.
#pragma once

#include <string>
#include <vector>

#include "assetgen/canvas.h"

namespace assetgen {

inline constexpr Rgba kOutline{46, 30, 26, 255};
inline constexpr Rgba kWood{140, 88, 48, 255};
inline constexpr Rgba kDarkWood{92, 58, 34, 255};
inline constexpr Rgba kBrass{232, 186, 60, 255};
inline constexpr Rgba kPaper{245, 232, 200, 255};
inline constexpr Rgba kLeaf{70, 140, 60, 255};
inline constexpr Rgba kDarkLeaf{44, 100, 46, 255};
inline constexpr Rgba kStoneGrey{158, 150, 136, 255};
inline constexpr Rgba kWater{70, 130, 170, 255};
inline constexpr Rgba kIronBar{44, 44, 54, 255};
// The story's evening: the sky above and the sunset's glow at the horizon, as the lane shows it
// when Wren arrives, and the night that follows it.
inline constexpr Rgba kDuskTop{70, 60, 120, 255};
inline constexpr Rgba kDuskLow{250, 170, 120, 255};
inline constexpr Rgba kNightSky{26, 26, 66, 255};
inline constexpr Rgba kLitWindow{255, 222, 140, 255};

// A panelled wooden door in its frame, w x h, shut or standing open on a view of what lies
// behind it (a colour band).
Canvas Door(int w, int h, bool open, Rgba wood, Rgba beyond);
// A window of small panes with a sill, drawn into the picture: the view through it (w x h), or
// a colour band.
void PanedWindow(Canvas& c, int x, int y, int w, int h, Canvas const& view);
void PanedWindow(Canvas& c, int x, int y, int w, int h, Rgba skyTop, Rgba skyBottom);
// The view out of a window at the story's evening: the sky after sunset over dark hills.
Canvas EveningView(int w, int h);
// A leafy tree: trunk from its foot, a crown of overlapping discs.
void LeafyTree(Canvas& c, int x, int foot, int r, Rgba leaf);
// Floorboards from y0 to y1 with a grain, and a skirting at the top.
void Floorboards(Canvas& c, int x0, int y0, int x1, int y1, Rgba wood);
// Grass with blades, from y0 to y1.
void Grass(Canvas& c, int x0, int y0, int x1, int y1, Rgba top, Rgba bottom);
// The evening sky from y0 down to the horizon at y1, later and later as `late` goes from 0 (the
// lane's sunset) to 1: darker above, the glow lower and fainter, more stars.
void DuskSky(Canvas& c, int x0, int y0, int x1, int y1, float late);
// A picture drawn in the colours of day, as the evening light shows it: darker and bluer.
void DuskLight(Canvas& c);

// A walk mesh made of square cells over a rectangle, with rectangular holes left out (furniture),
// and labelled points; written as qmdcombo's text. The rooms with furniture in the floor are
// made of whole pieces instead (WriteFloorPieces).
struct Hole {
    int x0, y0, x1, y1;
};
struct NamedPoint {
    std::string label;
    int x, y;
};
void WriteFloor(fs::path const& sources, std::string const& name, int x0, int y0, int x1, int y1, int cell,
                std::vector<Hole> const& holes, std::vector<NamedPoint> const& points);
// A walk mesh of whole convex pieces (a fan of triangles each, from the first corner) that meet
// side to side, corner to corner, with labelled points. Its rims are single edges from one
// corner of the floor to the next: a straight walk that passes exactly through a corner of a
// rim is not seen to cross it (the mesh's rule for the end points of edges), so a rim made of
// small cells, with a corner every cell along it, let walks through the furniture and into the
// pond. The pieces are laid so that no two holes' sides lie on one line either, and each hole
// is deeper than the floor in front of it: a straight leg from the back of a hole out through a
// corner of its front then runs on beyond that corner less far than across the hole, so its
// middle lies in the hole and the mesh refuses it.
struct Corner {
    int x, y;
};
using FloorPiece = std::vector<Corner>;  // the corners in order round the piece
FloorPiece BoxPiece(int x0, int y0, int x1, int y1);
void WriteFloorPieces(fs::path const& sources, std::string const& name, std::vector<FloorPiece> const& pieces,
                      std::vector<NamedPoint> const& points);
// A click zone in the pixels of an actor's picture, the point the hero walks to first and the
// one she turns to once there (its middle).
void WriteZone(fs::path const& sources, std::string const& name, int x0, int y0, int x1, int y1, int walkX, int walkY);
// Frames of one size side by side and a description that loops them ("DoStand" and "DoAnim").
void WriteLoop(fs::path const& assets, fs::path const& sources, std::string const& path,
               std::vector<Canvas> const& frames, int regX, int regY, int ms);

}  // namespace assetgen
