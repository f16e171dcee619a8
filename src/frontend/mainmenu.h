// TMainMenu: the root window of the main menu dialog. It stops the game's audio and plays the
// menu music (TMenuMusic, which goes on under the screens the menu opens), greets the current player, enables only the buttons that make sense (player
// buttons need a player, "load_game" a saved game, "moregames" the cross-sell file) and brackets
// the menu's time for the session metrics.
#pragma once

#include "binding/zrclassreg.h"
#include "frontend/frontendscript.h"
#include "windows/window.h"

QM_DECLARE_WINDOW_FACTORY(TMainMenu)

class TMainMenu : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TMainMenu)
public:
    ZR_DECLARE_AUTOREG
    TMainMenu();
    ~TMainMenu() override;

    void PostChildrenInit(TWindowStyle& style) override;

    // The script's "SetWelcomeName": the greeting and the player-dependent buttons again.
    void SetWelcomeName();
    void SetWindowEnable(char const* name, bool on);

private:
    tWindowGlobals m_Globals;
};
