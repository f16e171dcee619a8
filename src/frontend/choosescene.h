// TChooseScene: the scene-choice screen's window. It hands the scene list to the dialog's script
// ("UpdateSceneList") and registers the script functions that jump to a scene.
#pragma once

#include "binding/zrclassreg.h"
#include "windows/window.h"

QM_DECLARE_WINDOW_FACTORY(TChooseScene)

class TChooseScene : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TChooseScene)
public:
    ZR_DECLARE_AUTOREG
    TChooseScene();
    ~TChooseScene() override;

    void PostChildrenInit(TWindowStyle& style) override;

    // The first "button%d" that is on; 0 when none is. Called on no window (the window is
    // gone), 0 as well.
    static int GetCurrentSelectedScene();

private:
    void SetSceneList();
};
