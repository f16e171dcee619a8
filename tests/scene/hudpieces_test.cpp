// The HUD pieces over a loaded scene: the over-HUD window draws the active scene's over-HUD
// layer at the HUD offset, the atlas image shows one atlas frame there, an interceptor lets a
// click through to an actor that waits for one, and an item's name goes through the scene's
// string table when a script adds it to the bag.
#include "scenefixture.h"

#include "actors/girl.h"
#include "actors/partysprite.h"
#include "graphics/sprite.h"
#include "lua/luaobject.h"
#include "scene/atlasimage.h"
#include "scene/game.h"
#include "scene/intercept.h"
#include "scene/overhud.h"
#include "windows/windowstyle.h"
#include "world/tgamestate.h"

namespace {

class HudPiecesTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        g_HUDOffset = tVector2<float>(0, 0);
        g_HUDEnabled = true;
    }
    void TearDown() override {
        g_HUDOffset = tVector2<float>(0, 0);
        SceneTest::TearDown();
    }
    // A scene with no pictures, ground or actors unless the actor list says so.
    void AddBareScene(char const* name, std::string const& actors = "") {
        AddFile(std::string("quest/") + name + ".lua", "scene_spec = { actorlist = { " + actors + " } }\n");
    }
    // A solid 8x8 sprite with its top-left corner at (x, y).
    std::shared_ptr<TSprite> Square(int x, int y, TRgba colour, char const* file) {
        AddPng(file, 8, 8, colour);
        auto sprite = TSprite::Create(0, TTexture::Get(file, 0));
        sprite->mDrawSpec = TDrawSpec(TVec2(float(x), float(y)), 1, 1, TDrawSpec::kCentreIsPivot);
        return sprite;
    }
    // Draws the window in a frame of its own and reads one pixel.
    TColor32 DrawAndRead(TWindow& window, int x, int y) {
        BeginFrame(TColor(0, 0, 0, 1));
        renderer->End2d();  // the window opens its own 2-D drawing
        window.Draw();
        TColor32 pixel = Pixel(x, y);
        renderer->EndDraw(false);
        return pixel;
    }
    void InitFrom(TWindow& window, std::string const& description) {
        lua_State* L = mScene->GetLua().state();
        std::string chunk = "return " + description;
        ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
        TLuaTable table(L);
        TWindowStyle style(&table);
        window.Init(style);
    }
};

TEST_F(HudPiecesTest, OverhudDrawsTheActiveScenesOverHudLayerAtTheHudOffset) {
    AddBareScene("bare");
    ASSERT_TRUE(mScene->LoadSceneByName("bare"));
    mScene->GetOverHudSprites()->AddChild(Square(10, 10, Solid(255, 0, 0), "quest/red.png"));
    g_HUDOffset = tVector2<float>(100, 50);
    TOverhud overhud;
    EXPECT_TRUE(ColourNear(DrawAndRead(overhud, 113, 63), 255, 0, 0));
    EXPECT_TRUE(ColourNear(DrawAndRead(overhud, 13, 13), 0, 0, 0));

    // While a sub-scene is open, its layer is drawn instead.
    auto* sub = new tScene();
    *SubScene() = sub;
    ASSERT_TRUE(sub->LoadSceneByName("bare"));
    sub->GetOverHudSprites()->AddChild(Square(30, 10, Solid(0, 0, 255), "quest/blue.png"));
    EXPECT_TRUE(ColourNear(DrawAndRead(overhud, 133, 63), 0, 0, 255));
    EXPECT_TRUE(ColourNear(DrawAndRead(overhud, 113, 63), 0, 0, 0));
}

TEST_F(HudPiecesTest, AtlasImageShowsItsFrameAtTheHudOffset) {
    AddFile("quest/hud/sheet.png",
            WritePng(16, 8, [](int x, int) { return x < 8 ? Solid(255, 0, 0) : Solid(0, 0, 255); }));
    AddFile("quest/hud/pieces.xml",
            "<sequence name=\"pieces\"><img name=\"sheet.png\" mask=\"\" w=\"16\" h=\"8\"/><framelist>"
            "<frame name=\"left\" x=\"0\" y=\"0\" w=\"8\" h=\"8\"/>"
            "<frame name=\"right\" x=\"8\" y=\"0\" w=\"8\" h=\"8\"/></framelist></sequence>");
    AddBareScene("bare");
    ASSERT_TRUE(mScene->LoadSceneByName("bare"));
    ASSERT_TRUE(mScene->HasAtlasTexture("right"));
    tAtlasImage image;
    InitFrom(image, "{ x = 300, y = 300, w = 8, h = 8, frame = 'right' }");
    ASSERT_NE(image.m_Sprite, nullptr);
    g_HUDOffset = tVector2<float>(200, 100);
    EXPECT_TRUE(ColourNear(DrawAndRead(image, 203, 103), 0, 0, 255));
    EXPECT_TRUE(ColourNear(DrawAndRead(image, 303, 303), 0, 0, 0));  // not where the window stands
}

