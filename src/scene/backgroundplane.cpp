// tBGPlane: loading a background picture and cutting it into sprites of at most 1024x1024.
#include "scene/backgroundplane.h"

#include <algorithm>

#include "gfx/bestref.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "util/zrlog.h"

namespace {
// The draw spec of a plane's sprite: a tile at (x, y) has its pivot at (-x, -y).
void PlaceSprite(TSprite& sprite, int x, int y, BLENDMODE blend) {
    // This replaces the whole spec, so the flag, pivot and blend mode must be set after it. All
    // tiles are drawn at (0, 0), and the negative pivot moves each into place: a tile at x = 1024
    // has pivot x -1024 and so starts 1024 pixels to the right.
    sprite.mDrawSpec = TDrawSpec(TVec2(0, 0), 1, 1, 0);
    sprite.mDrawSpec.mFlags |= TDrawSpec::kCentreIsPivot;
    sprite.mDrawSpec.mCentre = TVec2(static_cast<float>(-x), static_cast<float>(-y));
    sprite.mDrawSpec.mBlendMode = static_cast<int32_t>(blend);
}
}  // namespace

tBGPlane::~tBGPlane() = default;

bool tBGPlane::LoadFile(str file, int layer) {
    m_file = file;
    // This first copy gives the size that decides between one sprite and tiles.
    m_texture = BestRefNotKept(file, SLOWEXT);
    if (!m_texture) {
        LOGFAIL("Failed to load %s\n", file.c_str());
        return false;
    }
    int width = static_cast<int>(m_texture->GetWidth());
    int height = static_cast<int>(m_texture->GetHeight());
    m_rect = tRectI{0, 0, width, height};
    m_layer = layer;
    // Both sides must be below the limit: a picture of exactly 1024x768 counts as tiled and
    // becomes one tile.
    if (width < kMaxTileSize && height < kMaxTileSize) {
        m_texture = BestRef(file, "");
        m_bTiled = false;
        if (!m_texture) {
            LOGFAIL("Failed to load %s\n", file.c_str());
            return false;
        }
    } else {
        m_bTiled = true;
    }
    return ReloadFile();
}

bool tBGPlane::ReloadFile() {
    // The old sprites must leave their holder before the list is cleared, as the list is what
    // finds them. The new ones are not attached here: the caller has to call
    // AddPartsToSpriteHolder again.
    RemovePartsFromSpriteHolder();
    m_parts.clear();
    if (!m_bTiled) return m_texture && MakeSingleSprite();
    // Right after LoadFile the copy it read is used; later rebuilds find m_texture empty and read
    // the file again. The local reference keeps the picture alive until the tiles are cut.
    std::shared_ptr<TTexture> picture = m_texture ? m_texture : BestRefNotKept(m_file, SLOWEXT);
    m_texture.reset();
    if (!picture) {
        LOGFAIL("Failed to load %s\n", m_file.c_str());
        return false;
    }
    return MakeTiles(*picture);
}

bool tBGPlane::MakeSingleSprite() {
    std::shared_ptr<TSprite> sprite = TSprite::Create(m_layer, m_texture);
    if (!sprite) {
        LOGFAIL("Failed to create sprite\n");
        return false;
    }
    PlaceSprite(*sprite, 0, 0, m_blendMode);
    m_parts.push_back(sprite);
    return true;
}

bool tBGPlane::MakeTiles(TTexture& picture) {
    int width = static_cast<int>(picture.GetWidth());
    int height = static_cast<int>(picture.GetHeight());
    bool alpha = picture.HasAlpha();
    // Column by column: every tile of one x from top to bottom, then the next x.
    for (int x = 0; x < width; x += kMaxTileSize) {
        // The last column and row take what is left: a width of 2500 gives tiles 1024, 1024 and
        // 452 wide.
        int tileWidth = std::min(width - x, kMaxTileSize);
        for (int y = 0; y < height; y += kMaxTileSize) {
            int tileHeight = std::min(height - y, kMaxTileSize);
            std::shared_ptr<TTexture> tile =
                TTexture::Create(static_cast<unsigned>(tileWidth), static_cast<unsigned>(tileHeight), alpha);
            std::shared_ptr<TSprite> sprite = tile ? TSprite::Create(m_layer, tile) : nullptr;
            if (!sprite) {
                LOGFAIL("Failed to create sprite\n");
                return false;
            }
            TRect source(x, y, x + tileWidth, y + tileHeight);
            picture.CopyPixels(0, 0, &source, tile);
            PlaceSprite(*sprite, x, y, m_blendMode);
            m_parts.push_back(sprite);
        }
    }
    return true;
}

void tBGPlane::AddPartsToSpriteHolder(std::shared_ptr<TSprite> holder) {
    if (!holder) return;
    for (auto const& part : m_parts) holder->AddChild(part);
}

void tBGPlane::RemovePartsFromSpriteHolder() {
    // Parts that were never attached are skipped. Copies of a plane share their sprites, so this
    // detaches them for every copy.
    for (auto const& part : m_parts)
        if (part->mParent) part->mParent->RemoveChild(part);
}
