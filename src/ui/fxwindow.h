// TFXWindow: a window that shows one particle effect from a window description ("fx" names the
// effect, "posx"/"posy" offset its particles, "locx"/"locy" place it on the screen).
#pragma once

#include <memory>

#include "binding/zrclassreg.h"
#include "gfx/fxsprite.h"
#include "graphics/drawspec.h"
#include "windows/window.h"

QM_DECLARE_WINDOW_FACTORY(TFXWindow)

class TFXWindow : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TFXWindow)
public:
    ZR_DECLARE_AUTOREG
    TFXWindow();
    void PostChildrenInit(TWindowStyle& style) override;
    // Draws the effect where "locx"/"locy" put it; the window's own rectangle does not move it.
    void Draw() override;

    std::shared_ptr<TFxSprite> m_Sprite;
    TDrawSpec m_DrawSpec;
};
