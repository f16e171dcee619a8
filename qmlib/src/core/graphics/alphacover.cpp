// An image's cover of texels that are not wholly transparent, in cells, and the trimming of a
// rectangle of texels to it.
#include "graphics/alphacover.h"

#include <algorithm>
#include <cstring>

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

// Rows are narrowed from the top and the bottom first, then each row left between them only
// narrows the columns beyond the widest found so far: a sprite's frame, mostly shown, is decided
// after a few cells of each edge instead of every cell of it, every time it is drawn.
TRect TAlphaCover::Trim(TRect const& texels) const {
    if (texels.left < 0 || texels.top < 0 || texels.right > mWidth || texels.bottom > mHeight) return texels;
    if (texels.IsEmpty()) return TRect();
    int32_t const cellLeft = texels.left / kCell, cellRight = (texels.right - 1) / kCell;
    int32_t const cellTop = texels.top / kCell, cellBottom = (texels.bottom - 1) / kCell;
    auto row = [this](int32_t cy) { return mCells.data() + size_t(cy) * size_t(mColumns); };
    auto rowShows = [&](int32_t cy) {
        return std::memchr(row(cy) + cellLeft, 1, size_t(cellRight - cellLeft + 1)) != nullptr;
    };
    int32_t top = cellTop;
    while (top <= cellBottom && !rowShows(top)) ++top;
    if (top > cellBottom) return TRect();
    int32_t bottom = cellBottom;
    while (!rowShows(bottom)) --bottom;
    int32_t left = cellRight + 1, right = cellLeft - 1;
    for (int32_t cy = top; cy <= bottom; ++cy) {
        uint8_t const* cells = row(cy);
        for (int32_t cx = cellLeft; cx < left; ++cx)
            if (cells[cx]) left = cx;
        for (int32_t cx = cellRight; cx > right; --cx)
            if (cells[cx]) right = cx;
    }
    return TRect(std::max(texels.left, left * kCell), std::max(texels.top, top * kCell),
                 std::min(texels.right, (right + 1) * kCell), std::min(texels.bottom, (bottom + 1) * kCell));
}
