// Fitting the game's picture into the output and mapping points back.
#include "graphics/letterbox.h"

#include <algorithm>
#include <cmath>

// Scales the picture by the smaller of the two side ratios and centres the result, which the other
// methods use as the shown rectangle to test for an unscaled picture, map points back or size a
// window.
TLetterbox TLetterbox::Fit(int32_t gameWidth, int32_t gameHeight, int32_t outputWidth, int32_t outputHeight) {
    TLetterbox box;
    box.gameWidth = gameWidth;
    box.gameHeight = gameHeight;
    box.outputWidth = outputWidth;
    box.outputHeight = outputHeight;
    // Returning here keeps zero out of the divisions below; the picture then lies unscaled at the
    // origin, so ToGame hands points back unchanged.
    if (gameWidth <= 0 || gameHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) {
        box.shown = TRect(0, 0, gameWidth, gameHeight);
        return box;
    }
    // 800x600 in 1920x1080 gives ratios 2.4 and 1.8; 1.8 makes it 1440x1080 with left at 240.
    double scale = std::min(double(outputWidth) / gameWidth, double(outputHeight) / gameHeight);
    int32_t width = std::clamp(int32_t(std::lround(gameWidth * scale)), 1, outputWidth);
    int32_t height = std::clamp(int32_t(std::lround(gameHeight * scale)), 1, outputHeight);
    int32_t left = (outputWidth - width) / 2, top = (outputHeight - height) / 2;
    box.shown = TRect(left, top, left + width, top + height);
    return box;
}

TPoint TLetterbox::WindowSize(int32_t gameWidth, int32_t gameHeight, int32_t areaWidth, int32_t areaHeight) {
    bool const fits = areaWidth >= gameWidth && areaHeight >= gameHeight;
    if (fits || areaWidth <= 0 || areaHeight <= 0) return TPoint(gameWidth, gameHeight);
    TRect const shown = Fit(gameWidth, gameHeight, areaWidth, areaHeight).shown;
    return TPoint(shown.Width(), shown.Height());
}

bool TLetterbox::IsIdentity() const {
    return shown.left == 0 && shown.top == 0 && shown.Width() == gameWidth && shown.Height() == gameHeight;
}

TPoint TLetterbox::ToGame(TPoint output) const {
    if (IsIdentity() || shown.Width() <= 0 || shown.Height() <= 0) return output;
    auto back = [](int32_t p, int32_t start, int32_t length, int32_t size) {
        // Floor keeps points just left of the picture outside it: with the 1440 wide picture at
        // 240, x = 239 gives -0.56 and so -1, where truncation would give 0.
        return int32_t(std::floor(double(p - start) * size / length));
    };
    return TPoint(back(output.x, shown.left, shown.Width(), gameWidth),
                  back(output.y, shown.top, shown.Height(), gameHeight));
}
