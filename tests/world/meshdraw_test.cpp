// The debug drawing of a walk mesh and of the last path, read back from a real GL context.
#include "../gl/glfixture.h"
#include "meshfixture.h"
#include "world/pathfinding.h"

namespace {

using V = tVector2<float>;

// Serves a two-triangle mesh from bytes held in memory. Members are destroyed only after TearDown,
// so mBytes outlives the whole time its name is registered.
class MeshDrawTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Four corners as x, y pairs, then one label for vertex 1. Each triangle is three vertex
        // indices and a label index, where 0xFFFF means no label.
        mBytes = DcomboBytes()
                     .Header("VERT", 1).U32(4)
                     .U16(0).U16(0).U16(100).U16(0).U16(100).U16(100).U16(0).U16(100)
                     .U32(1).U32(1).Pstring("ne")
                     .Header("MESH", 1).U32(2)
                     .U16(0).U16(1).U16(2).U16(0)
                     .U16(0).U16(2).U16(3).U16(0xFFFF)
                     .U32(1).U32(0).Pstring("right")
                     .str();
        TFile::AddMemoryFile("draw.dcombo", mBytes.data(), unsigned(mBytes.size()));
        ASSERT_EQ(mMesh.LoadCombolist("draw.dcombo"), 0);
    }
    void TearDown() override {
        TFile::AddMemoryFile("draw.dcombo", nullptr, 0);
        GLTest::TearDown();
    }
    std::string mBytes;
    tMesh mMesh;
};

TEST_F(MeshDrawTest, EnabledMagentaDisabledBlueLabelsGreen) {
    mMesh.AssignScale(V(2, 2));
    // The empty label matches the unlabelled triangle 1; triangle 0, labelled "right", stays
    // enabled.
    mMesh.SetPolyState("", false);
    BeginFrame(TColor(0, 0, 0, 1));
    // Stored points are doubled, then moved by (100, 100): vertex 1 at (100, 0) lands on (300,
    // 100), and pixel (280, 120) is stored point (90, 10).
    mMesh.Draw(V(100, 100), 0.0f);
    EndFrame();
    EXPECT_TRUE(ColourNear(Pixel(280, 120), 128, 0, 128, 3));  // triangle 0, half transparent
    EXPECT_TRUE(ColourNear(Pixel(120, 280), 0, 0, 128, 3));    // triangle 1, switched off
    EXPECT_TRUE(ColourNear(Pixel(300, 100), 0, 255, 0));       // the label "ne"
    EXPECT_TRUE(ColourNear(Pixel(50, 50), 0, 0, 0));
}

TEST_F(MeshDrawTest, PathInRedAndTargetInGreen) {
    gPath = {V(50, 400.5f), V(250, 400.5f)};
    gTarget = V(500, 300);
    // Both points lie off screen, so nothing drawn for them can colour the sampled pixels.
    gMousePoint = gClosePoint = V(-10, -10);
    BeginFrame(TColor(0, 0, 0, 1));
    DrawPath(V(0, 0));
    EndFrame();
    EXPECT_TRUE(ColourNear(Pixel(150, 400), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(500, 300), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(150, 300), 0, 0, 0));
    gPath.clear();
}

} // namespace
