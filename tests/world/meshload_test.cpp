// Loading ".dcombo" walk meshes: the tool's output, both triangle versions and damaged files.
#include <gtest/gtest.h>

#include "logitcapture.h"
#include "meshfixture.h"

namespace {

using MeshLoadTest = MeshTest;
using V = tVector2<float>;

TEST_F(MeshLoadTest, LoadsWhatTheToolWrites) {
    tMesh mesh;
    Load(mesh, kSquare);
    ASSERT_EQ(mesh.GetVertices().size(), 4u);
    ASSERT_EQ(mesh.GetPolys().size(), 2u);
    EXPECT_EQ(mesh.GetPolys()[0].m_depth, 7);
    EXPECT_EQ(mesh.GetPolys()[1].m_depth, 9);
    EXPECT_STREQ(mesh.LookupPolyLabelByIndex(0), "right");
    EXPECT_EQ(mesh.LookupPolyLabelByIndex(1), nullptr);
    EXPECT_EQ(mesh.LookupPolyLabelByIndex(-1), nullptr);
    EXPECT_EQ(mesh.LookupVertByLabel("ne"), V(100, 0));
    EXPECT_TRUE(mesh.GetPolys()[0].m_enabled);
    // The centre is the mean of the corners: x is (0 + 100 + 100) / 3 and y is (0 + 0 + 100) / 3.
    EXPECT_EQ(mesh.GetPolys()[0].m_center, V(200.0f / 3, 100.0f / 3));
    // Neighbours fill the slots from the front, and unused slots hold kNone. Only the diagonal 0-2
    // is shared, so triangle 1 is the single entry.
    EXPECT_EQ(mesh.GetPolys()[0].m_neighbours[0], 1u);
    EXPECT_EQ(mesh.GetPolys()[0].m_neighbours[1], tPoly::kNone);
    // Two triangles have six sides. The diagonal belongs to both and is no boundary, which leaves
    // four edges, and each of the four corners becomes a walk node.
    EXPECT_EQ(mesh.GetEdges().size(), 4u);
    EXPECT_EQ(mesh.GetWalknodes().size(), 4u);
}

TEST_F(MeshLoadTest, VersionOneHasNoDepthsAndSignedCoordinates) {
    tMesh mesh;
    // The coordinates reach both ends of the signed 16-bit range. The description gives a depth,
    // but version 1 has no field to carry it, so the loaded triangle reports -1.
    Load(mesh, "version 1\nv -300 -2\nv 32767 0\nv 0 -32768\nt 0 1 2 depth=5\n");
    EXPECT_EQ(mesh.GetVertex(0), V(-300, -2));
    EXPECT_EQ(mesh.GetVertex(2), V(0, -32768));
    EXPECT_EQ(mesh.GetPolys()[0].m_depth, -1);
}

TEST_F(MeshLoadTest, LaterDuplicateVertexLabelWins) {
    tMesh mesh;
    Load(mesh, "v 0 0 label=door\nv 10 0 label=door\nv 0 10\nt 0 1 2\n");
    EXPECT_EQ(mesh.LookupVertByLabel("door"), V(10, 0));
}

// A complete square in bytes, for files the tool would never write.
DcomboBytes Vertices(uint32_t count, uint32_t labelVertex = 0) {
    DcomboBytes b;
    b.Header("VERT", 1).U32(count);
    // Points zigzag between two rows: a count of 3 gives (0,0), (10,10), (20,0), which is a proper
    // triangle and not a line.
    for (uint32_t i = 0; i < count; ++i)
        b.U16(i * 10).U16(i % 2 ? 10 : 0);
    // One label record follows the vertices. Passing a labelVertex equal to or above count makes
    // the index invalid while the rest stays well formed.
    return b.U32(1).U32(labelVertex).Pstring("spot");
}

// One damaged file, a piece of text the log must contain, and a short name that identifies the
// case when an expectation fails.
struct DamageCase {
    std::string bytes;
    char const* message;
    char const* what;
};

TEST_F(MeshLoadTest, DamagedFilesFailWithTheirMessage) {
    // A valid version 2 section: after the three corners and the label index comes one more 16-bit
    // value, the depth, and then a count of zero labels.
    std::string triangle = DcomboBytes().Header("MESH", 2).U32(1).U16(0).U16(1).U16(2)
                               .U16(0xFFFF).U16(3).U32(0).str();
    // Each entry breaks one thing, in the order the loader meets the fields. Cut files promise
    // more than they hold: the fifth announces 5 vertices and carries one. Bad label indices are
    // logged in hexadecimal, so 0x1a must appear as 1A.
    DamageCase cases[] = {
        {DcomboBytes().Header("VERX", 1).str(), "File [::raw.dcombo] was corrupt", "tag"},
        {DcomboBytes().Raw("VERTDBFX").U32(1).str(), "was corrupt", "marker"},
        {DcomboBytes().Header("VERT", 2).str(), "was corrupt", "vertex version"},
        {Vertices(3).str() + DcomboBytes().Header("MESH", 3).str(), "was corrupt", "mesh version"},
        {Vertices(3).str() + DcomboBytes().Header("MESH", 0).str(), "was corrupt", "version 0"},
        {DcomboBytes().Header("VERT", 1).U32(5).U16(1).U16(1).str(), "Ran out of data in ::raw",
         "vertices cut"},
        {Vertices(3, 3).str() + triangle, "Bad label index 3\n", "vertex label past N"},
        {Vertices(3).str() + DcomboBytes().Header("MESH", 1).U32(4).U16(0).str(),
         "Ran out of data", "triangles cut"},
        {Vertices(3).str() + DcomboBytes().Header("MESH", 1).U32(1).U16(0).U16(1).U16(2)
                                 .U16(0xFFFF).U32(1).U32(0x1a).Pstring("x").str(),
         "Bad label index 1A\n", "triangle label past T"},
        {Vertices(3).str() + DcomboBytes().Header("MESH", 1).U32(1).U16(0).U16(1).U16(2)
                                 .U16(0xFFFF).U32(2).str(),
         "Ran out of data", "triangle labels cut"},
        {"", "was corrupt", "empty file"},
    };
    // A new mesh and a new capture for each case keep one failure's message from satisfying the
    // next.
    for (auto const& k : cases) {
        tMesh mesh;
        TLogitCapture capture;
        EXPECT_EQ(LoadBytes(mesh, k.bytes), 1) << k.what;
        std::string log = capture.Stop();
        EXPECT_NE(log.find(k.message), std::string::npos) << k.what << ": " << log;
        EXPECT_NE(capture.Stderr().find(k.message), std::string::npos) << k.what;  // a failure reaches standard error
        EXPECT_TRUE(mesh.GetEdges().empty()) << k.what;
        EXPECT_TRUE(mesh.GetWalknodes().empty()) << k.what;
    }
    // The same building blocks without damage must load, which shows that the failures above come
    // from the damage itself.
    tMesh good;
    EXPECT_EQ(LoadBytes(good, Vertices(3).str() + triangle), 0);
}

TEST_F(MeshLoadTest, FailedLoadKeepsWhatWasReadAndNothingStale) {
    tMesh mesh;
    // Fills the mesh with 15 vertices and 11 triangles, so that anything left over from this load
    // would show after the failing one.
    Load(mesh, kUShape);
    ASSERT_FALSE(mesh.GetWalknodes().empty());
    testing::internal::CaptureStderr();
    // With three vertices the last valid index is 2, so label index 3 stops the load after the
    // vertices and before any triangle.
    EXPECT_EQ(LoadBytes(mesh, Vertices(3, 3).str()), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mesh.GetVertices().size(), 3u);  // read before the bad label
    EXPECT_TRUE(mesh.GetPolys().empty());      // the old triangles would point past them
    EXPECT_TRUE(mesh.GetWalknodes().empty());
    // This point lay inside the first cell of the U, so a surviving old triangle would be hit
    // here.
    EXPECT_EQ(mesh.PolyCollide(V(50, 50)), -1);

    // A file that cannot be found also clears the three vertices which the previous failure had
    // kept.
    EXPECT_EQ(mesh.LoadCombolist("::nothing-here.dcombo"), 1);
    EXPECT_TRUE(mesh.GetVertices().empty());
    EXPECT_TRUE(mesh.GetPolys().empty());
}

TEST_F(MeshLoadTest, HugeCountsInADamagedFileDoNotExhaustMemory) {
    tMesh mesh;
    testing::internal::CaptureStderr();
    // The count promises over four billion vertices but the data holds one. Storage reserved from
    // the count alone, at two floats each, would need about 34 GB.
    EXPECT_EQ(LoadBytes(mesh, DcomboBytes().Header("VERT", 1).U32(0xFFFFFFF0).U16(1).U16(2).str()), 1);
    EXPECT_EQ(LoadBytes(mesh, Vertices(3).str() + DcomboBytes().Header("MESH", 2).U32(0xFFFFFFFF).str()), 1);
    testing::internal::GetCapturedStderr();
}

TEST_F(MeshLoadTest, TriangleWithAVertexIndexPastTheListIsReportedNotRead) {
    tMesh mesh;
    // Corner index 40 exceeds the three vertices, and label index 7 refers to an empty label list.
    // Unlike a bad index in a label record, neither fails the load: the corner is reported by an
    // assertion and the result is still 0.
    std::string bytes = Vertices(3).str() + DcomboBytes().Header("MESH", 1).U32(1).U16(0).U16(1)
                                                .U16(40).U16(7).U32(0).str();
    TLogitCapture capture;
    EXPECT_EQ(LoadBytes(mesh, bytes), 0);
    EXPECT_NE(capture.Stop().find("ASSERT: IsBelow(vi, (uint)m_Vertlist.size())"), std::string::npos);
    EXPECT_NE(capture.Stderr().find("ASSERT: IsBelow(vi, (uint)m_Vertlist.size())"), std::string::npos);
    EXPECT_EQ(mesh.LookupPolyLabelByIndex(0), nullptr);  // label 7 of an empty list
    EXPECT_EQ(mesh.GetVertex(40), V(0, 0));
    // The results are not compared; these queries only have to get through a triangle whose corner
    // does not exist.
    mesh.ClosestPointToMesh(V(5, 5));
    mesh.PolyCollide(V(5, 5));
}

TEST_F(MeshLoadTest, ToolRefusesBadDescriptions) {
    EXPECT_NE(RunTool("bad1", "v 0 0\nv 1 1\nt 0 1 2\n"), 0);   // vertex 2 not given
    EXPECT_NE(RunTool("bad2", "v 40000 0\n"), 0);               // out of 16 bits
    EXPECT_NE(RunTool("bad3", "v 0 0 colour=red\n"), 0);
    EXPECT_NE(RunTool("bad4", "version 3\n"), 0);
    // A refused description must leave no output behind that a later load could pick up.
    EXPECT_FALSE(std::filesystem::exists("bad1.dcombo"));
}

TEST_F(MeshLoadTest, DumpEmptiesButKeepsOffsetAndScale) {
    tMesh mesh;
    Load(mesh, kSquare);
    mesh.SetName("zone");
    mesh.AssignOffset(V(3, 4));
    mesh.AssignScale(V(2, 2));
    // Dump drops the name and the labels along with the geometry, but the offset and scale set by
    // the caller survive it.
    mesh.Dump();
    EXPECT_TRUE(mesh.GetVertices().empty());
    EXPECT_TRUE(mesh.GetPolys().empty());
    EXPECT_FALSE(mesh.VertExists("nw"));
    EXPECT_EQ(mesh.GetName(), str(""));
    EXPECT_EQ(mesh.GetOffset(), V(3, 4));
    EXPECT_EQ(mesh.GetScale(), V(2, 2));
}

} // namespace
