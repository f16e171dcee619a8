// tMeshGrid: building the cell lists and mapping coordinates to cells.
#include "world/meshgrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells per item at most, so a few huge boxes cannot blow the grid up.
constexpr size_t kCellsPerItem = 2;

// NaN, infinite or inverted boxes fail here, while zero-width or zero-height ones pass. Build
// applies this test in both of its loops, so an item is either in the everywhere list or in cells.
bool IsUsable(tMeshGrid::Box const& box) {
    return !box.everywhere && std::isfinite(box.left) && std::isfinite(box.top) &&
           std::isfinite(box.right) && std::isfinite(box.bottom) && box.left <= box.right &&
           box.top <= box.bottom;
}

} // namespace

void tMeshGrid::Clear() {
    *this = tMeshGrid();
}

// Coordinates outside the grid clamp to the border columns: with m_left 0 and m_cell 10, x = 25
// gives 2 and x = -5 gives 0. The upper bound is compared as a float because converting an
// out-of-range float to int is undefined. Needs m_columns of at least 1.
int tMeshGrid::ColumnOf(float x) const {
    float c = std::floor((x - m_left) / m_cell);
    if (!(c > 0.0f))  // also NaN
        return 0;
    return c >= float(m_columns - 1) ? m_columns - 1 : int(c);
}

int tMeshGrid::RowOf(float y) const {
    float r = std::floor((y - m_top) / m_cell);
    if (!(r > 0.0f))
        return 0;
    return r >= float(m_rows - 1) ? m_rows - 1 : int(r);
}

void tMeshGrid::Build(std::vector<Box> const& boxes) {
    Clear();
    // Set before the early return below, so Covers also holds for a grid whose items are all in
    // the everywhere list.
    m_built = true;
    m_count = boxes.size();
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    double area = 0.0;
    size_t usable = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        Box const& box = boxes[i];
        if (!IsUsable(box)) {
            m_everywhere.push_back(uint32_t(i));
            continue;
        }
        left = std::min(left, box.left);
        top = std::min(top, box.top);
        right = std::max(right, box.right);
        bottom = std::max(bottom, box.bottom);
        area += double(box.right - box.left) * double(box.bottom - box.top);
        ++usable;
    }
    // m_columns stays 0 here, which tells the queries to visit only the everywhere list.
    if (usable == 0)
        return;
    double width = std::max(double(right - left), 1.0);
    double height = std::max(double(bottom - top), 1.0);
    // About one box per cell, but never more cells than the cap allows.
    double cell = std::max(std::sqrt(area / double(usable)), 1.0);
    double maxCells = double(kCellsPerItem * usable + 16);
    cell = std::max(cell, std::sqrt(width * height / maxCells));
    m_left = left;
    m_top = top;
    m_cell = float(cell);
    m_columns = std::max(1, int(std::ceil(width / cell)));
    m_rows = std::max(1, int(std::ceil(height / cell)));
    // Rounding up can overshoot the cap on thin meshes. For 10 boxes over 1000 by 1 with little
    // area, maxCells is 36 and the first cell size gives 190 columns; three widenings bring that
    // to 57, under the limit of 72.
    while (double(m_columns) * double(m_rows) > maxCells * 2.0) {
        m_cell *= 1.5f;
        m_columns = std::max(1, int(std::ceil(width / double(m_cell))));
        m_rows = std::max(1, int(std::ceil(height / double(m_cell))));
    }

    // Two passes: count each cell's items, then fill in index order so each list is ascending.
    // Each box's cell range is worked out once for both.
    struct Range {
        int c0, c1, r0, r1;
    };
    // The default range ends before it starts, so unusable boxes add nothing to the cells.
    std::vector<Range> ranges(boxes.size(), Range{0, -1, 0, -1});
    for (size_t i = 0; i < boxes.size(); ++i)
        if (IsUsable(boxes[i]))
            ranges[i] = {ColumnOf(boxes[i].left), ColumnOf(boxes[i].right), RowOf(boxes[i].top),
                         RowOf(boxes[i].bottom)};
    size_t cells = size_t(m_columns) * size_t(m_rows);
    m_cellStart.assign(cells + 1, 0);
    auto forEachCell = [&](Range const& range, auto&& action) {
        for (int r = range.r0; r <= range.r1; ++r)
            for (int c = range.c0; c <= range.c1; ++c)
                action(size_t(r) * size_t(m_columns) + size_t(c));
    };
    for (Range const& range : ranges)
        forEachCell(range, [&](size_t cellIndex) { ++m_cellStart[cellIndex + 1]; });
    // Running sums turn counts into offsets: counts 2, 0, 3 are stored as 0, 2, 0, 3 and become 0,
    // 2, 2, 5, so the last cell owns items 2 to 4.
    for (size_t k = 0; k < cells; ++k)
        m_cellStart[k + 1] += m_cellStart[k];
    m_items.resize(m_cellStart[cells]);
    // A copy serves as the write cursors, since the queries still need m_cellStart unchanged.
    std::vector<uint32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (size_t i = 0; i < ranges.size(); ++i)
        forEachCell(ranges[i], [&](size_t cellIndex) { m_items[fill[cellIndex]++] = uint32_t(i); });
}
