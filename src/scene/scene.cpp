// tScene: construction, the scene slots, the class record and the game time.
#include "scene/scene.h"

#include "animation/animatedsprite.h"
#include "animation/animatedtexture.h"
#include "audio/sfxmanager.h"
#include "graphics/sprite.h"
#include "lua/script.h"
#include "scene/game.h"
#include "settings/metrics.h"
#include "text/textgraphic.h"

namespace {
// Holds the two scene slots and hands out their addresses, so a caller can replace a scene as well
// as read it. A sub-scene takes precedence whenever the active scene is asked for, which also
// decides the name the metrics record. Each new scene gets its text and drawing defaults here, and
// its destructor unloads it through DumpScene.
tScene* gMainScene = nullptr;
tScene* gSubScene = nullptr;
}  // namespace

void tTextGraphicDeleter::operator()(TTextGraphic* text) const { TTextGraphic::Destroy(text); }

tScene** TheScene() { return &gMainScene; }
tScene** SubScene() { return &gSubScene; }
tScene** ActiveScene() { return gSubScene ? &gSubScene : &gMainScene; }

namespace {
// The metrics' rows name the active scene.
str ActiveSceneName() {
    tScene* scene = *ActiveScene();
    return scene ? scene->GetName() : str();
}
}  // namespace

void DumpSubScene() {
    // The slot is cleared only after the delete, so while the destructor runs ActiveScene still
    // answers with the dying sub-scene.
    delete gSubScene;
    gSubScene = nullptr;
}

void DumpTheScene() {
    // The scene object stays in its slot, so callers afterwards find an unloaded scene there, not
    // null.
    if (gMainScene) gMainScene->DumpScene();
    g_SFXManager.DumpVox();
}

tClassInfo tScene::civ = {"tScene", &tScene::Factory, &tScene::LuaAdd, nullptr};
static tClassInfoAutoReg gSceneReg(&tScene::civ);

TStringTable tScene::s_SpeechTable;
bool tScene::s_SpeechTableLoaded = false;
float g_BGVoxAlpha = 1.0f;

baseObj* tScene::Factory() { return new tScene(); }

tScene::tScene() {
    m_classInfo = &civ;
    MET_SetActiveSceneNameSource(&ActiveSceneName);
    m_saySpec.m_box[0] = 0;
    m_saySpec.m_box[1] = 0;
    m_saySpec.m_box[2] = 800;
    m_saySpec.m_box[3] = 600;
    m_saySpec.m_flags = TTextGraphic::kCentre | TTextGraphic::kCentreVertical;
    m_saySpec.m_font = str("fonts/arial.mvec");
    m_saySpec.m_lineHeight = 20;
    m_saySpec.m_color = TColor(1, 1, 1, 1);
    m_saySpec.m_fixed = false;
    m_saySpec.m_bubbleFlags = BUBBLE_SHOW;
    m_saySpec.m_outlineColor = TColor(0, 0, 0, 1);
    m_saySpec.m_outlineSize = 2;
    m_drawEnv = TDrawSpec(TVec2(0, 0), 1, 1, 0);
}

tScene::~tScene() { DumpScene(); }

// The in-game window counts the game steps.
int tScene::GetGameTime() { return TGame::GetGameTime(); }

// False on the sub-scene itself, so the input checks that hold back the main scene let the
// sub-scene through.
bool tScene::HasSubScene() const { return gSubScene && gSubScene != this; }

