// TPolySprite: a sprite that holds its actor and draws the actor's image as a free quad whose
// corners the actor keeps (the speech text rendered onto a sign, a page or a screen).
#pragma once

#include <memory>

#include "graphics/sprite.h"

class tGirl;

class TPolySprite : public TSprite {
public:
    TPolySprite(tGirl* actor, int32_t layer) : TSprite(layer), m_actor(actor) {}

    static int ClassId();
    char const* GetTypeName() const override { return "TPolySprite"; }
    bool IsKindOf(int id) const override { return id == ClassId() || TSprite::IsKindOf(id); }
    static std::shared_ptr<TPolySprite> Create(tGirl* actor, int32_t layer);
    void Draw(TDrawSpec const& parentSpec, int32_t depth) override;
    // The actor lets go of the sprite: from then on it draws nothing.
    void ClearActor() { m_actor = nullptr; }

private:
    tGirl* m_actor;
};
