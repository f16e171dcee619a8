// An image's cover of texels that are not wholly transparent, in cells, and the trimming of a
// rectangle of texels to it.
#include "graphics/alphacover.h"

#include <algorithm>

TAlphaCover::TAlphaCover(unsigned char const* pixels, unsigned width, unsigned height, unsigned pitch)
    : mWidth(int32_t(width)), mHeight(int32_t(height)), mColumns((mWidth + kCell - 1) / kCell),
      mRows((mHeight + kCell - 1) / kCell), mCells(size_t(mColumns) * size_t(mRows), 0) {
    for (int32_t y = 0; y < mHeight; ++y) {
        unsigned char const* row = pixels + size_t(y) * pitch * 4;
        uint8_t* cells = mCells.data() + size_t(y / kCell) * size_t(mColumns);
        for (int32_t x = 0; x < mWidth; ++x)
            if (row[size_t(x) * 4 + 3] != 0) cells[x / kCell] = 1;
    }
}

TRect TAlphaCover::Trim(TRect const& texels) const {
    if (texels.left < 0 || texels.top < 0 || texels.right > mWidth || texels.bottom > mHeight) return texels;
    if (texels.IsEmpty()) return TRect();
    int32_t const cellLeft = texels.left / kCell, cellRight = (texels.right - 1) / kCell;
    int32_t const cellTop = texels.top / kCell, cellBottom = (texels.bottom - 1) / kCell;
    int32_t left = cellRight + 1, right = cellLeft - 1, top = cellBottom + 1, bottom = cellTop - 1;
    for (int32_t cy = cellTop; cy <= cellBottom; ++cy)
        for (int32_t cx = cellLeft; cx <= cellRight; ++cx) {
            if (!Shows(cx, cy)) continue;
            left = std::min(left, cx);
            right = std::max(right, cx);
            top = std::min(top, cy);
            bottom = std::max(bottom, cy);
        }
    if (left > right) return TRect();
    return TRect(std::max(texels.left, left * kCell), std::max(texels.top, top * kCell),
                 std::min(texels.right, (right + 1) * kCell), std::min(texels.bottom, (bottom + 1) * kCell));
}
