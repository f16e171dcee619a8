// Loading a scene from its description: pictures, walk mesh, actors, the scene's Lua tables;
// what damaged descriptions fall back to.
#include "scenefixture.h"

#include "actors/girl.h"
#include <algorithm>
#include <cstring>

#include "animation/animatedtexture.h"
#include "graphics/sprite.h"
#include "scene/backgroundplane.h"
#include "world/tgamestate.h"

namespace {

TEST_F(SceneTest, FixtureSceneReportsItsPlanesMeshAndActors) {
    AddRoom();
    ASSERT_TRUE(mScene->LoadSceneByName("room"));
    EXPECT_EQ(mScene->GetName(), "room");
    EXPECT_EQ(mScene->GetAssetPath(), "quest/");
    EXPECT_EQ(Global(*mScene, "shared_loaded"), "true");

    // A on layer 1, A2 on layer 5 with blend mode 2, the empty name fails on layer 3, C on 4.
    auto const& planes = mScene->GetPlanes();
    ASSERT_EQ(planes.size(), 3u);
    EXPECT_EQ(planes[0]->GetLayer(), 1);
    EXPECT_EQ(planes[1]->GetLayer(), 5);
    EXPECT_EQ(planes[1]->GetBlendMode(), BLENDMODE_ADD);
    EXPECT_EQ(planes[2]->GetFile(), "quest/c.png");
    EXPECT_EQ(planes[2]->GetLayer(), 4);
    EXPECT_EQ(mScene->GetBounds(), TRect(0, 0, 8, 8));

    EXPECT_EQ(mScene->GetGround().GetPolys().size(), 2u);
    ASSERT_EQ(mScene->GetActors().size(), 2u);
    EXPECT_NE(mScene->GetActorByName("HERO"), nullptr);
    EXPECT_NE(mScene->GetActorByName(str("DOOR")), nullptr);
    EXPECT_EQ(mScene->GetCameraActor(), mScene->GetActorByName("HERO"));
    EXPECT_EQ(Run(*mScene, "assert(scene.HERO.name == 'HERO' and scene.DOOR.name == 'DOOR')\n"
                           "assert(scene.mesh ~= nil and scene:GetMode() == MODE.NONE)"),
              "");
    EXPECT_EQ(mScene->grabstring(str("door_label")), "Front door");
}

TEST_F(SceneTest, WideBackgroundIsCutIntoTilesThatMoveWithTheCamera) {
    AddPng("quest/wide.png", 2000, 700, Solid(10, 20, 30));
    AddFile("quest/wide.lua", "scene_spec = { bg_image = 'quest/wide.png' }\n");
    ASSERT_TRUE(mScene->LoadSceneByName("quest/wide.lua"));
    ASSERT_EQ(mScene->GetPlanes().size(), 1u);
    tBGPlane const& plane = *mScene->GetPlanes()[0];
    EXPECT_TRUE(plane.IsTiled());
    ASSERT_EQ(plane.GetParts().size(), 2u);
    EXPECT_EQ(plane.GetParts()[0]->mTexture->GetWidth(), 1024u);
    EXPECT_EQ(plane.GetParts()[1]->mTexture->GetWidth(), 976u);
    EXPECT_FLOAT_EQ(plane.GetParts()[1]->mDrawSpec.mCentre.x, -1024.0f);
    EXPECT_EQ(mScene->GetBounds(), TRect(0, 0, 2000, 700));

    // The camera is clamped to the picture: at most 2000 - 800 to the right; the picture is
    // higher than 600, so y is clamped to 700 - 600.
    mScene->SetCameraPosition({5000, 5000});
    EXPECT_EQ(mScene->GetCameraPosition(), tVector2<float>(1200, 100));
    EXPECT_FLOAT_EQ(mScene->GetWorldSprites()->mDrawSpec.mMatrix[2][0], -1200.0f);
    mScene->SetCameraPosition({-10, 50});
    EXPECT_EQ(mScene->GetCameraPosition(), tVector2<float>(0, 50));

    // After a texture loss the tiles are made again and replace the old ones in the world.
    size_t const children = mScene->GetWorldSprites()->mChildren.size();
    auto const oldTile = plane.GetParts()[0];
    mScene->ReloadTextures();
    EXPECT_EQ(mScene->GetWorldSprites()->mChildren.size(), children);
    EXPECT_NE(plane.GetParts()[0], oldTile);
    EXPECT_EQ(oldTile->mParent, nullptr);
}

TEST_F(SceneTest, CameraFollowsItsActorWithinTheMarginsAndStaysOnNarrowPictures) {
    BeginFrame(TColor(0, 0, 0, 1));
    AddPng("quest/wide.png", 2000, 700, Solid(10, 20, 30));
    AddPng("quest/narrow.png", 500, 300, Solid(10, 20, 30));
    AddFile("quest/follow.lua", "scene_spec = { bg_image = 'quest/wide.png', actorlist = { { name = 'HERO' } } }\n");
    AddFile("quest/narrow.lua", "scene_spec = { bg_image = 'quest/narrow.png', actorlist = { { name = 'HERO' } } }\n");
    ASSERT_TRUE(mScene->LoadSceneByName("quest/follow.lua"));
    tGirl* hero = mScene->GetActorByName("HERO");
    hero->SetPosition({1000, 300});
    mScene->Draw();
    EXPECT_EQ(mScene->GetCameraPosition(), tVector2<float>(340, 0));  // 1000 + 140 - 800
    hero->SetPosition({400, 300});
    mScene->Draw();
    EXPECT_EQ(mScene->GetCameraPosition(), tVector2<float>(260, 0));  // 400 - 140

    ASSERT_TRUE(mScene->LoadSceneByName("quest/narrow.lua"));
    mScene->GetActorByName("HERO")->SetPosition({1000, 300});
    mScene->Draw();
    EXPECT_EQ(mScene->GetCameraPosition(), tVector2<float>(0, 0));
    EndFrame();
}

TEST_F(SceneTest, DescriptionWithoutGroundOrActorsLoadsEmptyAndSaysWhy) {
    AddFile("quest/bare.lua", "scene_spec = { ground = 'nothing_here', atlas = { 'missing_atlas', '' } }\n");
    ASSERT_TRUE(mScene->LoadSceneByName("quest/bare.lua"));
    EXPECT_TRUE(mScene->GetActors().empty());
    EXPECT_TRUE(mScene->GetGround().GetPolys().empty());
    EXPECT_TRUE(mScene->GetGround().IsMissing()) << "the room has no floor to walk on";
    EXPECT_TRUE(Logged("LoadGround(nothing_here) failed"));
    EXPECT_TRUE(Logged("Failed to load atlas missing_atlas"));
    EXPECT_TRUE(Logged("No actor defined in quest/bare.lua"));
    // Without its string file, a label of the scene reads as missing.
    EXPECT_EQ(mScene->grabstring(str("door_label")), "#####");
}

// A room may keep all its strings in the shared table: the load says so on the game's log only,
// while a failure of the same load reaches standard error.
TEST_F(SceneTest, ARoomWithoutItsOwnStringTableIsNoFailure) {
    AddFile("quest/bare.lua", "scene_spec = { ground = 'nothing_here' }\n");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(mScene->LoadSceneByName("bare"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("LoadGround(nothing_here) failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("No string table"), std::string::npos) << log;
    EXPECT_TRUE(Logged("No string table quest/strings_bare.xml for scene bare"));
}

// A value of the wrong type is logged naming the scene and the key, and left out.
TEST_F(SceneTest, DamagedDescriptionEntriesFallBackWithoutFailingTheLoad) {
    AddFile("quest/damaged.lua", "scene_spec = { atlas = 3, ground = 7, bg_image = { { '' }, 'quest/none.png' },\n"
                                 "  actorlist = { 5, { name = 'OK' }, 'text' } }\n");
    AddFile("quest/wrongtypes.lua", "scene_spec = { bg_image = 42, actorlist = 'HERO' }\n");
    ASSERT_TRUE(mScene->LoadSceneByName("wrongtypes"));
    EXPECT_TRUE(Logged("Scene wrongtypes: bg_image is a number, not a string or a table; it is ignored"));
    EXPECT_TRUE(Logged("Scene wrongtypes: actorlist is a string, not a table; it is ignored"));
    ASSERT_TRUE(mScene->LoadSceneByName("damaged"));
    EXPECT_TRUE(Logged("Scene damaged: atlas is a number, not a string or a table; it is ignored"));
    EXPECT_TRUE(Logged("Scene damaged: ground is a number, not a string; it is ignored"));
    EXPECT_TRUE(mScene->GetPlanes().empty());  // the table with an empty name ends the array
    EXPECT_TRUE(Logged("No ground string or table detected"));
    EXPECT_TRUE(mScene->GetGround().IsMissing());
    EXPECT_NE(mScene->GetActorByName("OK"), nullptr);
    mScene->Update();
    BeginFrame(TColor(0, 0, 0, 1));
    mScene->Draw();
    EndFrame();
}

// Each file of a scene that fails to load names itself in a line on standard error.
TEST_F(SceneTest, EachFileThatFailsToLoadNamesItselfOnStandardError) {
    struct Case {
        char const* what;
        char const* file;    // the damaged file
        char const* bytes;   // its new content
        char const* scene;   // the scene then loaded
    } const cases[] = {
        {"damaged walk mesh", "quest/room.dcombo", "VERT\x01\0\0\0garbage", "room"},
        {"background picture that is no picture", "quest/a.png", "not a picture", "room"},
        {"damaged actor animation", "quest/anim.anm", "not an animation", "animated"},  // named without ".anm"
        {"zero-length scene script", "quest/room.lua", "", "room"},
        {"missing scene", "quest/elsewhere.lua", nullptr, "quest/nowhere/nothing.lua"},
        {"damaged layout table", "quest/layout.lua", "layout = {", "room"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        AddRoom();
        AddFile("quest/animated.lua", "scene_spec = { ground = 'room', actorlist = {\n"
                                      "  { name = 'HERO', anim = 'quest/anim' } } }\n");
        if (c.bytes) AddFile(c.file, std::string(c.bytes, strlen(c.bytes)));
        testing::internal::CaptureStderr();
        mScene->LoadSceneByName(c.scene);
        mScene->Update();
        std::string log = testing::internal::GetCapturedStderr();
        std::string named = c.bytes ? c.file : c.scene;
        named = named.substr(0, named.rfind(".anm"));
        EXPECT_NE(log.find(named), std::string::npos) << log;
    }
}

// The layout table in a room's folder (where its things stand) runs before the room's script,
// which places them from it; a room without one loads as before.
TEST_F(SceneTest, TheRoomsLayoutTableRunsBeforeItsScript) {
    AddRoom();
    ASSERT_TRUE(mScene->LoadSceneByName("room"));
    EXPECT_EQ(Global(*mScene, "layout"), "nil");
    AddFile("quest/layout.lua", "layout = { DOOR = { x = 7 } }\nbefore_script = scene_spec == nil\n");
    ASSERT_TRUE(mScene->LoadSceneByName("room"));
    EXPECT_EQ(Global(*mScene, "before_script"), "true");
    EXPECT_EQ(Run(*mScene, "assert(layout.DOOR.x == 7)"), "");
}

TEST_F(SceneTest, ReloadingTheSameSceneRebuildsItButKeepsFadeAndMusic) {
    AddRoom();
    ASSERT_TRUE(mScene->LoadSceneByName("room"));
    ASSERT_EQ(Run(*mScene, "marker = 1"), "");
    mScene->SetFadeColor(TColor(1, 0, 0, 0.5f));
    mScene->SetMusicVolumeCurrent(0.25f);
    ASSERT_TRUE(mScene->LoadSceneByName("room"));
    EXPECT_EQ(Global(*mScene, "marker"), "nil");
    EXPECT_EQ(mScene->GetActors().size(), 2u);
    EXPECT_EQ(mScene->GetPlanes().size(), 3u);
    EXPECT_NE(mScene->GetActorByName("HERO"), nullptr);
    EXPECT_FLOAT_EQ(mScene->GetFadeColor().a, 0.5f);
    EXPECT_FLOAT_EQ(mScene->GetMusicVolume(), 0.25f);
}

}  // namespace

namespace {

std::string Atlas(std::string const& sheet, std::vector<std::string> const& frames) {
    std::string xml = "<sequence name=\"atlas\"><img name=\"" + sheet + "\" mask=\"\" w=\"32\" h=\"8\"/><framelist>";
    int x = 0;
    for (std::string const& frame : frames) {
        xml += "<frame name=\"" + frame + "\" x=\"" + std::to_string(x) + "\" y=\"0\" w=\"8\" h=\"8\"/>";
        x += 8;
    }
    return xml + "</framelist></sequence>";
}

TEST_F(SceneTest, PictureThatIsAnAtlasFrameComesFromTheFirstAtlasThatHasIt) {
    AddPng("quest/hud/pieces.png", 32, 8, Solid(255, 255, 255));
    AddFile("quest/hud/pieces.xml", Atlas("pieces.png", {"text_overlay", "sky"}));
    AddPng("quest/more.png", 32, 8, Solid(255, 255, 255));
    AddFile("quest/more.xml", Atlas("more.png", {"sky", "hill"}));
    AddFile("quest/framed.lua", "scene_spec = { atlas = 'more.xml', bg_image = { 'sky', 'hill' } }\n");
    ASSERT_TRUE(mScene->LoadSceneByName("framed"));
    ASSERT_EQ(mScene->GetAtlases().size(), 2u);
    EXPECT_TRUE(mScene->GetPlanes().empty());
    EXPECT_TRUE(mScene->HasAtlasTexture(str("hill")));
    EXPECT_FALSE(mScene->HasAtlasTexture(str("moon")));
    auto const& world = mScene->GetWorldSprites()->mChildren;
    ASSERT_EQ(world.size(), 2u);
    std::vector<TTexture*> textures;
    for (auto const& sprite : world) textures.push_back(sprite->mTexture.get());
    EXPECT_NE(std::find(textures.begin(), textures.end(), mScene->GetAtlases()[0].get()), textures.end());  // sky
    EXPECT_NE(std::find(textures.begin(), textures.end(), mScene->GetAtlases()[1].get()), textures.end());  // hill
    EXPECT_FALSE(mScene->GetBounds().IsEmpty());

    // The conversation overlay comes from the HUD pieces and shows in conversation mode only.
    auto const& screen = mScene->GetScreenSprites()->mChildren;
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_EQ(screen.front()->mTexture.get(), mScene->GetAtlases()[0].get());
    EXPECT_FALSE(screen.front()->mVisible);
    mScene->SetConversationMode(true, nullptr);
    EXPECT_TRUE(screen.front()->mVisible);
}


// Everything a scene file's main chunk does to "scene" stays with the scene it loads; a file that
// fails after doing the same leaves the scene that was loaded as it was.
TEST_F(SceneTest, WhatTheFilesMainChunkDoesToTheSceneStaysWithIt) {
    AddRoom();
    AddPng("quest/more.png", 32, 8, Solid(255, 255, 255));
    AddFile("quest/more.xml", Atlas("more.png", {"sky"}));
    std::string const chunk = R"(
scene:SetRoomScale(100, 500, 0.5, 2)
scene:SetMode(MODE.DIALOG)
scene:SetCameraMargin({ x = 30, y = 40 })
scene:ConversationMode(true)
atlas_loaded = scene:LoadAtlas('more.xml')
scene:LoadGround('room')
scene:DoPopup('gfx', 'title', 'body')
early = scene:Spawn({ name = 'EARLY' })
)";
    AddFile("quest/busy.lua", chunk + "scene_spec = { bg_image = 'sky', actorlist = { { name = 'LISTED' } } }\n");
    AddFile("quest/broken.lua", chunk + "error('broken after all that')\n");
    ASSERT_TRUE(mScene->LoadSceneByName("busy"));
    EXPECT_FLOAT_EQ(mScene->ComputeRoomScale(300), 1.25f);
    EXPECT_EQ(mScene->GetMode(), MODE::DIALOG);
    EXPECT_EQ(mScene->GetCameraMargin(), tVector2<float>(30, 40));
    EXPECT_TRUE(mScene->IsConversationMode());
    EXPECT_EQ(Global(*mScene, "atlas_loaded"), "true");
    ASSERT_EQ(mScene->GetAtlases().size(), 1u);  // the room has no HUD pieces atlas
    ASSERT_EQ(mScene->GetWorldSprites()->mChildren.size(), 1u);  // the picture is the atlas frame
    EXPECT_EQ(mScene->GetWorldSprites()->mChildren.front()->mTexture.get(), mScene->GetAtlases()[0].get());
    EXPECT_EQ(mScene->GetGround().GetPolys().size(), 2u);
    EXPECT_TRUE(mScene->IsPopupPending());
    ASSERT_NE(mScene->GetActorByName("EARLY"), nullptr);
    EXPECT_NE(mScene->GetActorByName("LISTED"), nullptr);
    EXPECT_EQ(Run(*mScene, "assert(scene.EARLY == early and early.name == 'EARLY')"), "");

    ASSERT_TRUE(mScene->LoadSceneByName("room"));
    gSceneErrors.clear();
    EXPECT_FALSE(mScene->LoadSceneByName("broken"));
    EXPECT_EQ(gSceneErrors.size(), 1u);
    EXPECT_EQ(mScene->GetName(), "room");
    EXPECT_FLOAT_EQ(mScene->ComputeRoomScale(300), 1.0f);
    EXPECT_EQ(mScene->GetMode(), MODE::NONE);
    EXPECT_EQ(mScene->GetCameraMargin(), tVector2<float>(140, 140));
    EXPECT_FALSE(mScene->IsConversationMode());
    EXPECT_FALSE(mScene->IsPopupPending());
    EXPECT_TRUE(mScene->GetAtlases().empty());
    EXPECT_EQ(mScene->GetActorByName("EARLY"), nullptr);
    EXPECT_EQ(mScene->GetActors().size(), 2u);
    EXPECT_EQ(Run(*mScene, "assert(scene.HERO and scene.DOOR and early == nil)"), "");
    EXPECT_EQ(mScene->grabstring(str("door_label")), "Front door");
}

}  // namespace
