// The game's modal dialog and its closing transitions.
#include "ui/zrmodalwindow.h"

#include "audio/sfxmanager.h"
#include "lua/message.h"
#include "ui/transitionwindow.h"
#include "util/zrlog.h"
#include "windows/windowmessage.h"

// Turns close requests into transitions of the dialog's sliding child window. OnMessage recognises
// two message names and passes other messages to TModalWindow. The child later posts the real
// close message to this dialog.
QM_IMPLEMENT_WINDOW_CLASS(zrModalWindow, TModalWindow)
ZR_IMPLEMENT_AUTOREG(zrModalWindow, "zrModalWindow")

tTransitionWindow* zrModalWindow::FindTransition() {
    // The name alone is not enough, because tAnimatedWindow also calls itself "transition"; the
    // cast rejects it.
    return ::GetCast<tTransitionWindow>(GetChildWindow("transition", -1));
}

bool zrModalWindow::OnMessage(TMessage* message) {
    str name = GetMessageName(message);
    if (name == "quickclose") {
        // Without a transition window the message falls through to TModalWindow.
        if (tTransitionWindow* transition = FindTransition()) {
            transition->SetMode(kModeCloseNow);
            return true;
        }
    } else if (name == "startclose") {
        return StartClose();
    }
    return TModalWindow::OnMessage(message);
}

bool zrModalWindow::StartClose() {
    if (tTransitionWindow* transition = FindTransition()) {
        g_SFXManager.PlaySFX("audio/sfx/dialog_slide", false);
        transition->SetMode(kModeMovingOut);
        return true;
    }
    LOGFAIL("No transition window! Just closing!");
    // With nothing to slide out, the dialog sends itself the close message that the transition
    // would have posted.
    TMessage* close = NewWindowMessage(TMessage::kCloseWindow, GetIdString());
    SetMessageTarget(close, this);
    SendWindowMessage(close);
    return true;
}
