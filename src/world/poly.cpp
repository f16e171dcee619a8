// tPoly: one walk-mesh triangle and its neighbour slots.
#include "world/poly.h"

#include "util/zrlog.h"

// Fills and reads a triangle's three vertex and three neighbour slots; AddAdjacency fills from
// slot 0 up, so the first kNone means n is not stored yet and marks where it goes.
void tPoly::AddAdjacency(int n) {
    for (unsigned i = 0; i < POINTS; ++i) {
        if (m_neighbours[i] == static_cast<uint32_t>(n))
            return;
        if (m_neighbours[i] == kNone) {
            m_neighbours[i] = static_cast<uint32_t>(n);
            return;
        }
    }
    LOGFAIL("Too many adjacent polygons\n");
}

void tPoly::GetAdjacencyEdgeToPoly(tPoly const& other, int& a, int& b) const {
    int found = 0;
    // Points {4, 7, 9} against {9, 4, 2} give a = 4 and b = 9, in this triangle's order; the scan
    // ends at the second match.
    for (unsigned i = 0; i < POINTS && found < 2; ++i) {
        if (!other.HasVertex(m_points[i]))
            continue;
        (found == 0 ? a : b) = static_cast<int>(m_points[i]);
        ++found;
    }
    if (found < 2)
        LOGFAIL("Asked for shared edge of non-adjacent poly\n");
}

int tPoly::GetPoint(unsigned slot) const {
    if (slot >= POINTS) {
        LOGFAIL("ASSERT: %s\n", "IsBelow(point, POINTS)");
        return static_cast<int>(kNone);
    }
    return static_cast<int>(m_points[slot]);
}

void tPoly::SetPoint(unsigned slot, int vertex) {
    if (slot >= POINTS) {
        LOGFAIL("ASSERT: %s\n", "IsBelow(point, POINTS)");
        return;
    }
    m_points[slot] = static_cast<uint32_t>(vertex);
}
