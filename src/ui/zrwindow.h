// zrWindow: the game's base window. Hovering it claims the game's mouse window; leaving it, or
// destroying it, gives the claim up when it still holds it.
#pragma once

#include "binding/zrclassreg.h"
#include "windows/window.h"

QM_DECLARE_WINDOW_FACTORY(zrWindow)

class zrWindow : public TWindow {
    QM_DECLARE_WINDOW_CLASS(zrWindow)
public:
    ZR_DECLARE_AUTOREG
    zrWindow() = default;
    ~zrWindow() override;

    bool OnMouseMove(TPoint const& point) override;
    bool OnMouseLeave() override;
};

// The window the pointer hovers, as the game's windows claim it (null when none does).
void SetMouseWindow(TWindow* window);
// Clears the claim only when window holds it.
void DropMouseWindowClaim(TWindow* window);
TWindow* GetMouseWindowClaim();
