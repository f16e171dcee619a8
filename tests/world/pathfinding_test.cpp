// Path finding: the waypoint each search hands out, and the recorded route.
#include <gtest/gtest.h>

#include "meshfixture.h"
#include "world/pathfinding.h"

namespace {

using V = tVector2<float>;

// Each test starts from a freshly loaded U-shaped mesh. A search returns success as its result,
// the next point to walk to in mWaypoint, and the route in the global gPath, so gPath must be
// checked before the next search overwrites it.
class PathTest : public MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        Load(mGround, kUShape);
    }
    tMesh mGround;
    V mWaypoint;
};

TEST_F(PathTest, SearchBGoesStraightWhenTheTargetIsInView) {
    EXPECT_TRUE(ComputePathToTargetB(&mGround, V(50, 50), V(50, 150), false, mWaypoint));
    EXPECT_EQ(mWaypoint, V(50, 150));
    // The route is recorded backwards, target first and start last. The waypoint is therefore the
    // entry just before the last one.
    EXPECT_EQ(gPath, (std::vector<V>{V(50, 150), V(50, 50)}));
    EXPECT_EQ(gTarget, V(50, 150));
}

TEST_F(PathTest, SearchBRoundsTheGapCornerByCorner) {
    EXPECT_TRUE(ComputePathToTargetB(&mGround, V(50, 50), V(250, 50), false, mWaypoint));
    // Only the first corner of the four-point route is handed out; the caller is expected to plan
    // again from there, as the calls below do.
    EXPECT_EQ(mWaypoint, V(100, 100));
    EXPECT_EQ(gPath, (std::vector<V>{V(250, 50), V(200, 100), V(100, 100), V(50, 50)}));
    // Planned again from the corner: the next corner, then straight to the target.
    EXPECT_TRUE(ComputePathToTargetB(&mGround, V(100, 100), V(250, 50), false, mWaypoint));
    EXPECT_EQ(mWaypoint, V(200, 100));
    EXPECT_TRUE(ComputePathToTargetB(&mGround, V(200, 100), V(250, 50), false, mWaypoint));
    EXPECT_EQ(mWaypoint, V(250, 50));
    EXPECT_EQ(gPath.size(), 2u);
}

TEST_F(PathTest, SearchBFailsTowardsAnIslandAndKeepsTheTarget) {
    EXPECT_FALSE(ComputePathToTargetB(&mGround, V(50, 50), V(1020, 1020), false, mWaypoint));
    // On failure the waypoint is still the target and the route holds just the start, so only the
    // return value tells a failed search from a straight walk.
    EXPECT_EQ(mWaypoint, V(1020, 1020));
    EXPECT_EQ(gPath, std::vector<V>{V(50, 50)});
}

TEST_F(PathTest, IgnoringTheGroundWalksStraightInBothSearches) {
    for (auto search : {&ComputePathToTargetA, &ComputePathToTargetB}) {
        EXPECT_TRUE(search(&mGround, V(50, 50), V(1020, 1020), true, mWaypoint));
        EXPECT_EQ(mWaypoint, V(1020, 1020));
        EXPECT_EQ(gPath, (std::vector<V>{V(1020, 1020), V(50, 50)}));
    }
}

TEST_F(PathTest, OldSchoolSwitchSelectsSearchA) {
    // OLD_SCHOOL is a global that outlives the test, so it is put back to 0 here. EXPECT does not
    // leave the test on failure, which lets the reset run either way.
    OLD_SCHOOL = 1;
    EXPECT_FALSE(ComputePathToTarget(&mGround, V(-50, 50), V(250, 50), false, mWaypoint));
    OLD_SCHOOL = 0;
    EXPECT_TRUE(ComputePathToTarget(&mGround, V(50, 50), V(250, 50), false, mWaypoint));
    // The exact corner (100, 100) is search B's answer; for the same two points search A gives a
    // point just past the middle of an edge.
    EXPECT_EQ(mWaypoint, V(100, 100));
}

