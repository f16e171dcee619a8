// The HUD windows that connect the scene to the game screen's window tree: TOverhud draws the
// part of the active scene that must appear above the HUD; tInvAddWindow is a placeholder that
// the inventory's window descriptions can name.
#pragma once

#include "ui/zrwindow.h"

QM_DECLARE_WINDOW_FACTORY(TOverhud)

class TOverhud : public zrWindow {
    QM_DECLARE_WINDOW_CLASS(TOverhud)
public:
    ZR_DECLARE_AUTOREG
    TOverhud() = default;
    ~TOverhud() override = default;

    void Draw() override;
};

QM_DECLARE_WINDOW_FACTORY(tInvAddWindow)

class tInvAddWindow : public zrWindow {
    QM_DECLARE_WINDOW_CLASS(tInvAddWindow)
public:
    ZR_DECLARE_AUTOREG
    tInvAddWindow();
    ~tInvAddWindow() override;
};
