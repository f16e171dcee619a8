// TPolySprite: the actor's image drawn on the actor's quad.
#include "actors/polysprite.h"

#include <cstdint>

#include "actors/girl.h"

// Leaves the drawing to the actor, passing itself and the parent's spec, while visible and not
// cleared. The class id comes from a function's address, so it only serves comparisons within one
// run.
int TPolySprite::ClassId() { return static_cast<int>(reinterpret_cast<intptr_t>(&TPolySprite::ClassId)); }

std::shared_ptr<TPolySprite> TPolySprite::Create(tGirl* actor, int32_t layer) {
    return Own(new TPolySprite(actor, layer));
}

void TPolySprite::Draw(TDrawSpec const& parentSpec, int32_t /*depth*/) {
    if (!m_actor || !mVisible) return;
    std::shared_ptr<TSprite> self = mSelf.lock();
    m_actor->DrawPoly(self, parentSpec);
}
