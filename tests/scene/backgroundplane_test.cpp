// Background planes: pictures below 1024 pixels are one sprite, larger ones are cut into tiles
// of at most 1024x1024, column by column, each placed where its part of the picture stands.
#include <gtest/gtest.h>

#include <string>

#include "../gl/glfixture.h"
#include "../graphics/imagefiles.h"
#include "graphics/assetmanager.h"
#include "graphics/sprite.h"
#include "gfx/bestref.h"
#include "scene/backgroundplane.h"

namespace {

// Red left of x = 1024, blue from there on, green from y = 1024 down: each tile's corner shows
// which part of the picture it was cut from.
TRgba Quadrant(int x, int y) {
    if (y >= 1024) return Solid(0, 255, 0);
    return x < 1024 ? Solid(255, 0, 0) : Solid(0, 0, 255);
}

class BackgroundPlaneTest : public GLTest {
protected:
    TAssetManager registry;
    TMemoryImages files;
};

struct Tile {
    int x, y, w, h;
};

TEST_F(BackgroundPlaneTest, PicturesAreCutIntoTilesOfAtMost1024) {
    struct Case {
        int w, h;
        bool tiled;
        std::vector<Tile> tiles;
    };
    Case const cases[] = {
        {1023, 1023, false, {{0, 0, 1023, 1023}}},
        {1024, 10, true, {{0, 0, 1024, 10}}},
        {2000, 700, true, {{0, 0, 1024, 700}, {1024, 0, 976, 700}}},
        {2048, 1100, true, {{0, 0, 1024, 1024}, {0, 1024, 1024, 76}, {1024, 0, 1024, 1024}, {1024, 1024, 1024, 76}}},
    };
    int n = 0;
    for (Case const& c : cases) {
        std::string name = "bg/plane" + std::to_string(n++);
        files.Add(name + ".png", WritePng(c.w, c.h, Quadrant));
        tBGPlane plane;
        plane.SetBlendMode(BLENDMODE_ADD);
        ASSERT_TRUE(plane.LoadFile(str(name.c_str()), 7)) << name;
        EXPECT_EQ(plane.IsTiled(), c.tiled) << c.w << "x" << c.h;
        EXPECT_EQ(plane.GetRect().w, c.w);
        EXPECT_EQ(plane.GetRect().h, c.h);
        ASSERT_EQ(plane.GetParts().size(), c.tiles.size()) << c.w << "x" << c.h;
        for (size_t i = 0; i < c.tiles.size(); ++i) {
            TSprite& part = *plane.GetParts()[i];
            Tile const& tile = c.tiles[i];
            EXPECT_EQ(part.mLayer, 7);
            ASSERT_NE(part.mTexture, nullptr);
            EXPECT_EQ(int(part.mTexture->GetWidth()), tile.w) << c.w << "x" << c.h << " tile " << i;
            EXPECT_EQ(int(part.mTexture->GetHeight()), tile.h) << c.w << "x" << c.h << " tile " << i;
            EXPECT_TRUE(part.mDrawSpec.mFlags & TDrawSpec::kCentreIsPivot);
            EXPECT_FLOAT_EQ(part.mDrawSpec.mCentre.x, float(-tile.x));
            EXPECT_FLOAT_EQ(part.mDrawSpec.mCentre.y, float(-tile.y));
            EXPECT_EQ(part.mDrawSpec.mBlendMode, BLENDMODE_ADD);
            if (c.tiled) {
                TRgba expected = Quadrant(tile.x, tile.y);
                EXPECT_TRUE(ColourNear(Texel(*part.mTexture, 0, 0), expected.r, expected.g, expected.b))
                    << c.w << "x" << c.h << " tile " << i;
            }
        }
    }
}

// The tiles of an opaque picture are known to be opaque (so they are drawn without blending);
// the software copy they were cut from is not kept.
TEST_F(BackgroundPlaneTest, TilesOfAnOpaquePictureAreOpaqueAndTheCopyGoes) {
    files.Add("bg/opaque.png", WritePng(2000, 700, Quadrant));
    files.Add("bg/holes.png", WritePng(2000, 700, [](int x, int y) { return x == 1500 ? Solid(0, 0, 255, 0) : Quadrant(x, y); },
                                       {PNG_COLOR_TYPE_RGB_ALPHA}));
    tBGPlane opaque, holes;
    ASSERT_TRUE(opaque.LoadFile("bg/opaque", 0));
    ASSERT_TRUE(holes.LoadFile("bg/holes", 0));
    ASSERT_EQ(opaque.GetParts().size(), 2u);
    ASSERT_EQ(holes.GetParts().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(opaque.GetParts()[i]->mTexture->GetTextureData()->HasFlag(TTextureData::kOpaqueTexels)) << i;
        EXPECT_FALSE(holes.GetParts()[i]->mTexture->GetTextureData()->HasFlag(TTextureData::kOpaqueTexels)) << i;
    }
    EXPECT_EQ(opaque.GetTexture(), nullptr);
    // A lock may change the texels: the tile is no longer known to be opaque.
    Texel(*opaque.GetParts()[0]->mTexture, 0, 0);
    EXPECT_FALSE(opaque.GetParts()[0]->mTexture->GetTextureData()->HasFlag(TTextureData::kOpaqueTexels));
}

TEST_F(BackgroundPlaneTest, AMissingPictureFails) {
    tBGPlane plane;
    EXPECT_FALSE(plane.LoadFile("bg/none", 0));
    EXPECT_TRUE(plane.GetParts().empty());
}

TEST_F(BackgroundPlaneTest, ReloadingReplacesTheSpritesInTheirHolder) {
    files.Add("bg/wide.png", WritePng(2000, 700, Quadrant));
    tBGPlane plane;
    ASSERT_TRUE(plane.LoadFile("bg/wide", 3));
    auto holder = TSprite::Create(0);
    auto other = TSprite::Create(0);
    holder->AddChild(other);
    plane.AddPartsToSpriteHolder(holder);
    ASSERT_EQ(holder->mChildren.size(), 3u);
    auto oldFirst = plane.GetParts()[0];

    ASSERT_TRUE(plane.ReloadFile());
    EXPECT_EQ(holder->mChildren.size(), 1u);  // only the sprite that is not the plane's
    EXPECT_EQ(oldFirst->mParent, nullptr);
    ASSERT_EQ(plane.GetParts().size(), 2u);
    EXPECT_NE(plane.GetParts()[0], oldFirst);
    plane.AddPartsToSpriteHolder(holder);
    EXPECT_EQ(holder->mChildren.size(), 3u);

    // A copy shares the sprites.
    tBGPlane copy = plane;
    EXPECT_EQ(copy.GetParts()[1], plane.GetParts()[1]);
}

}  // namespace
