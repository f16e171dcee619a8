// TChoosePlayer: the player-selection dialog's window. It hands the player names to the
// dialog's script ("UpdatePlayerChoices"), which makes one button per player, and tells the
// script which of those buttons is on.
#pragma once

#include "binding/zrclassreg.h"
#include "foundation/str.h"
#include "frontend/frontendscript.h"
#include "windows/window.h"

QM_DECLARE_WINDOW_FACTORY(TChoosePlayer)

class TChoosePlayer : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TChoosePlayer)
public:
    ZR_DECLARE_AUTOREG
    // The dialog offers this many players at most ("button0" to "button9").
    static constexpr int kMaxChoices = 10;

    TChoosePlayer();
    ~TChoosePlayer() override;

    void PostChildrenInit(TWindowStyle& style) override;

    void SetPlayerChoices();
    int GetCurrentSelectedUser();
    str GetSelectedPlayerName();

private:
    tWindowGlobals m_Globals;
};
