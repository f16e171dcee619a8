// TLetterbox: how the game's picture is shown in an output area of another size, as in full
// screen on a desktop of its own resolution: scaled to fit with its aspect kept and centred, the
// bands left over black. It also takes a point of the output (the mouse) back into the game's
// coordinates. An output of the game's own size shows the picture as it is. It also sizes a
// window on a desktop too small for the picture.
#pragma once

#include <cstdint>

#include "foundation/vecmath.h"

struct TLetterbox {
    // The picture of gameWidth x gameHeight fitted into outputWidth x outputHeight.
    static TLetterbox Fit(int32_t gameWidth, int32_t gameHeight, int32_t outputWidth, int32_t outputHeight);

    // The drawing area of a window for the picture on a desktop whose usable area is areaWidth x
    // areaHeight: the picture's own size when it fits (or the area is unknown), else the largest
    // size with the picture's aspect that fits, the frames then shown scaled down into it.
    static TPoint WindowSize(int32_t gameWidth, int32_t gameHeight, int32_t areaWidth, int32_t areaHeight);

    // Whether the picture is shown unscaled at the output's origin.
    bool IsIdentity() const;
    // The game's point under an output point; points on the bands fall outside the game's area.
    TPoint ToGame(TPoint output) const;

    int32_t gameWidth = 0, gameHeight = 0;
    int32_t outputWidth = 0, outputHeight = 0;
    TRect shown;  // where the picture lies, in output pixels (y downwards)
};
