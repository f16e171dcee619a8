// tBGPlane: loading a background picture and cutting it into sprites.
#include "scene/backgroundplane.h"

#include "graphics/sprite.h"
#include "graphics/texture.h"

tBGPlane::~tBGPlane() = default;

bool tBGPlane::LoadFile(str file, int layer) {
    m_file = file;
    m_layer = layer;
    return false;
}

bool tBGPlane::ReloadFile() { return false; }
bool tBGPlane::MakeSingleSprite() { return false; }
bool tBGPlane::MakeTiles() { return false; }

void tBGPlane::AddPartsToSpriteHolder(std::shared_ptr<TSprite> holder) {
    for (auto const& part : m_parts) holder->AddChild(part);
}

void tBGPlane::RemovePartsFromSpriteHolder() {}
