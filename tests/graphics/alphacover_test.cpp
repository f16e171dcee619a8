// The cover of an image's shown texels: Trim gives the smallest part of a rectangle of texels
// that holds every texel of it with alpha above 0, at the cover's cells of 8 x 8.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graphics/alphacover.h"

namespace {

// Compares TAlphaCover::Trim with a slow reference that looks at every texel of each cell, over
// random images and rectangles, and then tries rectangles that are empty or reach outside the
// image. The constant has to match the cover's own cell size, since the answers are rounded out to
// cells and not to single texels.
constexpr int32_t kCell = 8;

// The cell-by-cell answer: every cell of the rectangle looked at.
TRect EveryCellTrim(std::vector<unsigned char> const& pixels, int32_t width, int32_t height, TRect const& texels) {
    // The bounds start inside out, so the first cell that shows sets all four, and left stays
    // above right if none does.
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    // The far edges are exclusive, hence the - 1: a bottom of 16 ends in cell 1, not in cell 2.
    for (int32_t cy = texels.top / kCell; cy <= (texels.bottom - 1) / kCell; ++cy)
        for (int32_t cx = texels.left / kCell; cx <= (texels.right - 1) / kCell; ++cx) {
            bool shows = false;
            // The whole cell is searched, even texels outside the rectangle, but not beyond the
            // image: with a height of 75 the last row of cells covers only 72 to 74.
            for (int32_t y = cy * kCell; y < std::min((cy + 1) * kCell, height); ++y)
                for (int32_t x = cx * kCell; x < std::min((cx + 1) * kCell, width); ++x)
                    shows = shows || pixels[size_t(y * width + x) * 4 + 3] != 0;
            if (!shows) continue;
            left = std::min(left, cx), right = std::max(right, cx);
            top = std::min(top, cy), bottom = std::max(bottom, cy);
        }
    if (left > right) return TRect();
    // Cells 1 to 2 span texels 8 to 24; for a rectangle from 10 to 30 that leaves 10 to 24.
    return TRect(std::max(texels.left, left * kCell), std::max(texels.top, top * kCell),
                 std::min(texels.right, (right + 1) * kCell), std::min(texels.bottom, (bottom + 1) * kCell));
}

TEST(AlphaCover, TrimsToTheCellsThatShowWhateverTheirShape) {
    // A fixed seed gives the same images and rectangles in each run.
    std::mt19937 random(46);
    int32_t const width = 61, height = 75;  // not whole cells
    for (int image = 0; image < 40; ++image) {
        // Blobs of shown texels on a clear ground: none, one, or several apart.
        std::vector<unsigned char> pixels(size_t(width * height) * 4, 0);
        for (int blob = 0, blobs = image % 4; blob < blobs; ++blob) {
            int32_t const x0 = int32_t(random() % width), y0 = int32_t(random() % height);
            int32_t const x1 = std::min(width, x0 + 1 + int32_t(random() % 20));
            int32_t const y1 = std::min(height, y0 + 1 + int32_t(random() % 20));
            // Alphas run from 1 to 255, so even the faintest texel has to count as shown.
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x) pixels[size_t(y * width + x) * 4 + 3] = 1 + random() % 255;
        }
        TAlphaCover const cover(pixels.data(), unsigned(width), unsigned(height), unsigned(width));
        for (int query = 0; query < 50; ++query) {
            // Each rectangle is at least one texel wide and high and ends within the image: a left
            // of 60 leaves only a right of 61.
            int32_t const left = int32_t(random() % width), top = int32_t(random() % height);
            TRect const texels(left, top, left + 1 + int32_t(random() % (width - left)),
                               top + 1 + int32_t(random() % (height - top)));
            TRect const got = cover.Trim(texels), want = EveryCellTrim(pixels, width, height, texels);
            // Empty rectangles may differ in their coordinates, so for them only the emptiness is
            // compared.
            ASSERT_TRUE(got.IsEmpty() ? want.IsEmpty() : got == want)
                << "image " << image << " rect " << texels.left << "," << texels.top << "," << texels.right << ","
                << texels.bottom << ": " << got.left << "," << got.top << "," << got.right << "," << got.bottom
                << " where every cell gives " << want.left << "," << want.top << "," << want.right << ","
                << want.bottom;
        }
    }
}

TEST(AlphaCover, RectanglesBeyondTheImageOrEmptyAreNotNarrowed) {
    std::vector<unsigned char> pixels(16 * 16 * 4, 255);
    TAlphaCover const cover(pixels.data(), 16, 16, 16);
    // One starts left of the image and the other ends one texel past its right edge; both sides
    // must come back unchanged.
    TRect const beyond(-2, 0, 8, 8), wider(0, 0, 17, 8);
    EXPECT_EQ(cover.Trim(beyond).left, -2);
    EXPECT_EQ(cover.Trim(wider).right, 17);
    EXPECT_TRUE(cover.Trim(TRect(4, 4, 4, 9)).IsEmpty());
}

}  // namespace
