// The player-selection window.
#include "frontend/chooseplayer.h"

#include "binding/zrluastring.h"
#include "frontend/frontendwindows.h"
#include "settings/settings.h"

// Links the saved players to the dialog's script by building a Lua call from the settings and
// running it. The constructor binds the script functions, so they are in place before
// PostChildrenInit sends the first list. The script can call SetPlayerChoices again to refresh it.
QM_IMPLEMENT_WINDOW_CLASS(TChoosePlayer, TWindow)
ZR_IMPLEMENT_AUTOREG(TChoosePlayer, "TChoosePlayer")

TChoosePlayer::TChoosePlayer() {
    m_Globals.Bind("SetPlayerChoices", this, &TChoosePlayer::SetPlayerChoices);
    m_Globals.Bind("GetCurrentSelectedUser", this, &TChoosePlayer::GetCurrentSelectedUser);
    m_Globals.Bind("GetSelectedPlayerName", this, &TChoosePlayer::GetSelectedPlayerName);
}

TChoosePlayer::~TChoosePlayer() { m_Globals.Release(); }

void TChoosePlayer::PostChildrenInit(TWindowStyle& style) {
    TWindow::PostChildrenInit(style);
    SetPlayerChoices();
}

void TChoosePlayer::SetPlayerChoices() {
    TSettings* settings = TSettings::GetInstance();
    int count = settings ? settings->GetNumUsers() : 0;
    str names("{");
    // Lua accepts a comma after the last table entry, so two players can go out as {"A","B",}.
    for (int i = 0; i < kMaxChoices && i < count; ++i) names += LuaStringLiteral(settings->GetUserName(i)) + ",";
    names += "}";
    // With no settings the script receives -1, 0 and an empty table.
    int current = settings ? settings->GetCurrentUser() : -1;
    RunFrontEndLua(str::getFormatted("UpdatePlayerChoices( %d, %d, %s )", current, count, names.c_str()));
}

int TChoosePlayer::GetCurrentSelectedUser() { return FirstButtonOn(this, kMaxChoices); }

str TChoosePlayer::GetSelectedPlayerName() {
    TSettings* settings = TSettings::GetInstance();
    // The button's number serves as the user's number, because the names were sent in user order.
    return settings ? settings->GetUserName(GetCurrentSelectedUser()) : str();
}
