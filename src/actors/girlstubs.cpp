// Placeholders of the actor operations not built yet.
#include "actors/girl.h"
#include "actors/girlscene.h"

tClassInfo tGirl::civ = {"tGirl", &tGirl::Factory, &tGirl::LuaAdd, nullptr};
static tClassInfoAutoReg gGirlReg(&tGirl::civ);

DIR Dir8FromAngle(float) { return DIR::S; }
DIR Dir4FromAngle(float) { return DIR::S; }
DIR DirFromVector(tVector2<float> const&) { return DIR::S; }
float AngleFromVector(tVector2<float> const&) { return 0; }
DIR MirrorDir(DIR d) { return d; }
char const* DirName(DIR) { return ""; }
baseObj* tGirl::Factory() { return new tGirl; }
void tGirl::LuaAdd(zrLua&) {}
tGirl* tGirl::SuperFactory(zrLua& L) {
    tGirl* g = new tGirl;
    g->CreateLuaObj(L);
    return g;
}
tGirl::tGirl() { m_classInfo = &civ; }
tGirl::~tGirl() = default;
void tGirl::Draw() {}
str tGirl::GetNameStr() const { return m_name; }
lua_State* tGirl::GenerateThread() { return nullptr; }
void tGirl::ResumeHelper(int) {}
void tGirl::RunScript(RESUME) {}
RESUME tGirl::IsTimeToRunScript() { return RESUME::NONE; }
void tGirl::Signal() {}
void tGirl::CallPointAtFn(bool) {}
void tGirl::Update() {}
void tGirl::OnMouseDown(TPoint const&) {}
void tGirl::OnMouseUp(TPoint const&) {}
void tGirl::OnMouseMove(TPoint const&) {}
void tGirl::AddFlag(AFLAG) {}
void tGirl::ClearFlag(AFLAG) {}
bool tGirl::TestFlag(AFLAG) const { return false; }
void tGirl::SetMode(MODE m) { m_mode = m; }
tVector2<float> tGirl::GetScreenPosition() const { return m_position; }
void tGirl::SetFinalTarget(tVector2<float> p, str label) { m_finalTarget = p; m_targetLabel = label; }
void tGirl::WalkToXY(tVector2<float>) {}
void tGirl::StopWalking() {}
void tGirl::JumpToPoint(tVector2<float>) {}
void tGirl::JumpToNamedPoint(str) {}
void tGirl::ComputePathToTarget() {}
void tGirl::WalkToTarget() {}
void tGirl::UpdateFacing() {}
void tGirl::MoveAndCollide() {}
char const* tGirl::GetPolyName() const { return nullptr; }
float tGirl::GetWalkSpeed() const { return m_walkSpeed; }
float tGirl::GetBGScale() const { return 1; }
tVector2<float> tGirl::GetEffectiveScale() const { return m_scale; }
void tGirl::SetFacingImmediate(DIR) {}
void tGirl::SetFacingByActor(tGirl*) {}
void tGirl::LoadZone(str) {}
void tGirl::AssignZone(tMesh*) {}
void tGirl::DumpZone() {}
bool tGirl::GetZonePoint(str, tVector2<float>&) const { return false; }
bool tGirl::HasZoneWalkToPoint(tVector2<float>*) const { return false; }
tVector2<float> tGirl::GetZoneWalkToPoint() const { return m_position; }
void tGirl::UpdateZoneTransform() {}
void tGirl::RegisterAnimFile(str) {}
void tGirl::RegisterAnimFileFromLua(zrLua&, int) {}
void tGirl::UnregisterAnimFile(str) {}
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
void tGirl::SetPolygon(tVector2<float>, tVector2<float>, tVector2<float>, tVector2<float>) {}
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
int tGirl::lf_Spawn(zrLua&) { return 0; }
int tGirl::lf_StartProc(zrLua&) { return 0; }
int tGirl::lf_WalkTo(zrLua&) { return 0; }
int tGirl::lf_FaceActor(zrLua&) { return 0; }
int tGirl::lf_ModifySaySpec(zrLua&) { return 0; }
int tGirl::lf_AddFlag(zrLua&) { return 0; }
int tGirl::lf_ClearFlag(zrLua&) { return 0; }
int tGirl::lf_TestFlag(zrLua&) { return 0; }
int CallGirlHandler(tGirl*, tGirl*, char const*) { return 0; }
tGirl* SpawnGirl(tGirlScene&, zrLua&, tVector2<float>) { return nullptr; }

void tTextSpec::Wipe() {}
void tTextSpec::ModifyFromLua(zrLuaTable&) {}
int tTextSpec::GetBubbleField(zrLuaTable&) { return 0; }
int tTextSpec::PickBubbleDef(str const&) const { return 0; }
str tTextSpec::OutlineDesc(TColor const*) const { return str(); }