TEST_F(HudPiecesTest, AnInterceptorLetsAClickThroughToAnActorWaitingForOne) {
    AddFile("ui/mask.png", WritePng(64, 32, [](int x, int) { return x < 32 ? Solid(0, 0, 0) : Solid(255, 255, 255); }));
    AddBareScene("waiting", "{ name = 'WAITER', command = function(self) coroutine.yield(RESUME.ON_CLICK) end }");
    ASSERT_TRUE(mScene->LoadSceneByName("waiting"));
    tIntercept intercept;
    InitFrom(intercept, "{ w = 64, h = 32, mask = 'ui/mask' }");
    EXPECT_TRUE(intercept.OnMouseDown(TPoint(40, 10)));  // no in-game window: nobody grabs clicks

    TGame game;
    ASSERT_TRUE(mScene->AnyWaitingForClick());  // the actor's command yielded at its spawn
    tInventoryEntry entry;
    gGamestate.GetInventory(BAG_INV)->AddInventory("rope", entry, false);
    gGamestate.UseInventory(BAG_INV, 0);
    ASSERT_EQ(gGamestate.GetInvUsage(), "rope");
    EXPECT_FALSE(intercept.OnMouseDown(TPoint(40, 10)));
    EXPECT_EQ(gGamestate.GetInvUsage(), "");  // the held item is dropped all the same
}

TEST_F(HudPiecesTest, ScriptsAddItemsNamedThroughTheScenesStrings) {
    AddStrings("quest/strings_bare.xml", {{"ROPE_NAME", "A rope\\nof hemp"}});
    AddBareScene("bare");
    ASSERT_TRUE(mScene->LoadSceneByName("bare"));
    EXPECT_EQ(Run(*mScene, "BAG_INV:AddInventory({ key = 'rope', text = 'ROPE_NAME' })\n"
                           "BAG_INV:AddInventory({ key = 'cup', text = 'NO_SUCH_LABEL' })\n"),
              "");
    tInventory* bag = gGamestate.GetInventory(BAG_INV);
    ASSERT_NE(bag->GetInventoryEntry(str("rope")), nullptr);
    EXPECT_EQ(bag->GetInventoryEntry(str("rope"))->text, "A rope\nof hemp");
    EXPECT_EQ(bag->GetInventoryEntry(str("cup"))->text, "#####");
}

// Four particles of alpha 0.5 over black: green 239 when drawn once, 254 when drawn twice.
TEST_F(HudPiecesTest, AnEffectWithADepthOfItsOwnIsDrawnOnceWhereverItsSpriteHangs) {
    AddFile("fx/green.lua", "SetNumParticles(4) pColor:Init(Color(0, 1, 0, 0.5)) pScale:Init(6) "
                            "pPosition:Init(dLocus) function Update(t) CreateParticles(4) end");
    AddPng("quest/dot.png", 8, 8, Solid(0, 0, 255));
    AddFile("anims/sheet.png", WritePng(4, 4, [](int, int) { return Solid(255, 0, 0); }));
    AddFile("anims/one.xml", "<sequence name=\"s\" source=\"s.psd\"><img name=\"sheet.png\" w=\"4\" h=\"4\"/>"
                             "<framelist><frame name=\"f\" x=\"0\" y=\"0\" w=\"4\" h=\"4\"/></framelist>"
                             "<script luascript=\"function DoStandS() end\"/></sequence>");
    AddBareScene("fx", "{ name = 'PICTURE', image = 'quest/dot.png' }, { name = 'ANIMATED', anim = 'anims/one.xml' },"
                       "{ name = 'BARE' }, { name = 'PLAIN' }");
    ASSERT_TRUE(mScene->LoadSceneByName("fx"));
    struct Case {
        char const* actor;
        int depth;  // 0: drawn by the scene after the sprite tree
        int x;
    } const cases[] = {{"PICTURE", 5, 100}, {"ANIMATED", 5, 200}, {"BARE", 5, 300}, {"PLAIN", 0, 400}};
    for (Case const& c : cases) {
        tGirl* actor = mScene->GetActorByName(c.actor);
        ASSERT_NE(actor, nullptr) << c.actor;
        actor->SetPosition(tVector2<float>(float(c.x), 100));
        actor->SetPartyOffset(tVector2<float>(0, -50));
        actor->AddFlag(AFLAG_NEW_PARTY);
        actor->LoadPartyDepth("fx/green.lua", c.depth);
        EXPECT_EQ(actor->GetPartySprite() != nullptr, c.depth != 0) << c.actor;
    }
    mScene->Update();
    mScene->SetFadeColor(TColor(0, 0, 0, 0));  // no fade over the scene
    BeginFrame(TColor(0, 0, 0, 1));
    mScene->Draw();
    for (Case const& c : cases) EXPECT_NEAR(Pixel(c.x, 50).Green(), 239, 3) << c.actor;
    EndFrame();

    // A party sprite whose actor has gone draws nothing.
    std::shared_ptr<TSprite> orphan = TPartySprite::Create(nullptr, 12);
    EXPECT_EQ(orphan->mLayer, 12);
    BeginFrame(TColor(0, 0, 0, 1));
    orphan->Draw(TDrawSpec(), -1);
    EXPECT_TRUE(ColourNear(Pixel(100, 50), 0, 0, 0));
    EndFrame();
}

}  // namespace
