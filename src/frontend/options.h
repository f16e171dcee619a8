// TOptions: the root window of the options dialog. It shows the current player's settings when
// it opens, changes the sound volumes live while a volume slider moves (with a sample sound of
// that group when the slider is let go) and stores the sliders in the player's preferences when
// the dialog's script calls "SaveVolumes".
#pragma once

#include "binding/zrclassreg.h"
#include "frontend/frontendscript.h"
#include "windows/window.h"

QM_DECLARE_WINDOW_FACTORY(TOptions)

class TOptions : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TOptions)
public:
    ZR_DECLARE_AUTOREG
    TOptions();
    ~TOptions() override;

    void PostChildrenInit(TWindowStyle& style) override;
    bool OnMessage(TMessage* message) override;

    void SaveVolumes();

private:
    tWindowGlobals m_Globals;
};
