// Walk-mesh queries: containment, closest points, labels, switching regions, derived data.
#include <gtest/gtest.h>

#include "logitcapture.h"
#include "meshfixture.h"

namespace {

using MeshQueryTest = MeshTest;
using V = tVector2<float>;

TEST_F(MeshQueryTest, PolyCollideGivesTheLowestTriangleOnASharedEdge) {
    tMesh mesh;
    Load(mesh, kSquare);
    EXPECT_EQ(mesh.PolyCollide(V(50, 50)), 0);  // on the shared diagonal
    EXPECT_EQ(mesh.PolyCollide(V(20, 80)), 1);
    EXPECT_EQ(mesh.PolyCollide(V(150, 50)), -1);
    EXPECT_EQ(mesh.PolyCollide(1, V(90, 10)), -1);
    EXPECT_EQ(mesh.PolyCollide(0, V(90, 10)), 0);
}

TEST_F(MeshQueryTest, OffsetAndScaleMapOuterSpaceOntoTheStoredVertices) {
    tMesh mesh;
    Load(mesh, kSquare);
    mesh.AssignOffset(V(-50, -50));  // the zone of an actor whose hotspot is (50, 50)
    mesh.AssignScale(V(2, 2));
    EXPECT_EQ(mesh.ConvertOuterSpaceToInnerSpace(V(100, 60)), V(100, 80));
    EXPECT_EQ(mesh.ConvertInnerSpaceToOuterSpace(V(100, 80)), V(100, 60));
    EXPECT_EQ(mesh.LookupVertByLabel("ne"), V(100, -100));
    EXPECT_EQ(mesh.PolyCollide(V(-80, -40)), 1);  // inner (10, 30)
    EXPECT_EQ(mesh.PolyCollide(V(60, -80)), 0);   // inner (80, 10)
}

TEST_F(MeshQueryTest, VertexLabelLookups) {
    tMesh mesh;
    Load(mesh, "v 0 0 label=walk_b\nv 9 0 label=walk_a\nv 0 9 label=exit\nt 0 1 2\n");
    V out(7, 7);
    EXPECT_FALSE(mesh.LookupVertByLabel("nope", out));
    EXPECT_EQ(out, V(7, 7));
    EXPECT_EQ(mesh.LookupVertByLabel("nope"), V(0, 0));
    EXPECT_TRUE(mesh.VertExists("exit"));
    EXPECT_EQ(mesh.FindVertLabel("walk"), str("walk_a"));  // label order, not file order
    EXPECT_EQ(mesh.FindVertLabel(""), str(""));
    EXPECT_EQ(mesh.FindVertLabel("walk_c"), str(""));
    EXPECT_EQ(mesh.FindVertLabel("exit_longer"), str(""));
}

TEST_F(MeshQueryTest, ClosestPoints) {
    tMesh mesh;
    Load(mesh, kUShape);
    EXPECT_EQ(mesh.ClosestPointToOrInPoly(0, V(60, 20)), V(60, 20));
    EXPECT_EQ(mesh.ClosestPointToMesh(V(150, -40)), V(100, 0));  // the gap's corner, lowest wins
    ExpectNear(mesh.ClosestPointToMesh(V(150, 30)), V(100, 30));
    EXPECT_EQ(mesh.ClosestPointToMesh(V(1040, 1040)), V(1040, 1040));
    // From the U, a target beside the island stays on the U; from the island, on the island.
    EXPECT_EQ(mesh.ClosestPointToMeshFromPoint(V(950, 1000), V(50, 50)), V(300, 200));
    EXPECT_EQ(mesh.ClosestPointToMeshFromPoint(V(950, 1000), V(1010, 1010)), V(1000, 1000));
    // From off the mesh, the triangle under the closest mesh point is the start.
    EXPECT_EQ(mesh.ClosestPointToMeshFromPoint(V(250, 50), V(-30, 50)), V(250, 50));
}

TEST_F(MeshQueryTest, ReachablePolysFollowEnabledNeighbours) {
    tMesh mesh;
    Load(mesh, kUShape);
    std::set<int> reachable;
    mesh.ComputeReachablePolys(0, reachable);
    EXPECT_EQ(reachable, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    reachable.clear();
    mesh.ComputeReachablePolys(10, reachable);
    EXPECT_EQ(reachable, std::set<int>{10});
}

TEST_F(MeshQueryTest, WalkNodesAreTheBoundaryVerticesOnly) {
    tMesh mesh;
    // A square fan round the inner vertex 4: every edge at 4 is shared.
    Load(mesh, "v 0 0\nv 100 0\nv 100 100\nv 0 100\nv 50 50\n"
               "t 0 1 4\nt 1 2 4\nt 2 3 4\nt 3 0 4\n");
    EXPECT_EQ(mesh.GetEdges().size(), 4u);
    auto const& nodes = mesh.GetWalknodes();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes.count(4), 0u);
    EXPECT_EQ(nodes.at(0).id, 2);
    EXPECT_EQ(nodes.at(3).id, 5);
    // Corners see each other along the sides and across the middle.
    EXPECT_EQ(nodes.at(0).visibleIds, (std::vector<int>{3, 4, 5}));
}

TEST_F(MeshQueryTest, SwitchingALabelledRegionRebuildsTheDerivedData) {
    tMesh mesh;
    // Two squares side by side; the right one is a "bridge".
    Load(mesh, "v 0 0\nv 100 0\nv 200 0\nv 0 100\nv 100 100\nv 200 100\n"
               "t 0 1 4\nt 0 4 3\nt 1 2 5 label=bridge\nt 1 5 4 label=bridge\n");
    EXPECT_EQ(mesh.GetEdges().size(), 6u);
    EXPECT_TRUE(mesh.IsValidTravel(V(50, 50), V(150, 50)));
    mesh.SetPolyState("bridge", false);
    EXPECT_FALSE(mesh.GetPolys()[2].m_enabled);
    EXPECT_EQ(mesh.PolyCollide(V(150, 50)), -1);
    EXPECT_EQ(mesh.GetEdges().size(), 4u);
    EXPECT_EQ(mesh.GetWalknodes().count(2), 0u);
    EXPECT_EQ(mesh.GetPolys()[0].m_neighbours[1], tPoly::kNone);  // the bridge is no neighbour
    EXPECT_FALSE(mesh.IsValidTravel(V(50, 50), V(150, 50)));
    EXPECT_EQ(mesh.ClosestPointToMesh(V(150, 50)), V(100, 50));
    mesh.SetPolyState("bridge", true);
    EXPECT_EQ(mesh.GetEdges().size(), 6u);
    EXPECT_EQ(mesh.PolyCollide(V(150, 50)), 2);
}

TEST_F(MeshQueryTest, SetPolyStateWithNoChangeRecomputesNothing) {
    tMesh mesh;
    Load(mesh, kSquare);
    mesh.SetPolyState("", false);  // the unlabelled triangle
    EXPECT_FALSE(mesh.GetPolys()[1].m_enabled);
    EXPECT_TRUE(mesh.GetPolys()[0].m_enabled);
    size_t edges = mesh.GetEdges().size();
    mesh.SetPolyState("nothing", false);
    mesh.SetPolyState("", false);
    EXPECT_EQ(mesh.GetEdges().size(), edges);
    mesh.SetPolyState("right", false);
    EXPECT_EQ(mesh.ClosestPointToMesh(V(50, 50)), V(0, 0));  // no enabled triangle left
    EXPECT_TRUE(mesh.GetEdges().empty());
}

TEST_F(MeshQueryTest, AFourthNeighbourIsDropped) {
    tMesh mesh;
    // Four triangles share edges with triangle 0 (two of them the same edge 0-1).
    TLogitCapture capture;
    Load(mesh, "v 0 0\nv 100 0\nv 50 100\nv 50 -100\nv 50 -50\nv 120 80\nv -20 80\n"
               "t 0 1 2\nt 0 1 3\nt 0 1 4\nt 1 2 5\nt 2 0 6\n");
    EXPECT_NE(capture.Stop().find("Too many adjacent polygons"), std::string::npos);
    EXPECT_EQ(capture.Stderr(), "Too many adjacent polygons\n");
    auto const& p = mesh.GetPolys()[0].m_neighbours;
    EXPECT_EQ(p[0], 1u);
    EXPECT_EQ(p[1], 2u);
    EXPECT_EQ(p[2], 3u);
}

TEST(MeshPoly, SlotsAndSharedEdges) {
    tPoly a, b;
    TLogitCapture capture;
    EXPECT_EQ(a.GetPoint(3), -1);
    EXPECT_NE(capture.Stop().find("ASSERT: IsBelow(point, POINTS)"), std::string::npos);
    EXPECT_EQ(capture.Stderr(), "ASSERT: IsBelow(point, POINTS)\n");
    for (unsigned i = 0; i < 3; ++i) {
        a.SetPoint(i, int(i));       // 0 1 2
        b.SetPoint(i, int(i) + 1);   // 1 2 3
    }
    EXPECT_TRUE(a.IsAdjacentToPoly(b));
    EXPECT_FALSE(a.IsAdjacentToPoly(a));
    int x = -1, y = -1;
    a.GetAdjacencyEdgeToPoly(b, x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_TRUE(a.MatchesEdge(tEdge(2, 1)));
    EXPECT_FALSE(a.MatchesEdge(tEdge(2, 5)));
    a.AddAdjacency(4);
    a.AddAdjacency(4);
    EXPECT_EQ(a.m_neighbours[1], tPoly::kNone);
}

} // namespace
