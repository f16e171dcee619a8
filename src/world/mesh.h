// tMesh: a flat triangle mesh read from a ".dcombo" file, with labelled vertices and triangles.
// It is the ground of a scene (where actors stand and walk, and the graph of path finding) and
// the click zone of an actor. After loading it derives which triangles share an edge, their
// centres and a grid for finding the triangle under a point. What only walking needs (the
// boundary edges of the walkable area, the walk nodes at their ends and the straight-line
// visibility between those, by far the dearest part) is worked out when first asked for (a
// search, a segment test, GetEdges, GetWalknodes): click zones never need it. So even const
// queries may write: one thread at a time per mesh. Scripts see it as the class "tMesh".
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "binding/baseobj.h"
#include "foundation/str.h"
#include "util/vector2.h"
#include "world/meshgrid.h"
#include "world/poly.h"

class DFileBase;

class tMesh : public baseObj {
public:
    static tClassInfo civ;
    static baseObj* Factory();
    // Registers the script methods into the method table on top of the stack.
    static void LuaAdd(zrLua& L);

    struct tWalknode {
        int id = 0;  // 2, 3, 4 ... by vertex index; 0 and 1 are a search's start and goal
        uint32_t vertex = 0;
        std::vector<int> visibleIds;  // ids of the walk nodes reachable in a straight line, ascending
    };

    tMesh() { m_classInfo = &civ; }
    ~tMesh() override = default;

    // 0 on success, 1 on failure (logged).
    int LoadCombolist(str fileName);
    // The mesh was asked for and none could be read (a failed load, or MarkMissing): a scene's
    // ground that is missing has no floor to walk on. A mesh never loaded is not missing.
    bool IsMissing() const { return m_missing; }
    void MarkMissing() { m_missing = true; }
    void ComputeAdjacencies();
    void ComputeCenters();
    // The boundary edges and walk nodes now; their visibility is worked out when asked for.
    void ComputeEdges() { BuildEdges(); }
    // The straight-line visibility between the walk nodes, worked out now; the walking queries
    // call it themselves when they first need it.
    void ComputeWalknodeGraph() const;
    void Dump();

    void AssignOffset(tVector2<float> offset) { m_offset = offset; }
    void AssignScale(tVector2<float> scale) { m_scale = scale; }
    tVector2<float> ConvertOuterSpaceToInnerSpace(tVector2<float> p) const;
    tVector2<float> ConvertInnerSpaceToOuterSpace(tVector2<float> p) const;
    tVector2<float> GetVertex(unsigned i) const;
    bool IsValidVertIndex(unsigned i) const { return i < m_Vertlist.size(); }
    bool IsValidPolyIndex(int i) const { return static_cast<unsigned>(i) < m_polys.size(); }
    tVector2<float> ConvertVertToOuterSpace(unsigned i) const;

    bool LookupVertByLabel(str label, tVector2<float>& out) const;
    tVector2<float> LookupVertByLabel(str label) const;
    bool VertExists(str label) const;
    str FindVertLabel(str prefix) const;
    char const* LookupPolyLabelByIndex(int i) const;
    void SetPolyState(str label, bool enabled);

    // Points in outer space.
    int PolyCollide(tVector2<float> p) const;
    int PolyCollide(int i, tVector2<float> p) const;
    tVector2<float> ClosestPointToOrInPoly(int i, tVector2<float> p) const;
    tVector2<float> ClosestPointToMesh(tVector2<float> p) const;
    void ComputeReachablePolys(int i, std::set<int>& out) const;
    tVector2<float> ClosestPointToMeshFromPoint(tVector2<float> target, tVector2<float> from) const;
    bool TestEdgeCrossings(tVector2<float> a, tVector2<float> b) const;
    bool TestEdgeIntersections(tVector2<float> a, tVector2<float> b) const;
    // No boundary edge crossed and the midpoint on an enabled triangle.
    bool IsValidTravel(tVector2<float> a, tVector2<float> b) const;

    // visible[k] = IsValidTravel(from, targets[k]) for every k, found faster than one by one:
    // each boundary edge is tested only against the targets in the directions it covers as
    // seen from from.
    void TestTravelsFrom(tVector2<float> from, std::vector<tVector2<float>> const& targets,
                         std::vector<char>& visible) const;

    // Debug drawing of the triangles and the labelled vertices.
    void Draw(tVector2<float> position, float angle) const;

    str const& GetName() const { return m_name; }
    void SetName(str name) { m_name = name; }
    tVector2<float> GetOffset() const { return m_offset; }
    tVector2<float> GetScale() const { return m_scale; }
    std::vector<tVector2<float>> const& GetVertices() const { return m_Vertlist; }
    std::vector<tPoly> const& GetPolys() const { return m_polys; }
    std::vector<tEdge> const& GetEdges() const;
    // With their visibility lists, worked out first if the mesh changed since.
    std::map<uint32_t, tWalknode> const& GetWalknodes() const;

private:
    bool ReadVertexChunk(DFileBase& file);
    bool ReadTriangleChunk(DFileBase& file);
    bool ReadChunkHeader(DFileBase& file, uint32_t tag, uint32_t maxVersion, uint32_t& version);
    // Forgets what a failed load could leave pointing at records that are gone.
    void DropDerivedData();
    // The walking data, made on demand by const queries: the boundary edges with their grid
    // and the walk nodes (which drops their visibility), then the walk nodes' ids and lists.
    void BuildEdges() const;
    void EnsureEdges() const {
        if (!m_edgesReady)
            BuildEdges();
    }
    // Until the triangles or their adjacency change again.
    void MarkWalkingDataStale() { m_edgesReady = false; }
    // The grids behind the point and segment queries; each falls back to a full scan while it
    // does not cover the current triangles or edges.
    void BuildPolyGrid();
    void BuildEdgeGrid() const;
    bool IsInsidePoly(uint32_t i, tVector2<float> inner) const;
    int ScanPolyCollide(tVector2<float> inner) const;
    bool IsPolyEnabled(uint32_t i) const { return i < m_polys.size() && m_polys[i].m_enabled; }

    tVector2<float> m_offset{0.0f, 0.0f};
    tVector2<float> m_scale{1.0f, 1.0f};
    str m_name;
    std::vector<tVector2<float>> m_Vertlist;
    std::map<str, int> m_vertLabels;
    std::vector<tPoly> m_polys;
    std::vector<str> m_polyLabels;
    // The walking data, made on demand (EnsureEdges, ComputeWalknodeGraph) by const queries.
    mutable std::vector<tEdge> m_edges;
    mutable std::map<uint32_t, tWalknode> m_walknodes;
    mutable tMeshGrid m_edgeGrid;
    mutable bool m_edgesReady = false;
    mutable bool m_walknodeGraphReady = false;
    tMeshGrid m_polyGrid;
    bool m_missing = false;
};