TEST_F(PathTest, SearchAOffTheMeshOrInOneTriangle) {
    EXPECT_FALSE(ComputePathToTargetA(&mGround, V(-50, 50), V(250, 50), false, mWaypoint));
    EXPECT_EQ(mWaypoint, V(250, 50));
    // (150, 50) lies in the gap between the arms of the U, so this time it is the target that is
    // off the mesh.
    EXPECT_FALSE(ComputePathToTargetA(&mGround, V(50, 50), V(150, 50), false, mWaypoint));
    EXPECT_TRUE(ComputePathToTargetA(&mGround, V(60, 20), V(90, 30), false, mWaypoint));
    EXPECT_EQ(mWaypoint, V(90, 30));
    EXPECT_EQ(gPath, (std::vector<V>{V(90, 30), V(60, 20)}));
}

TEST_F(PathTest, SearchAHeadsJustPastTheMiddleOfTheNextEdge) {
    // (50, 50) lies on the diagonal of cell (0,0), so it starts in triangle 0, whose way down
    // leads over the diagonal into triangle 1 first.
    EXPECT_TRUE(ComputePathToTargetA(&mGround, V(50, 50), V(250, 50), false, mWaypoint));
    V centre1 = mGround.GetPolys()[1].m_center;
    // The waypoint lies one hundredth of the way from the middle of the shared edge, here (50,
    // 50), to the centre of the triangle beyond, so the walker ends up inside that triangle and
    // not on the edge.
    ExpectNear(mWaypoint, lerp(V(50, 50), centre1, 0.01f));
    ASSERT_GE(gPath.size(), 4u);
    EXPECT_EQ(gPath.front(), V(250, 50));
    EXPECT_EQ(gPath.back(), V(50, 50));
    EXPECT_EQ(gPath[gPath.size() - 2], mWaypoint);
}

TEST_F(PathTest, SearchAAdjacentTrianglesWithTheSegmentTouchingABoundary) {
    tMesh square;
    Load(square, kSquare, "square");
    // From the top edge (a boundary) into the other triangle.
    EXPECT_TRUE(ComputePathToTargetA(&square, V(50, 0), V(40, 90), false, mWaypoint));
    // The start lies on a boundary edge, which rules out the straight way although the triangles
    // are neighbours. The route goes by the middle of the shared edge, giving three points.
    ExpectNear(mWaypoint, lerp(V(50, 50), square.GetPolys()[1].m_center, 0.01f));
    EXPECT_EQ(gPath.size(), 3u);
    // Away from every boundary the straight way is taken.
    EXPECT_TRUE(ComputePathToTargetA(&square, V(60, 30), V(30, 60), false, mWaypoint));
    EXPECT_EQ(mWaypoint, V(30, 60));
}

TEST_F(PathTest, SearchANoRouteKeepsTheTarget) {
    tMesh split;
    Load(split, "v 0 0\nv 100 0\nv 0 100\nv 300 0\nv 400 0\nv 300 100\nt 0 1 2\nt 3 4 5\n", "split");
    // The two triangles share no vertex. Search A still returns true here, with the target as
    // waypoint and a two-point route, where search B returns false for an unreachable island.
    EXPECT_TRUE(ComputePathToTargetA(&split, V(10, 10), V(310, 10), false, mWaypoint));
    EXPECT_EQ(mWaypoint, V(310, 10));
    EXPECT_EQ(gPath, (std::vector<V>{V(310, 10), V(10, 10)}));
}

TEST(PathHelpers, CorrectTRClipsToTheScreen) {
    TRect r(-5, 590, 805, 610);
    // Each side is limited on its own to 800 by 600: left -5 becomes 0, right 805 becomes 800,
    // bottom 610 becomes 600, and top 590 is in range and stays.
    CorrectTR(r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 590);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);
}

} // namespace
