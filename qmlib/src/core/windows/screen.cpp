// TScreen: the bottom modal window.
#include "windows/screen.h"

#include "graphics/framerenderer.h"
#include "windows/windowmanager.h"

// Fills the viewport while this window is the top modal, then hands the manager's screen target,
// if there is one, to the renderer; without a manager or a renderer nothing is drawn.
QM_IMPLEMENT_WINDOW_CLASS(TScreen, TModalWindow)

TScreen::TScreen() {
    SetName("_screen_");
    AddFlagBits(kOpaque | kCachedLayer);
}

void TScreen::Draw() {
    TWindowManager* manager = TWindowManager::GetInstance();
    TFrameRenderer* renderer = TFrameRenderer::Get();
    if (!manager || !renderer) return;
    if (manager->GetTopModalWindow() == this) {
        TRect viewport;
        renderer->GetViewport(&viewport);
        renderer->FillRect(TURect(viewport), mFillColor);
    }
    if (manager->GetScreenTarget()) renderer->CopyToTarget(manager->GetScreenTarget());
}
