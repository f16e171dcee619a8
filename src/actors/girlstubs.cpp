// Placeholders of the actor operations not built yet.
#include "actors/girl.h"
#include "actors/girlscene.h"


// Gives most of the actor's drawing, animation, speech and particle operations empty bodies, so
// calling them changes nothing. The queries return fixed answers: PlayAnim reports failure,
// GetSceneSpriteHolder is null, and IsPartyDone is true, so a coroutine waiting on ON_PARTY is
// resumed at its next test instead of hanging. SetDepthValue and SetDepthMode do store their
// argument; MoveAndCollide reads the mode to choose the depth it sets.
void tGirl::Draw() {}
void tGirl::CreateAnimSprite() {}
void tGirl::DumpAnimSprite() {}
void tGirl::DumpImageSprite() {}
void tGirl::SelectAnimFile(str) {}
void tGirl::LoadImage(str) {}
bool tGirl::PlayAnim_LL(str) { return false; }
bool tGirl::PlayAnim(str) { return false; }
void tGirl::SetAppropriateAnim() {}
bool tGirl::HasGraphics() const { return false; }
tVector2<float> tGirl::GetImageSize() const { return {}; }
void tGirl::ClearEmotion() {}
void tGirl::SetDepthValue(int v) { m_depthValue = v; }
void tGirl::SetDepthMode(DEPTH m) { m_depthMode = m; }
std::shared_ptr<TSprite> tGirl::GetSceneSpriteHolder() const { return nullptr; }
void tGirl::UpdateImage() {}
void tGirl::DrawPoly(std::shared_ptr<TSprite> const&, TDrawSpec const&) {}
void tGirl::LoadPartyDepth(str, int) {}
void tGirl::LoadPartyContainer(str) {}
void tGirl::DumpParty() {}
bool tGirl::IsPartyDone() const { return true; }
void tGirl::UpdateParty(unsigned) {}
void tGirl::DrawParty() {}
void tGirl::SayID(str, int) {}
void tGirl::SayRawEx(str, int, bool) {}
void tGirl::StopTalk() {}
void tGirl::StopMouth() {}
void tGirl::UpdateText() {}
void tGirl::ModifySaySpec(zrLuaTable&) {}
void tGirl::DumpText() {}
void tGirl::GenerateTextBubble() {}
void tGirl::UpdateTextBubble() {}
void tGirl::DrawTextA() {}
void tGirl::UpdateTextAsChild(std::shared_ptr<TSprite> const&) {}
void tGirl::TextToImage(int, int) {}
void tGirl::AltTextToImage() {}
void tGirl::ReloadTextures() {}

