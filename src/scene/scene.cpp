// tScene: construction, the scene slots and the class record.
#include "scene/scene.h"

#include "animation/animatedsprite.h"
#include "animation/animatedtexture.h"
#include "graphics/sprite.h"
#include "lua/script.h"
#include "text/textgraphic.h"

namespace {
tScene* gMainScene = nullptr;
tScene* gSubScene = nullptr;
}  // namespace

void tTextGraphicDeleter::operator()(TTextGraphic* text) const { TTextGraphic::Destroy(text); }

tScene** TheScene() { return &gMainScene; }
tScene** SubScene() { return &gSubScene; }
tScene** ActiveScene() { return gSubScene ? &gSubScene : &gMainScene; }

tClassInfo tScene::civ = {"tScene", &tScene::Factory, &tScene::LuaAdd, nullptr};
static tClassInfoAutoReg gSceneReg(&tScene::civ);

TStringTable tScene::s_SpeechTable;
bool tScene::s_SpeechTableLoaded = false;
float g_BGVoxAlpha = 1.0f;

baseObj* tScene::Factory() { return new tScene(); }

tScene::tScene() { m_classInfo = &civ; }

tScene::~tScene() { DumpScene(); }

bool tScene::HasSubScene() const { return gSubScene && gSubScene != this; }

