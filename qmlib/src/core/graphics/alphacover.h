// TAlphaCover: where an image's texels are not all wholly transparent, in cells of 8 x 8 texels,
// known from the image's load. A sprite drawn one texel a pixel with blending that leaves the
// screen as it was under a texel of alpha 0 need not cover the cells that hold only such texels:
// Trim narrows the texels it shows to the part that can change a pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/vecmath.h"

class TAlphaCover {
public:
    // The cover of a width x height image in rows of `pitch` pixels of 4 bytes, alpha the fourth.
    TAlphaCover(unsigned char const* pixels, unsigned width, unsigned height, unsigned pitch);

    // The smallest part of `texels` (a rectangle of the image's texels, right and bottom
    // exclusive) that holds every texel of it with alpha above 0; empty when it holds none. A
    // rectangle reaching beyond the image comes back as it is.
    TRect Trim(TRect const& texels) const;

private:
    static constexpr int32_t kCell = 8;
    bool Shows(int32_t cellX, int32_t cellY) const { return mCells[size_t(cellY) * mColumns + size_t(cellX)] != 0; }

    int32_t mWidth, mHeight, mColumns, mRows;
    std::vector<uint8_t> mCells;  // 1 where a cell holds a texel of alpha above 0
};
