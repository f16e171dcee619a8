// The click interceptor.
#include "scene/intercept.h"

#include "scene/game.h"
#include "util/zrlog.h"
#include "windows/windowstyle.h"
#include "world/tgamestate.h"

QM_IMPLEMENT_WINDOW_CLASS(tIntercept, zrWindow)
ZR_IMPLEMENT_AUTOREG(tIntercept, "tIntercept")

void tIntercept::Init(TWindowStyle& style) {
    TWindow::Init(style);
    str maskName = style.GetString("mask", "");
    if (!maskName.empty()) m_Mask.Load(maskName);
}

bool tIntercept::OnMouseDown(TPoint const& point) {
    // Any click here puts the held item away, claimed or not.
    ReleaseInventory();
    // An actor waiting for a click takes it, wherever it falls.
    if (TGame::GameGrabsClicks() || !TestMousePoint(point)) return false;
    LOGIT("tIntercept[%s]::OnMouseDown(%d, %d)\n", GetName().c_str(), point.x, point.y);
    return true;
}

bool tIntercept::OnMouseUp(TPoint const& point) {
    if (TestMousePoint(point)) LOGIT("tIntercept[%s]::OnMouseUp(%d, %d)\n", GetName().c_str(), point.x, point.y);
    return false;
}

bool tIntercept::OnMouseMove(TPoint const& point) { return TestMousePoint(point); }

bool tIntercept::OnMouseLeave() {
    LOGIT("tIntercept[%s]::OnMouseLeave()\n", GetName().c_str());
    return zrWindow::OnMouseLeave();
}
