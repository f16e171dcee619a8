// TPartySprite: an actor's particle effect drawn at its sprite's place in the tree.
#include "actors/partysprite.h"

#include "actors/girl.h"

std::shared_ptr<TSprite> TPartySprite::Create(tGirl* actor, int layer) {
    return Own(new TPartySprite(actor, layer));
}

void TPartySprite::Draw(TDrawSpec const& /*parentSpec*/, int32_t /*depth*/) {
    if (m_pActor) m_pActor->DrawParty();
}
