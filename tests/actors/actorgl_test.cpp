// Actor graphics on a real GL context: the animation registry over animation files, the image
// drawn where the hot spot says, and speech rendered into textures.
#include "../gl/glfixture.h"
#include "../graphics/imagefiles.h"
#include "actorfixture.h"
#include "actors/polysprite.h"
#include "animation/animatedsprite.h"
#include "engine/platform.h"
#include "graphics/assetmanager.h"
#include "text/fontdata.h"
#include "text/minivecdraw.h"
#include "text/textsprite.h"

namespace {

using V = tVector2<float>;

// Checks actor graphics by their results: registry entries, chosen files, log lines and pixels
// read back from the frame. Images, animation files and effects come from memory, and actors are
// spawned in a stub scene from Lua descriptions. The helper here builds a one-frame animation file
// whose script holds the given functions; the names of those functions are what the actor
// registers and plays. Drawing tests place an actor, bring its graphics up to date, draw between
// BeginFrame and EndFrame, and read pixels before the frame ends.
std::string AnimXml(std::string const& functions) {
    return "<sequence name=\"s\" source=\"s.psd\"><img name=\"sheet.png\" w=\"4\" h=\"4\"/><framelist>"
           "<frame name=\"f\" x=\"0\" y=\"0\" w=\"4\" h=\"4\"/></framelist><script luascript=\"" +
           functions + "\"/></sequence>";
}

// Derives from the GL fixture instead of ActorTest, so it starts and stops the recorders and owns
// the scene itself.
class ActorGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        StartRecording();
        files.Add("anims/sheet.png", WritePng(4, 4, [](int, int) { return Solid(255, 0, 0); }));
        // Both files define DoWalkS, which gives the registry and playback tests a name that two
        // files compete for.
        files.Add("anims/one.xml", AnimXml("function DoStandS() end function DoWalkS() end function Wave() end"));
        files.Add("anims/two.xml", AnimXml("function DoWalkS() end function Jump() end"));
        files.Add("img/box.png", WritePng(8, 8, [](int, int) { return Solid(0, 0, 255); }));
        scene = std::make_unique<tStubScene>();
    }
    // The scene goes first, so its actors are deleted while the in-memory files, the asset manager
    // and the GL fixture are still there.
    void TearDown() override {
        scene.reset();
        StopRecording();
        GLTest::TearDown();
    }
    // Each entry reads "name@file", so one comparison checks both the name and the file that owns
    // it.
    std::vector<std::string> Registry(tGirl* girl) {
        std::vector<std::string> entries;
        for (tGirl::tAnimName const& a : girl->GetAnims()) entries.push_back(std::string(a.m_name.c_str()) + "@" + a.m_file.c_str());
        return entries;
    }

    TAssetManager registry;
    TMemoryImages files;
    std::unique_ptr<tStubScene> scene;
};

TEST_F(ActorGLTest, TheRegistryKeepsOneEntryPerNameAndTheLastFileWins) {
    tGirl* girl = scene->Spawn("{name = 'G', anim = {'anims/one.xml', 'anims/two.xml', '', 'anims/none.xml'}}");
    std::vector<std::string> entries = Registry(girl);
    // Sorted because the order of the registry is not part of what is tested. Five functions give
    // four entries: DoWalkS is in both files and belongs to the later one.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"DoStandS@anims/one.xml", "DoWalkS@anims/two.xml",
                                                 "Jump@anims/two.xml", "Wave@anims/one.xml"}));
    EXPECT_FALSE(LoggedSomewhere("anims/none.xml")) << "the list ends at its first empty entry";
    ASSERT_NE(girl->GetAnimSprite(), nullptr) << "registered animations make the animated sprite";
    // The count stays at four, but DoWalkS changes hands and now belongs to one.xml.
    girl->RegisterAnimFile("anims/one.xml");
    EXPECT_EQ(girl->GetAnims().size(), 4u);
    girl->RegisterAnimFile("anims/none.xml");
    EXPECT_TRUE(LoggedSomewhere("tGirl::RegisterAnimFile(anims/none.xml) failed"));
    // DoWalkS goes along with one.xml, which took it over above. The definition in two.xml does
    // not come back, so only Jump is left.
    girl->UnregisterAnimFile("anims/one.xml");
    entries = Registry(girl);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Jump@anims/two.xml"}));
}

