// tBGPlane: one background picture of a scene shown as sprites on one layer: a single sprite,
// or, when the picture is 1024 pixels or more wide or high, tiles of at most 1024x1024 cut from
// a software copy of the picture (column by column, each tile its own sprite and texture). The
// software copy goes once the tiles are made (a rebuild reads the picture again): no frame draws
// it. A value type: copies share the sprites and the texture.
#pragma once

#include <memory>
#include <vector>

#include "binding/zrenums.h"
#include "foundation/str.h"

class TSprite;
class TTexture;

class tBGPlane {
public:
    static constexpr int kMaxTileSize = 1024;

    struct tRectI {
        int x = 0, y = 0, w = 0, h = 0;
    };

    tBGPlane() = default;
    ~tBGPlane();
    tBGPlane(tBGPlane const&) = default;
    tBGPlane& operator=(tBGPlane const&) = default;

    // Used before loading.
    void SetBlendMode(BLENDMODE mode) { m_blendMode = mode; }
    // Loads the picture and builds the sprites; false (logged) when the picture is missing.
    bool LoadFile(str file, int layer);
    // Builds the sprites again from the texture (after a texture loss); the old sprites leave
    // their holder first.
    bool ReloadFile();
    void AddPartsToSpriteHolder(std::shared_ptr<TSprite> holder);
    void RemovePartsFromSpriteHolder();

    str const& GetFile() const { return m_file; }
    tRectI const& GetRect() const { return m_rect; }
    int GetLayer() const { return m_layer; }
    BLENDMODE GetBlendMode() const { return m_blendMode; }
    bool IsTiled() const { return m_bTiled; }
    std::vector<std::shared_ptr<TSprite>> const& GetParts() const { return m_parts; }
    std::shared_ptr<TTexture> const& GetTexture() const { return m_texture; }

private:
    bool MakeSingleSprite();
    bool MakeTiles(TTexture& picture);

    str m_file;
    tRectI m_rect;
    int m_layer = 0;
    BLENDMODE m_blendMode = BLENDMODE_NORMAL;
    bool m_bTiled = false;
    std::vector<std::shared_ptr<TSprite>> m_parts;
    std::shared_ptr<TTexture> m_texture;  // the picture's texture; none for a tiled plane
};
