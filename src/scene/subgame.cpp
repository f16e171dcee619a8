// tSubGame: the sub-scene's window.
#include "scene/subgame.h"

#include <algorithm>

#include "gfx/drawscope.h"
#include "scene/game.h"
#include "scene/scene.h"

// Ties a window to whatever sub-scene exists at the moment. Each handler fetches it anew through
// SubScene() and does nothing without one, so no scene pointer is kept here between calls.
QM_IMPLEMENT_WINDOW_CLASS(tSubGame, zrWindow)
ZR_IMPLEMENT_AUTOREG(tSubGame, "tSubGame")

void tSubGame::Init(TWindowStyle& style) {
    TWindow::Init(style);
    StartWindowAnimation(20, true, true, false);
}

void tSubGame::PostChildrenInit(TWindowStyle& style) { zrWindow::PostChildrenInit(style); }

// Stepping the scene twice per tick would double the speed of its fixed-step slides. Without
// g_pGame this window does the stepping.
bool tSubGame::StepsSubScene() const { return !g_pGame || g_pGame->FindParentModal() != FindParentModal(); }

bool tSubGame::OnTaskAnimate() {
    tScene* sub = *SubScene();
    if (sub && StepsSubScene()) sub->Update();
    return true;
}

void tSubGame::Draw() {
    tScene* sub = *SubScene();
    if (!sub) return;
    tVector2<float> const pos = sub->GetScreenPosition();
    tVector2<float> const size = sub->GetScreenSize();
    SetWindowPos(int(pos.x), int(pos.y));
    // Negative sizes are raised to 0 first, since converting a negative float to unsigned is
    // undefined.
    SetWindowSize(unsigned(std::max(0.0f, size.x)), unsigned(std::max(0.0f, size.y)));
    zrTBegin2d scope;
    if (!scope.Began()) return;
    sub->Draw();
    scope.Done();
}

bool tSubGame::OnMouseDown(TPoint const& point) {
    tScene* sub = *SubScene();
    return sub ? sub->OnMouseDown(point) : false;
}

bool tSubGame::OnMouseMove(TPoint const& point) {
    tScene* sub = *SubScene();
    return sub ? sub->OnMouseMove(point) : false;
}
