// tMeshGrid: a uniform grid over a walk mesh's inner space that narrows point and segment queries
// to the items (triangles or boundary edges) whose boxes lie near them. A point query hands out
// its candidates in ascending index order, so a caller stopping at the first match finds the
// lowest index a full scan would. Items without a usable box are candidates of every query.
#pragma once

#include <cstdint>
#include <vector>

#include "util/vector2.h"

class tMeshGrid {
public:
    struct Box {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
        bool everywhere = false;  // no usable box: a candidate of every query
    };

    // Indexes items 0 .. boxes.size()-1.
    void Build(std::vector<Box> const& boxes);
    void Clear();
    // Whether the grid indexes exactly count items (otherwise callers scan everything).
    bool Covers(size_t count) const { return m_built && m_count == count; }

    // Calls visit(i) for the candidates of p in ascending order until visit returns true.
    template <typename Visit>
    bool VisitPoint(tVector2<float> p, Visit&& visit) const;
    // Calls visit(i) for every item whose box may come within pad of the segment a-b, until
    // visit returns true; an item may come more than once. Cells come from a towards b, so
    // what lies near a comes first.
    template <typename Visit>
    bool VisitSegment(tVector2<float> a, tVector2<float> b, float pad, Visit&& visit) const;

private:
    int ColumnOf(float x) const;
    int RowOf(float y) const;
    bool VisitCells(int row, int fromColumn, int toColumn, auto& visit) const;

    bool m_built = false;
    size_t m_count = 0;
    float m_left = 0.0f;
    float m_top = 0.0f;
    float m_cell = 1.0f;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<uint32_t> m_cellStart;  // m_columns * m_rows + 1 offsets into m_items
    std::vector<uint32_t> m_items;      // each cell's items, ascending
    std::vector<uint32_t> m_everywhere;
};

template <typename Visit>
bool tMeshGrid::VisitPoint(tVector2<float> p, Visit&& visit) const {
    uint32_t const* cell = nullptr;
    uint32_t const* cellEnd = nullptr;
    if (m_columns > 0) {
        size_t index = size_t(RowOf(p.y)) * size_t(m_columns) + size_t(ColumnOf(p.x));
        cell = m_items.data() + m_cellStart[index];
        cellEnd = m_items.data() + m_cellStart[index + 1];
    }
    // Merge the cell's list with the everywhere list, both ascending.
    auto far = m_everywhere.begin();
    while (cell != cellEnd || far != m_everywhere.end()) {
        uint32_t next;
        if (far == m_everywhere.end() || (cell != cellEnd && *cell < *far))
            next = *cell++;
        else
            next = *far++;
        if (visit(next))
            return true;
    }
    return false;
}

bool tMeshGrid::VisitCells(int row, int fromColumn, int toColumn, auto& visit) const {
    size_t base = size_t(row) * size_t(m_columns);
    int step = fromColumn <= toColumn ? 1 : -1;
    for (int column = fromColumn;; column += step) {
        for (uint32_t k = m_cellStart[base + size_t(column)];
             k < m_cellStart[base + size_t(column) + 1]; ++k)
            if (visit(m_items[k]))
                return true;
        if (column == toColumn)
            return false;
    }
}

template <typename Visit>
bool tMeshGrid::VisitSegment(tVector2<float> a, tVector2<float> b, float pad,
                             Visit&& visit) const {
    for (uint32_t i : m_everywhere)
        if (visit(i))
            return true;
    if (m_columns == 0)
        return false;
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    bool down = b.y >= a.y;
    bool right = b.x >= a.x;
    int firstRow = RowOf(down ? a.y - pad : a.y + pad);
    int lastRow = RowOf(down ? b.y + pad : b.y - pad);
    for (int row = firstRow;; row += down ? 1 : -1) {
        // The part of the segment within pad of this row's band, as an x range.
        float bandLow = m_top + float(row) * m_cell - pad;
        float bandHigh = bandLow + m_cell + 2.0f * pad;
        float x0 = right ? a.x : b.x;
        float x1 = right ? b.x : a.x;
        if (dy > 1e-6f || dy < -1e-6f) {
            float t0 = (bandLow - a.y) / dy;
            float t1 = (bandHigh - a.y) / dy;
            t0 = t0 < 0.0f ? 0.0f : (t0 > 1.0f ? 1.0f : t0);
            t1 = t1 < 0.0f ? 0.0f : (t1 > 1.0f ? 1.0f : t1);
            float xa = a.x + t0 * dx;
            float xb = a.x + t1 * dx;
            x0 = xa < xb ? xa : xb;
            x1 = xa < xb ? xb : xa;
        }
        int c0 = ColumnOf(x0 - pad);
        int c1 = ColumnOf(x1 + pad);
        if (right ? VisitCells(row, c0, c1, visit) : VisitCells(row, c1, c0, visit))
            return true;
        if (row == lastRow)
            return false;
    }
    return false;
}
