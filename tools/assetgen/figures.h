// The characters' animated figures: each is a jointed puppet of rounded volumes (legs, body,
// dress, arms, head, hair) posed for every frame and projected for each facing, so walking,
// talking and the idle moves look the same from every side. One sheet and one animation
// description per character; the animation names are those the actors ask for (DoStand,
// DoWalk, DoTalk with a facing) and the facings of the west half are the east half mirrored.
#pragma once

#include <string>
#include <vector>

namespace art {

struct SourceFile {
    std::string path;  // relative to the generator's source folder
    std::string text;
};

// Where a character's standing frame (facing the viewer) lies in its sheet.
struct Cell {
    int x, y, w, h, regX, regY;
};
Cell FigureStandingCell(std::string const& id);

// The SVG sheet (folder/id.svg, rendered to folder/id.png) and the animation description
// (folder/id.xml, converted to folder/id.anm) of one character (hero, keeper, nell, tobin,
// raven); empty for an unknown id.
// Problems (a drawing spilling out of its cell) go to problems.
std::vector<SourceFile> FigureSources(std::string const& folder, std::string const& id, std::string& problems);

}  // namespace art
