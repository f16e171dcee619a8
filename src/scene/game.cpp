// TGame: the in-game window, its fixed game step and the HUD switches.
#include "scene/game.h"

#include "scene/scene.h"

QM_IMPLEMENT_WINDOW_CLASS(TGame, zrWindow)
ZR_IMPLEMENT_AUTOREG(TGame, "TGame")

TGame* g_pGame = nullptr;
tVector2<float> g_HUDOffset{0.0f, 0.0f};
bool gNeedMouseUpdate = false;
int g_DrawCount = 0;
int TGame::s_GameTime = 0;

TGame::TGame() {
    if (!g_pGame) g_pGame = this;
}

TGame::~TGame() {
    if (g_pGame == this) g_pGame = nullptr;
}

void TGame::Init(TWindowStyle& style) { zrWindow::Init(style); }
void TGame::PostChildrenInit(TWindowStyle& style) { zrWindow::PostChildrenInit(style); }
void TGame::Draw() {}
bool TGame::OnTaskAnimate() { return true; }
bool TGame::OnMouseDown(TPoint const&) { return false; }
bool TGame::OnMouseUp(TPoint const&) { return false; }
bool TGame::OnMouseMove(TPoint const& p) { return zrWindow::OnMouseMove(p); }
bool TGame::OnMouseLeave() { return zrWindow::OnMouseLeave(); }
bool TGame::OnKeyDown(char, unsigned int) { return false; }
bool TGame::OnKeyUp(char) { return false; }
void TGame::OnSetFocus(TWindow*) {}
void TGame::OnKillFocus(TWindow*) {}
void TGame::Update() { ++s_GameTime; }

bool tTRLTask::DoTask() { return true; }

int tScene::GetGameTime() { return TGame::GetGameTime(); }
