// TPartySprite: a sprite that draws an actor's particle effect at its own place in the scene's
// sprite tree (its layer order) instead of after the whole tree.
#pragma once

#include <memory>

#include "graphics/sprite.h"

class tGirl;

class TPartySprite : public TSprite {
public:
    TPartySprite(tGirl* actor, int32_t layer) : TSprite(layer), m_pActor(actor) {}
    ~TPartySprite() override = default;

    static std::shared_ptr<TSprite> Create(tGirl* actor, int layer);
    // Draws the actor's effect; the effect places itself, so spec and depth are not used.
    void Draw(TDrawSpec const& parentSpec, int32_t depth) override;

    tGirl* GetActor() const { return m_pActor; }
    // The actor drops its sprite's link when it goes away.
    void ClearActor() { m_pActor = nullptr; }

private:
    tGirl* m_pActor;
};