TEST_F(ActorGLTest, PlayAnimSwitchesFilesOnlyWhenTheCurrentOneLacksTheName) {
    tGirl* girl = scene->Spawn("{name = 'G', anim = {'anims/one.xml', 'anims/two.xml'}}");
    EXPECT_TRUE(girl->PlayAnim("Wave"));
    EXPECT_EQ(girl->GetAnimFile(), "anims/one.xml");
    // The registry assigns DoWalkS to two.xml, yet the current file is asked first and no switch
    // happens. Jump is missing from one.xml and forces one.
    EXPECT_TRUE(girl->PlayAnim("DoWalkS")) << "one.xml defines it too";
    EXPECT_EQ(girl->GetAnimFile(), "anims/one.xml");
    EXPECT_TRUE(girl->PlayAnim("Jump"));
    EXPECT_EQ(girl->GetAnimFile(), "anims/two.xml");
    // An unknown name is refused, and the actor keeps the graphics it had.
    EXPECT_FALSE(girl->PlayAnim("Fly"));
    EXPECT_TRUE(girl->HasGraphics());
}

TEST_F(ActorGLTest, TheImageIsDrawnWithItsHotSpotOnThePosition) {
    // The hot spot (4, 8) is the middle of the bottom edge of the 8x8 image. Placed on (100, 60),
    // the image covers x 96 to 104 and y 52 to 60. The first two pixels lie just inside opposite
    // corners; the other two lie just past the right and the bottom edge.
    tGirl* girl = scene->Spawn("{name = 'G', image = 'img/box', hotspot = {x = 4, y = 8}}", V(100, 60));
    EXPECT_TRUE(girl->HasGraphics());
    EXPECT_EQ(girl->GetImageSize(), V(8, 8));
    girl->UpdateImage();
    BeginFrame(TColor{0, 0, 0, 1});
    scene->m_world->Draw(TDrawSpec(), -1);
    EXPECT_EQ(Pixel(97, 53).Blue(), 255);
    EXPECT_EQ(Pixel(103, 59).Blue(), 255);
    EXPECT_EQ(Pixel(105, 59).Blue(), 0);
    EXPECT_EQ(Pixel(100, 61).Blue(), 0);
    EndFrame();
    girl->LoadImage("");
    EXPECT_FALSE(girl->HasGraphics());
}

TEST_F(ActorGLTest, SpeechIsDrawnInItsBoxAboveTheActor) {
    tGirl* girl = scene->Spawn("{name = 'G'}", V(320, 300));
    ASSERT_EQ(scene->Run("scene.G:ModifySaySpec({bubble = 0})"), "");
    TQmMiniVecDraw raster;
    raster.Calibrate();
    // The rasterizer and the fonts are locals of this test, so both shared pointers must be
    // cleared before it returns.
    TQmMiniVecDraw::SetShared(&raster);
    TFontData fonts;
    TFontData::SetShared(&fonts);
    girl->SayRaw("HELLO HELLO", 0);
    girl->UpdateTextBubble();
    // The box (-200, -200)-(200, -40) is centred on its top edge: 160 high from y = 20.
    EXPECT_EQ(girl->GetTextPos(), V(120, 20));
    BeginFrame(TColor{0, 0, 0, 1});
    girl->DrawTextA();
    std::vector<TColor32> inside, below;
    // The first rectangle is the speech box itself, 400 wide and 160 high from (120, 20). The
    // second is a strip below it that must stay black.
    handler->ReadPixels(TRect(120, 20, 520, 180), &inside);
    handler->ReadPixels(TRect(120, 200, 520, 300), &below);
    EndFrame();
    auto lit = [](std::vector<TColor32> const& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](TColor32 c) { return c.Red() > 128; });
    };
    // Asking for more than 20 bright pixels shows that glyphs were drawn and not just a stray dot.
    EXPECT_GT(lit(inside), 20);
    EXPECT_EQ(lit(below), 0);
    // The speech is emptied while the fonts and the rasterizer it was made with are still shared.
    girl->SayRaw("", 0);
    TFontData::SetShared(nullptr);
    TQmMiniVecDraw::SetShared(nullptr);
}

