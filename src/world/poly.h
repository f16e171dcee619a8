// tPoly: one triangle of a walk mesh (vertex indices, neighbours, label, depth, centre, enabled
// flag); tEdge: one boundary edge of the walkable area.
#pragma once

#include <cstdint>

#include "util/vector2.h"

struct tEdge {
    uint32_t first = 0xFFFFFFFF;  // the smaller vertex index
    uint32_t second = 0xFFFFFFFF;

    tEdge() = default;
    tEdge(uint32_t a, uint32_t b) : first(a < b ? a : b), second(a < b ? b : a) {}
};

class tPoly {
public:
    static constexpr unsigned POINTS = 3;
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    tPoly() { Wipe(); }

    void Wipe();
    void WipeAdjacency();
    // Stores n in the first free neighbour slot unless it is there already.
    void AddAdjacency(int n);
    // Exactly two shared vertex indices; never adjacent to itself.
    bool IsAdjacentToPoly(tPoly const& other) const;
    // Exactly two of this triangle's vertex indices equal one of the edge's.
    bool MatchesEdge(tEdge const& edge) const;
    // The vertex indices this triangle shares with other, in this triangle's slot order.
    void GetAdjacencyEdgeToPoly(tPoly const& other, int& a, int& b) const;

    int GetPoint(unsigned slot) const;
    void SetPoint(unsigned slot, int vertex);
    bool HasVertex(uint32_t vertex) const;

    uint32_t m_points[POINTS];
    uint32_t m_neighbours[POINTS];
    int32_t m_label = -1;
    int32_t m_depth = 0;
    tVector2<float> m_center;
    bool m_enabled = true;
};

// These run for every triangle of a mesh as it loads: inline, and the tests of adjacency and
// edges count without branches, whose outcomes no predictor could guess.
inline void tPoly::Wipe() {
    m_enabled = true;
    for (unsigned i = 0; i < POINTS; ++i)
        m_points[i] = kNone;
    WipeAdjacency();
    m_label = -1;
    m_depth = 0;
}

inline void tPoly::WipeAdjacency() {
    for (unsigned i = 0; i < POINTS; ++i)
        m_neighbours[i] = kNone;
}

inline bool tPoly::HasVertex(uint32_t vertex) const {
    return (m_points[0] == vertex) | (m_points[1] == vertex) | (m_points[2] == vertex);
}

inline bool tPoly::IsAdjacentToPoly(tPoly const& other) const {
    if (&other == this)
        return false;
    int shared = 0;
    for (unsigned i = 0; i < POINTS; ++i)
        shared += int(other.HasVertex(m_points[i]));
    return shared == 2;
}

inline bool tPoly::MatchesEdge(tEdge const& edge) const {
    int matches = 0;
    for (unsigned i = 0; i < POINTS; ++i)
        matches += int((m_points[i] == edge.first) | (m_points[i] == edge.second));
    return matches == 2;
}
