// zrModalWindow: the game's modal dialog. "startclose" slides it out through its transition
// window before it closes; "quickclose" closes it without the slide.
#pragma once

#include "binding/zrclassreg.h"
#include "windows/modalwindow.h"

class tTransitionWindow;

QM_DECLARE_WINDOW_FACTORY(zrModalWindow)

class zrModalWindow : public TModalWindow {
    QM_DECLARE_WINDOW_CLASS(zrModalWindow)
public:
    ZR_DECLARE_AUTOREG
    zrModalWindow() = default;
    ~zrModalWindow() override = default;

    bool OnMessage(TMessage* message) override;

private:
    // The window named "transition" in this tree, when it is a transition window.
    tTransitionWindow* FindTransition();
    bool StartClose();
};
