// The indexed mesh queries and search B against the literal searches they replace: full scans
// of every triangle and boundary edge, a test of every triangle pair and walk-node pair, and an
// A* that scans its open list. Both must agree exactly on generated meshes and random queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>

#include "meshfixture.h"
#include "world/pathfinding.h"
#include "world/trigeometry.h"

namespace {

using V = tVector2<float>;

// ---- The reference: every query answered by scanning everything. ----

int RefPolyCollide(tMesh const& mesh, V p) {
    // The scan goes up from 0, so where a point touches several triangles the lowest index wins.
    // The indexed query has to give that same index, not just some triangle that is hit.
    for (size_t i = 0; i < mesh.GetPolys().size(); ++i)
        if (mesh.PolyCollide(int(i), p) != -1)
            return int(i);
    return -1;
}

// The edge test is passed in, so one scan serves both the crossing test of RefValidTravel and the
// intersection test. The mesh's vertices are compared in inner space, hence the conversion of both
// end points first.
template <typename Test>
bool RefAnyEdge(tMesh const& mesh, V a, V b, Test test) {
    V ia = mesh.ConvertOuterSpaceToInnerSpace(a);
    V ib = mesh.ConvertOuterSpaceToInnerSpace(b);
    for (tEdge const& edge : mesh.GetEdges())
        if (test(ia, ib, mesh.GetVertex(edge.first), mesh.GetVertex(edge.second)))
            return true;
    return false;
}

bool RefValidTravel(tMesh const& mesh, V a, V b) {
    if (RefAnyEdge(mesh, a, b, CheckCrossingOfTwoLines))
        return false;
    // A segment can cross no boundary edge and still run outside the mesh, for example between two
    // corners of a hole. The middle point must therefore lie on a triangle as well.
    return RefPolyCollide(mesh, (a + b) / 2.0f) != -1;
}

// Neighbour slots as a test of every pair fills them.
std::vector<std::array<uint32_t, 3>> RefAdjacency(std::vector<tPoly> polys) {
    // The triangles were passed by value, so wiping and refilling the slots leaves the mesh under
    // test untouched.
    for (tPoly& poly : polys)
        poly.WipeAdjacency();
    // Each pair is met once, and each triangle receives its neighbours in ascending order:
    // triangle 5 gets neighbour 2 when i is 2 and neighbour 7 later, when i is 5. The slots are
    // compared in place, so this order matters.
    for (size_t i = 0; i < polys.size(); ++i)
        for (size_t j = i + 1; j < polys.size(); ++j)
            if (polys[i].m_enabled && polys[j].m_enabled && polys[i].IsAdjacentToPoly(polys[j])) {
                polys[i].AddAdjacency(int(j));
                polys[j].AddAdjacency(int(i));
            }
    std::vector<std::array<uint32_t, 3>> slots;
    for (tPoly const& poly : polys)
        slots.push_back({poly.m_neighbours[0], poly.m_neighbours[1], poly.m_neighbours[2]});
    return slots;
}

struct RefResult {
    bool found = false;
    V waypoint;
    std::vector<V> path;
};

// Search B as a plain A* whose open list is scanned for the lowest f (lowest id on ties).
RefResult RefSearchB(tMesh const& mesh, V start, V goal) {
    // The waypoint is set to the goal up front, so a search that finds nothing returns the goal
    // with found still false.
    RefResult out{false, goal, {}};
    if (RefValidTravel(mesh, start, goal)) {
        out.found = true;
        out.path = {goal, start};
        return out;
    }
    struct Node {
        int parent = -1;
        V position;
        float f = 0, g = 0, h = 0;
        // The set is borrowed: it belongs to startSet, goalSet or an element of seen, which have
        // to outlive the nodes.
        std::set<int> const* neighbours = nullptr;
    };
    std::set<int> startSet, goalSet;
    // Ids 0 and 1 are the start and the goal, and the walk nodes follow from 2 in the order of the
    // mesh's container. The visibleIds of the mesh are used as indices into nodes, so both
    // numberings must agree.
    int id = 2;
    for (auto const& [vertex, node] : mesh.GetWalknodes()) {
        if (RefValidTravel(mesh, start, mesh.GetVertex(vertex)))
            startSet.insert(id);
        if (RefValidTravel(mesh, goal, mesh.GetVertex(vertex)))
            goalSet.insert(id);
        ++id;
    }
    std::vector<Node> nodes(mesh.GetWalknodes().size() + 2);
    nodes[0] = {-1, start, V::Distance(start, goal), 0, V::Distance(start, goal), &startSet};
    nodes[1] = {-1, goal, 0, 0, 0, &goalSet};
    id = 2;
    std::vector<std::set<int>> seen;
    // The nodes keep pointers to the elements of seen. Without the reserve a growing vector would
    // move them and leave those pointers dangling.
    seen.reserve(mesh.GetWalknodes().size());
    for (auto const& [vertex, node] : mesh.GetWalknodes()) {
        V p = mesh.GetVertex(vertex);
        // Copying the ids into a set makes the neighbours come out in ascending order, whatever
        // order the mesh keeps them in.
        seen.emplace_back(node.visibleIds.begin(), node.visibleIds.end());
        nodes[id++] = {-1, p, 0, 0, V::Distance(p, goal), &seen.back()};
    }
    std::set<int> open{0}, closed;
    while (!open.empty()) {
        float best = 2147483648.0f;
        int current = *open.begin();
        // The open set is walked in ascending order and only a strictly smaller f replaces the
        // choice, which is what gives ties to the lowest id.
        for (int n : open)
            if (nodes[n].f < best) {
                best = nodes[n].f;
                current = n;
            }
        open.erase(current);
        closed.insert(current);
        // The search ends when the goal is taken from the open list, not when it is first reached,
        // so a shorter way found in the meantime can still replace its parent.
        if (current == 1) {
            int node = 1;
            // Follows the parents back to the node reached straight from the start. With the route
            // 0, 2, 4, 1 the loop records the goal and node 4, then node 2 is added below and
            // becomes the waypoint.
            while (nodes[node].parent != 0 && nodes[node].parent >= 0) {
                out.path.push_back(nodes[node].position);
                node = nodes[node].parent;
            }
            out.path.push_back(nodes[node].position);
            out.waypoint = nodes[node].position;
            out.found = true;
            break;
        }
        auto consider = [&](int n) {
            if (closed.count(n))
                return;
            float g = nodes[current].g + V::Distance(nodes[n].position, nodes[current].position);
            bool isOpen = open.count(n) != 0;
            // A way of equal length does not replace the earlier one. The first parent found
            // stays, which decides the recorded route when two ways tie.
            if (isOpen && !(nodes[n].g > g))
                return;
            open.insert(n);
            nodes[n].g = g;
            nodes[n].f = g + nodes[n].h;
            nodes[n].parent = current;
        };
        for (int n : *nodes[current].neighbours)
            consider(n);
        // The goal is not among the ids of the walk nodes, so its visibility is looked up
        // separately, after the ordinary neighbours.
        if (goalSet.count(current))
            consider(1);
    }
    // The start closes the route in both outcomes; after a failed search it is the only entry.
    out.path.push_back(start);
    return out;
}

// ---- Generated meshes. ----

struct MeshShape {
    int columns, rows, cell, jitter;
    double holes;       // chance of a missing cell
    int oddTriangles;   // flat triangles and triangles repeating a vertex, added at random
};

// A jittered grid of cells split along random diagonals, some cells missing; the cells of the
// middle row are labelled "door" so they can be switched off.
std::string GeneratedMesh(MeshShape const& shape, std::mt19937& random) {
    // The cases below keep the jitter under half a cell, so neighbouring vertices cannot change
    // places.
    std::uniform_int_distribution<int> jitter(-shape.jitter, shape.jitter);
    std::bernoulli_distribution hole(shape.holes), flip(0.5);
    int stride = shape.columns + 1;
    int vertices = stride * (shape.rows + 1);
    DcomboBytes b;
    b.Header("VERT", 1).U32(uint32_t(vertices));
    for (int row = 0; row <= shape.rows; ++row)
        for (int col = 0; col <= shape.columns; ++col) {
            // Border vertices are not moved, so the mesh spans exactly columns times cell by rows
            // times cell, the size the test stores in mExtent.
            bool border = row == 0 || col == 0 || row == shape.rows || col == shape.columns;
            b.U16(uint32_t(col * shape.cell + (border ? 0 : jitter(random))));
            b.U16(uint32_t(row * shape.cell + (border ? 0 : jitter(random))));
        }
    b.U32(0);
    struct Tri { uint32_t a, b, c; int label; };
    std::vector<Tri> tris;
    for (int row = 0; row < shape.rows; ++row)
        for (int col = 0; col < shape.columns; ++col) {
            if (hole(random))
                continue;
            // v is the upper left vertex of the cell; v + 1 lies to its right and v + stride below
            // it. The flip decides which of the two diagonals the triangles share.
            uint32_t v = uint32_t(row * stride + col);
            int label = row == shape.rows / 2 ? 0 : -1;
            if (flip(random)) {
                tris.push_back({v, v + 1, v + stride + 1, label});
                tris.push_back({v, v + stride + 1, v + stride, label});
            } else {
                tris.push_back({v, v + 1, v + stride, label});
                tris.push_back({v + 1, v + stride + 1, v + stride, label});
            }
        }
    std::uniform_int_distribution<uint32_t> anyVertex(0, uint32_t(vertices - 1));
    // The range is fixed before anything is inserted. The list only grows, so a position drawn
    // from it stays valid.
    std::uniform_int_distribution<size_t> anyPlace(0, tris.size());
    for (int k = 0; k < shape.oddTriangles; ++k) {
        // Leaves two full rows of vertices below v. For 20 by 14 cells there are 315 vertices and
        // the stride is 21, so v is at most 272 and v + 42 at most 314.
        uint32_t v = anyVertex(random) % uint32_t(vertices - 2 * stride);
        Tri odd = k % 2 ? Tri{v, v + 1, v, -1} : Tri{v, v + uint32_t(stride), v + 2 * stride, -1};
        // Inserting in the middle shifts the indices of the triangles behind, so the odd ones can
        // come before or after the regular triangles they touch.
        tris.insert(tris.begin() + std::ptrdiff_t(anyPlace(random)), odd);
    }
    b.Header("MESH", 2).U32(uint32_t(tris.size()));
    for (Tri const& t : tris)
        b.U16(t.a).U16(t.b).U16(t.c).U16(uint32_t(t.label)).U16(0);
    return b.U32(1).U32(0).Pstring("door").str();
}

// The generator has a fixed seed and is shared by the meshes and the points, so adding a case or
// an extra draw changes the queries that come after it.
class PathReferenceTest : public MeshTest {
protected:
    // A random point over the mesh and a margin around it, or a corner of the mesh exactly.
    V RandomPoint(tMesh const& mesh) {
        auto const& corners = mesh.GetVertices();
        // One point in five is an exact corner, to exercise touching edges and shared vertices,
        // which random coordinates would hardly ever hit.
        if (std::bernoulli_distribution(0.2)(mRandom) && !corners.empty()) {
            size_t k = std::uniform_int_distribution<size_t>(0, corners.size() - 1)(mRandom);
            return mesh.ConvertVertToOuterSpace(unsigned(k));
        }
        // The margin of 20 inner units yields points off the mesh too. The scale must be positive,
        // because the distributions need the low bound not to exceed the high one.
        V low = mesh.ConvertInnerSpaceToOuterSpace(V(-20, -20));
        V high = mesh.ConvertInnerSpaceToOuterSpace(V(mExtent.x + 20, mExtent.y + 20));
        return V(std::uniform_real_distribution<float>(low.x, high.x)(mRandom),
                 std::uniform_real_distribution<float>(low.y, high.y)(mRandom));
    }

