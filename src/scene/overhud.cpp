// TOverhud and tInvAddWindow: the HUD windows of the game screen.
#include "scene/overhud.h"

#include "gfx/drawscope.h"
#include "scene/scene.h"
#include "util/zrlog.h"

// TOverhud passes its drawing to whichever scene is active, inside a 2D drawing scope, while
// tInvAddWindow only logs its construction and destruction.
QM_IMPLEMENT_WINDOW_CLASS(TOverhud, zrWindow)
ZR_IMPLEMENT_AUTOREG(TOverhud, "TOverhud")

void TOverhud::Draw() {
    zrTBegin2d drawing;
    if (!drawing.Began()) return;
    // With both slots empty nothing is drawn, but Done is still reached.
    if (tScene* scene = *ActiveScene()) scene->DrawOverHud();
    drawing.Done();
}

QM_IMPLEMENT_WINDOW_CLASS(tInvAddWindow, zrWindow)
ZR_IMPLEMENT_AUTOREG(tInvAddWindow, "tInvAddWindow")

tInvAddWindow::tInvAddWindow() { LOGIT("tInvAddWindow()\n"); }
tInvAddWindow::~tInvAddWindow() { LOGIT("~tInvAddWindow()\n"); }
