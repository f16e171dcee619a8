// The 2-D particle renderer: its shared buffers, the quads it writes and what reaches the screen.
#include "../gl/glfixture.h"
#include "../graphics/imagefiles.h"
#include "animation/animatedtexture.h"
#include "particles/particlerenderer2d.h"
#include "particletest.h"

namespace {

class ParticleRendererTest : public GLTest {
protected:
    // The config values and the frame lookup outlive a test, so whatever a test changed is put
    // back here before the next one runs.
    void TearDown() override {
        TPlatform::SetConfig("brokenindexedverts", "0");
        TPlatform::SetConfig(TPlatform::kAdjustAnimatedParticles, "0");
        T2dParticleRenderer::SetFrameLookup(nullptr);
        GLTest::TearDown();
    }
    // A particle at (x, y) with scale s, up vector and colour.
    static std::vector<float> Particle(float x, float y, float s, float ux, float uy, TColor c = TColor(1, 1, 1, 1)) {
        // The floats are in the order of the renderer's slots: position, up vector, scale, colour
        // and, as float 9, the animation frame.
        return {x, y, ux, uy, s, c.r, c.g, c.b, c.a, 0};
    }
    // The list points into the vectors' own storage, so they must stay alive and keep their size
    // while it is in use.
    static std::list<float*> List(std::vector<std::vector<float>>& particles) {
        std::list<float*> list;
        for (auto& p : particles) list.push_back(p.data());
        return list;
    }
};

TEST_F(ParticleRendererTest, SharedBuffersGrowToTwiceTheNeedAndGoWithTheLastRenderer) {
    {
        T2dParticleRenderer renderer;
        std::list<float*> none;
        // The slot count alone sizes the buffers, so an empty list will do: 100 slots * 2 * 4
        // corners = 800 vertices, and with 6 indices a quad 1200 indices.
        renderer.Draw(TVec3(), 1, none, 100);
        EXPECT_EQ(T2dParticleRenderer::GetVertBufferSize(), 800u);
        EXPECT_EQ(T2dParticleRenderer::GetIndexCount(), 1200u);
        uint16_t const* indices = T2dParticleRenderer::GetIndices();
        // Indices 6 to 11 are the second quad: vertices 4 to 7 as two triangles that share the
        // edge from 5 to 6.
        EXPECT_EQ(std::vector<uint16_t>(indices + 6, indices + 12), (std::vector<uint16_t>{4, 5, 6, 5, 7, 6}));
        // Vertex 7 is the last corner of the second quad. No particle has been drawn yet, so these
        // values are filled in when the buffer is made.
        TTransformedLitVert const& v = T2dParticleRenderer::GetVertBuffer()[7];
        EXPECT_EQ(v.rhw, 0.5f);
        EXPECT_EQ(v.specular.word, 0xffffffffu);
        EXPECT_EQ(v.uv.x, 1);
        EXPECT_EQ(v.uv.y, 1);
        // 150 slots need 600 vertices, which fit in 800. The 250 slots of the second renderer need
        // 1000, so the shared buffer is made anew at 2000.
        renderer.Draw(TVec3(), 1, none, 150);
        EXPECT_EQ(T2dParticleRenderer::GetVertBufferSize(), 800u);
        T2dParticleRenderer second;
        second.Draw(TVec3(), 1, none, 250);
        EXPECT_EQ(T2dParticleRenderer::GetVertBufferSize(), 2000u);
        EXPECT_EQ(T2dParticleRenderer::GetIndexCount(), 3000u);
    }
    EXPECT_EQ(T2dParticleRenderer::GetVertBufferSize(), 0u);
    EXPECT_EQ(T2dParticleRenderer::GetVertBuffer(), nullptr);
    // Both renderers are gone at the end of the block. The next one starts from nothing, 10 * 2 *
    // 4 = 80, and does not get back the old size.
    T2dParticleRenderer again;
    std::list<float*> none;
    again.Draw(TVec3(), 1, none, 10);
    EXPECT_EQ(T2dParticleRenderer::GetVertBufferSize(), 80u);
}

TEST_F(ParticleRendererTest, BrokenIndexedVerticesDrawPlainTriangles) {
    TPlatform::SetConfig("brokenindexedverts", "1");
    T2dParticleRenderer renderer;
    EXPECT_FALSE(renderer.UsesIndexedVertices());
    std::vector<std::vector<float>> particles = {Particle(10, 20, 1, 0, -1)};
    auto list = List(particles);
    renderer.Draw(TVec3(), 1, list, 4);
    // Without indices a quad takes six vertices, 4 * 2 * 6 = 48. The corners are written out in
    // the order 0, 1, 2, 1, 3, 2, which makes v[4] corner 3.
    EXPECT_EQ(T2dParticleRenderer::GetVertBufferSize(), 48u);
    EXPECT_EQ(T2dParticleRenderer::GetIndices(), nullptr);
    TTransformedLitVert const* v = T2dParticleRenderer::GetVertBuffer();
    EXPECT_FLOAT_EQ(v[4].pos.x, 10);  // corner (0.5, 0.5) of a 1x1 quad at 9.5
    EXPECT_FLOAT_EQ(v[4].pos.y, 20);
}

TEST_F(ParticleRendererTest, QuadCornersFollowPositionScaleAndUpVector) {
    T2dParticleRenderer renderer;
    renderer.SetTexture(SolidTexture(16, 16, true, TColor32(255, 255, 255, 255)));
    EXPECT_FLOAT_EQ(renderer.GetQuadSize().x, 16);
    TTransformedLitVert verts[4];
    std::vector<float> p = Particle(10, 20, 2, 0, -1, TColor(1, 1, 1, 0.5f));
    // The 16 x 16 texture at scale 2 gives a half size of 16 round the centre (9.5, 19.5), so x
    // runs from -6.5 to 25.5 and y from 3.5 to 35.5.
    renderer.MakeQuad2di(verts, p.data(), TVec3(-0.5f, -0.5f, 0), 1);
    float const expected[4][2] = {{-6.5f, 3.5f}, {25.5f, 3.5f}, {-6.5f, 35.5f}, {25.5f, 35.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(verts[i].pos.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(verts[i].pos.y, expected[i][1]) << i;
    }
    // 0.5 * 255 = 127.5 is cut, not rounded. The turned quad gets the same 127 from an opaque
    // colour and an opacity of 0.5, as the two are multiplied.
    EXPECT_EQ(verts[0].diffuse.Alpha(), 127);

    // Up (1, 0): the same quad a quarter turn round its centre.
    std::vector<float> turned = Particle(10, 20, 2, 1, 0);
    renderer.MakeQuad2di(verts, turned.data(), TVec3(-0.5f, -0.5f, 0), 0.5f);
    EXPECT_FLOAT_EQ(verts[0].pos.x, 25.5f);
    EXPECT_FLOAT_EQ(verts[0].pos.y, 3.5f);
    EXPECT_FLOAT_EQ(verts[3].pos.x, -6.5f);
    EXPECT_FLOAT_EQ(verts[3].pos.y, 35.5f);
    EXPECT_EQ(verts[0].diffuse.Alpha(), 127);
}

TEST_F(ParticleRendererTest, BlendModeOption) {
    T2dParticleRenderer renderer;
    renderer.SetRendererOption("blendmode", {2, 0, 0, 0});
    EXPECT_EQ(renderer.GetBlendMode(), 2u);
    // A negative mode becomes 0 instead of wrapping round to a huge unsigned value.
    renderer.SetRendererOption("blendmode", {-3, 0, 0, 0});
    EXPECT_EQ(renderer.GetBlendMode(), 0u);
    renderer.SetRendererOption("other", {4, 0, 0, 0});
    EXPECT_EQ(renderer.GetBlendMode(), 0u);
}

TEST_F(ParticleRendererTest, ListLongerThanTheSlotsStopsAtTheBuffersEnd) {
    T2dParticleRenderer renderer;
    std::vector<std::vector<float>> particles(10, Particle(5, 5, 1, 0, -1));
    auto list = List(particles);
    // One slot gives 1 * 2 * 4 = 8 vertices, room for two quads. The other eight of the ten
    // particles must be left out, and the list must not make the buffer grow.
    renderer.Draw(TVec3(), 1, list, 1);
    EXPECT_EQ(T2dParticleRenderer::GetVertBufferSize(), 8u);
}

TEST_F(ParticleRendererTest, AnimatedFramesTakeTheirTextureCornersAndStayAligned) {
    T2dParticleRenderer::SetFrameLookup([](TTexture const&, int frame, TRect* rect, TVec2* reg) {
        *rect = frame == 0 ? TRect(0, 0, 8, 8) : TRect(8, 0, 20, 12);
        *reg = frame == 0 ? TVec2(4, 4) : TVec2(6, 6);
        return true;
    });
    T2dParticleRenderer renderer;
    auto texture = SolidTexture(32, 16, true, TColor32(255, 255, 255, 255));
    ASSERT_TRUE(texture);
    renderer.SetTexture(texture);
    TPoint internal = texture->GetInternalSize();
    std::vector<std::vector<float>> particles = {Particle(0, 0, 1, 0, -1)};
    particles[0][9] = 1;
    auto list = List(particles);
    renderer.Draw(TVec3(), 1, list, 1);
    TTransformedLitVert const* v = T2dParticleRenderer::GetVertBuffer();
    EXPECT_FLOAT_EQ(v[0].uv.x, 8.0f / internal.x);
    EXPECT_FLOAT_EQ(v[3].uv.x, 20.0f / internal.x);
    EXPECT_FLOAT_EQ(v[3].uv.y, 12.0f / internal.y);
    EXPECT_FLOAT_EQ(v[0].pos.x, -0.5f - 16);  // the texture's 32 x 16 quad

    TPlatform::SetConfig(TPlatform::kAdjustAnimatedParticles, "1");
    // The same renderer picks up the setting at its next Draw. v stays valid, since one slot again
    // needs no larger buffer.
    renderer.Draw(TVec3(), 1, list, 1);
    // Frame 1 is 12x12: offset (4 - 6) + (12 - 8) / 2 = 0 in both directions, half size 6.
    EXPECT_FLOAT_EQ(v[0].pos.x, -0.5f - 6);
    EXPECT_FLOAT_EQ(v[0].pos.y, -0.5f - 6);
    EXPECT_FLOAT_EQ(renderer.GetQuadSize().x, 32);
}

TEST_F(ParticleRendererTest, ParticlesReachTheScreenAsColouredQuads) {
    T2dParticleRenderer renderer;
    renderer.SetTexture(SolidTexture(8, 8, true, TColor32(255, 255, 255, 255)));
    std::vector<std::vector<float>> particles = {Particle(40, 30, 1, 0, -1, TColor(1, 0, 0, 1)),
                                                 Particle(100, 30, 2, 0, -1, TColor(0, 0, 1, 1))};
    auto list = List(particles);
    BeginFrame(TColor(0, 0, 0, 1));
    renderer.Draw(TVec3(0, 0, 0), 1, list, 2);
    // The red quad is 8 wide round 40 and the blue one 16 wide round 100. Pixels 36 and 93 lie
    // just inside their left edges, while 46 is past the red quad and 107 is on the blue one's
    // right edge, already black.
    EXPECT_TRUE(ColourNear(Pixel(40, 30), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(36, 30), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(46, 30), 0, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(93, 30), 0, 0, 255));
    EXPECT_TRUE(ColourNear(Pixel(107, 30), 0, 0, 0));
    EndFrame();
}

TEST_F(ParticleRendererTest, SystemDrawsItsDescriptionThroughItsOwnRenderer) {
    TPlatform::SetConfig("lpsonescript", "0");
    TLuaParticleSystem system(nullptr);
    ASSERT_TRUE(system.Init("SetNumParticles(4) pColor:Init(Color(0, 1, 0, 1)) pPosition:Init(Vec2(20, 20)) "
                            "pScale:Init(6)"));
    system.CreateParticles(1);
    BeginFrame(TColor(0, 0, 0, 1));
    system.Draw(TVec3(50, 10, 0));
    // The particle's (20, 20) plus the draw position (50, 10) is (70, 30). Without a texture the
    // quad is 1 x 1, so scale 6 covers about 67 to 73 and leaves 80 black.
    EXPECT_TRUE(ColourNear(Pixel(70, 30), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(80, 30), 0, 0, 0));
    EndFrame();
}

}  // namespace

namespace {

TEST_F(ParticleRendererTest, DescriptionTextureIsFoundBesideTheDescriptionFile) {
    TPlatform::SetConfig("lpsonescript", "0");
    std::string image = WritePng(12, 6, [](int, int) { return TRgba{255, 255, 0, 255}; });
    std::string description = "SetNumParticles(2) SetTexture('p.png') pPosition:Init(Vec2(30, 30))";
    TFile::AddMemoryFile("fx/b/p.png", image.data(), static_cast<unsigned>(image.size()));
    TFile::AddMemoryFile("fx/b/yellow.lua", description.data(), static_cast<unsigned>(description.size()));
    {
        T2dParticleRenderer renderer;
        TLuaParticleSystem system(&renderer);
        // Init gets a file name here, where the test above passed the script itself. The script's
        // 'p.png' has no folder and is looked up in fx/b.
        ASSERT_TRUE(system.Init("fx/b/yellow.lua"));
        EXPECT_FLOAT_EQ(renderer.GetQuadSize().x, 12);
        EXPECT_FLOAT_EQ(renderer.GetQuadSize().y, 6);
        system.CreateParticles(1);
        BeginFrame(TColor(0, 0, 0, 1));
        system.Draw(TVec3(0, 0, 0));
        // The 12 x 6 quad round (30, 30) covers about 24 to 36 across and 27 to 33 down. With the
        // sides swapped, x = 25 would be outside.
        EXPECT_TRUE(ColourNear(Pixel(25, 28), 255, 255, 0));
        EXPECT_TRUE(ColourNear(Pixel(25, 33), 0, 0, 0));
        EndFrame();
    }
    // Null data withdraws the memory files once the block has destroyed the system and the
    // renderer, so that later tests do not find them.
    TFile::AddMemoryFile("fx/b/p.png", nullptr, 0);
    TFile::AddMemoryFile("fx/b/yellow.lua", nullptr, 0);
}

}  // namespace

namespace {

TEST_F(ParticleRendererTest, AnimatedTextureFramesGiveTheTextureCornersAndFramesOutsideAreEmpty) {
    // The left half of the sheet is red and the right half green, so a pixel's colour tells which
    // frame was drawn.
    std::string sheet = WritePng(32, 16, [](int x, int) { return x < 16 ? TRgba{255, 0, 0, 255} : TRgba{0, 255, 0, 255}; });
    std::string xml =
        "<sequence name=\"spark\"><img name=\"sheet.png\" mask=\"\" w=\"32\" h=\"16\"/><framelist>"
        "<frame name=\"a\" x=\"0\" y=\"0\" w=\"16\" h=\"16\"/>"
        "<frame name=\"b\" x=\"16\" y=\"0\" w=\"16\" h=\"16\"/></framelist></sequence>";
    TFile::AddMemoryFile("pfx/sheet.png", sheet.data(), static_cast<unsigned>(sheet.size()));
    TFile::AddMemoryFile("pfx/spark.xml", xml.data(), static_cast<unsigned>(xml.size()));
    {
        auto animation = TAnimatedTexture::Get("pfx/spark.xml", "", "");
        ASSERT_NE(animation, nullptr);
        T2dParticleRenderer renderer;
        // A description names an animation as it names an image; the extension may be left off.
        TLuaParticleSystem system(&renderer);
        system.SetTexture("pfx/spark");
        auto found = std::dynamic_pointer_cast<TAnimatedTexture>(renderer.GetTexture());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetNumFrames(), 2);
        TPoint internal = animation->GetInternalSize();
        std::vector<std::vector<float>> particles = {Particle(20, 20, 1, 0, -1), Particle(60, 20, 1, 0, -1),
                                                     Particle(100, 20, 1, 0, -1)};
        particles[1][9] = 1;
        particles[2][9] = 7;  // no such frame
        auto list = List(particles);
        BeginFrame(TColor(0, 0, 0, 1));
        renderer.Draw(TVec3(), 1, list, 3);
        TTransformedLitVert const* v = T2dParticleRenderer::GetVertBuffer();
        EXPECT_FLOAT_EQ(v[4].uv.x, 16.0f / internal.x);
        EXPECT_FLOAT_EQ(v[7].uv.x, 32.0f / internal.x);
        // Vertices 8 to 11 belong to the particle with frame 7. Its first and last corners both
        // get 0, an empty stretch of the texture, instead of a rectangle past the last frame.
        EXPECT_FLOAT_EQ(v[8].uv.x, 0);
        EXPECT_FLOAT_EQ(v[11].uv.x, 0);
        EXPECT_TRUE(ColourNear(Pixel(20, 20), 255, 0, 0));
        EXPECT_TRUE(ColourNear(Pixel(60, 20), 0, 255, 0));
        EndFrame();
    }
    TFile::AddMemoryFile("pfx/sheet.png", nullptr, 0);
    TFile::AddMemoryFile("pfx/spark.xml", nullptr, 0);
}

}  // namespace