    // Checks what the mesh has worked out beforehand: neighbour slots and the walk nodes that see
    // each other. It runs after the door is switched, so both must follow the door's state, and
    // before the offset and scale are set.
    void ExpectDerivedDataMatches(tMesh const& mesh) {
        std::vector<std::array<uint32_t, 3>> slots;
        for (tPoly const& poly : mesh.GetPolys())
            slots.push_back({poly.m_neighbours[0], poly.m_neighbours[1], poly.m_neighbours[2]});
        EXPECT_EQ(slots, RefAdjacency(mesh.GetPolys()));
        auto const& nodes = mesh.GetWalknodes();
        for (auto a = nodes.begin(); a != nodes.end(); ++a)
            for (auto b = std::next(a); b != nodes.end(); ++b) {
                bool visible = RefValidTravel(mesh, mesh.GetVertex(a->first),
                                              mesh.GetVertex(b->first));
                std::vector<int> const& ids = a->second.visibleIds;
                // A visible pair is looked for in the list of the earlier node only. ASSERT leaves
                // this function at the first mismatch, but not the test that called it.
                ASSERT_EQ(std::find(ids.begin(), ids.end(), b->second.id) != ids.end(), visible)
                    << a->first << " to " << b->first;
            }
    }

    void ExpectQueriesMatch(tMesh const& mesh, int queries) {
        for (int q = 0; q < queries; ++q) {
            V start = RandomPoint(mesh);
            V goal = RandomPoint(mesh);
            ASSERT_EQ(mesh.PolyCollide(start), RefPolyCollide(mesh, start)) << start.x << "," << start.y;
            ASSERT_EQ(mesh.TestEdgeIntersections(start, goal),
                      RefAnyEdge(mesh, start, goal, CheckIntersectionOfTwoLines));
            ASSERT_EQ(mesh.IsValidTravel(start, goal), RefValidTravel(mesh, start, goal));
            RefResult want = RefSearchB(mesh, start, goal);
            V waypoint;
            bool found = ComputePathToTargetB(&mesh, start, goal, false, waypoint);
            ASSERT_EQ(found, want.found) << "query " << q;
            // Points are compared for exact equality, not nearness, so the indexed search has to
            // add up its distances in the same way as the reference.
            ASSERT_EQ(waypoint, want.waypoint) << "query " << q;
            ASSERT_EQ(gPath, want.path) << "query " << q;
        }
    }