TEST_F(ActorGLTest, TheEffectEmitsAtTheActorInWorldOrEmitterSpace) {
    TPlatform::SetConfig("lpsonescript", "0");
    struct Case {
        char const* position;
        // Each flag is paired with the position its script must use. Both cases must emit at the
        // same place: the actor's (100, 100) plus the offset (0, -20), which is (100, 80).
        unsigned flags;
    } const cases[] = {{"dLocus", AFLAG_NEW_PARTY}, {"Vec2(0, 0)", AFLAG_NON_SPEECH}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.position);
        std::string effect = std::string("SetNumParticles(4) pColor:Init(Color(0, 1, 0, 1)) pScale:Init(6) ") +
                             "pPosition:Init(" + c.position + ") function Update(t) CreateParticles(1) end";
        files.Add("fx/green.lua", effect);
        // The effect file is replaced under the same name, and a new scene keeps the actor and the
        // flag of the previous case out of this one.
        scene = std::make_unique<tStubScene>();
        tGirl* girl = scene->Spawn("{name = 'G'}", V(100, 100));
        girl->AddFlag(static_cast<AFLAG>(c.flags));
        girl->SetPartyOffset(V(0, -20));
        EXPECT_TRUE(girl->IsPartyDone());
        girl->LoadParty("fx/green.lua");
        EXPECT_FALSE(girl->IsPartyDone());
        // Particles are created in the script's Update, so one step has to run before there is
        // anything to draw.
        scene->Step();
        BeginFrame(TColor{0, 0, 0, 1});
        girl->DrawParty();
        EXPECT_EQ(Pixel(100, 80).Green(), 255);
        // The actor's own position stays dark, which shows that the offset was applied.
        EXPECT_EQ(Pixel(100, 100).Green(), 0);
        EndFrame();
        girl->DumpParty();
        EXPECT_TRUE(girl->IsPartyDone());
    }
}

TEST_F(ActorGLTest, SpeechRenderedIntoAnImage) {
    tGirl* girl = scene->Spawn("{name = 'G'}", V(200, 200));
    girl->TextToImage(10, 10);
    EXPECT_FALSE(girl->IsTextImage()) << "nothing to render without speech";

    girl->SayRaw("Hello", 0);
    girl->AltTextToImage();
    std::shared_ptr<TSprite> rendered = girl->GetRenderedTextSprite();
    ASSERT_NE(rendered, nullptr);
    // Holding the first texture keeps its address from being given to another one, so the equal
    // pointers below prove that it was reused.
    std::shared_ptr<TTexture> texture = rendered->mTexture;
    ASSERT_NE(texture, nullptr);
    girl->AltTextToImage();
    EXPECT_EQ(girl->GetRenderedTextSprite()->mTexture, texture) << "same size: the texture is reused";
    EXPECT_TRUE(LoggedSomewhere("Matched existing target texture"));
    girl->SayRaw("Another line", 0);
    EXPECT_EQ(girl->GetRenderedTextSprite(), nullptr) << "a new line drops the rendered text";

    // This path puts the text into the actor's image sprite and not into the rendered text sprite.
    // The log line below shows it: text image 1, rendered text 0, speech 1.
    girl->TextToImage(10, 10);
    EXPECT_TRUE(girl->IsTextImage());
    ASSERT_NE(girl->GetImageSprite(), nullptr);
    EXPECT_TRUE(girl->GetImageSprite()->IsKindOf(TPolySprite::ClassId()));
    girl->ReloadTextures();
    EXPECT_TRUE(LoggedSomewhere("tGirl[G]::ReloadTextures() m_bTextImage 1 m_sprRenderedText 0 m_sprText 1"));
}

TEST_F(ActorGLTest, TheQuadImageIsDrawnOnThePolygon) {
    tGirl* girl = scene->Spawn("{name = 'G'}", V(0, 0));
    girl->SayRaw("Hello", 0);
    girl->TextToImage(4, 4);
    // The corners go row by row, not round the outline: top left, top right, bottom left, bottom
    // right. They span a 40x40 square, with (320, 120) at its centre and (350, 120) ten pixels
    // past its right edge.
    girl->SetPolygon(V(300, 100), V(340, 100), V(300, 140), V(340, 140));
    // The quad's texture becomes a solid one, so its pixels show where it lands.
    girl->GetImageSprite()->SetTexture(SolidTexture(16, 16, false, TColor32(0, 255, 0, 255)));
    BeginFrame(TColor{0, 0, 0, 1});
    scene->m_world->Draw(TDrawSpec(), -1);
    EXPECT_EQ(Pixel(320, 120).Green(), 255);
    EXPECT_EQ(Pixel(350, 120).Green(), 0);
    EndFrame();
    // A quad the actor let go of draws nothing, even where something still holds it.
    std::shared_ptr<TSprite> quad = girl->GetImageSprite();
    // The empty name makes the actor drop its image, while the pointer taken above keeps the
    // sprite alive for one more draw.
    girl->LoadImage("");
    BeginFrame(TColor{0, 0, 0, 1});
    quad->Draw(TDrawSpec(), -1);
    EXPECT_EQ(Pixel(320, 120).Green(), 0);
    EndFrame();
}

}  // namespace