    std::mt19937 mRandom{20261219};
    V mExtent;
};

TEST_F(PathReferenceTest, IndexedQueriesAndSearchMatchTheFullScans) {
    struct Case {
        MeshShape shape;
        V offset, scale;
        bool doorClosed;
    };
    // The cases vary hole density, odd triangles and door state. The fourth has no jitter, so its
    // regular grid gives many equal distances and points in line, and it alone is shifted and
    // scaled.
    Case const cases[] = {
        {{12, 8, 40, 12, 0.15, 0}, V(0, 0), V(1, 1), false},
        {{20, 14, 25, 9, 0.25, 6}, V(0, 0), V(1, 1), false},
        {{9, 9, 60, 25, 0.10, 4}, V(0, 0), V(1, 1), true},
        {{16, 6, 30, 0, 0.20, 0}, V(15, -8), V(1.5f, 0.75f), false},
        {{30, 20, 16, 5, 0.30, 8}, V(0, 0), V(1, 1), true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape.columns << "x" << c.shape.rows);
        tMesh mesh;
        ASSERT_EQ(LoadBytes(mesh, GeneratedMesh(c.shape, mRandom)), 0);
        mExtent = V(float(c.shape.columns * c.shape.cell), float(c.shape.rows * c.shape.cell));
        if (c.doorClosed)
            mesh.SetPolyState("door", false);
        ExpectDerivedDataMatches(mesh);
        mesh.AssignOffset(c.offset);
        mesh.AssignScale(c.scale);
        ExpectQueriesMatch(mesh, 200);
    }
}

} // namespace
