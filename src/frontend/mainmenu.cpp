// The main menu window.
#include "frontend/mainmenu.h"

#include "audio/menumusic.h"
#include "audio/sfxmanager.h"
#include "files/file.h"
#include "frontend/frontendwindows.h"
#include "gfx/cursormanager.h"
#include "settings/metrics.h"
#include "settings/settings.h"
#include "text/textgraphic.h"
#include "widgets/text.h"
#include "world/tgamestate.h"

QM_IMPLEMENT_WINDOW_CLASS(TMainMenu, TWindow)
ZR_IMPLEMENT_AUTOREG(TMainMenu, "TMainMenu")

namespace {
char const* const kCrossSellFile = "xsell/xsell.xml";
// The front end's pointer: a game ends with whatever cursor its scene had last.
char const* const kMenuCursor = "cursor";
}  // namespace

// The game's effects and lines stop. The music plays on when it is the menu's own, which a
// screen of the menu left playing, so it runs on without a gap; other music stops for it.
TMainMenu::TMainMenu() {
    g_SFXManager.KillSFX();
    g_SFXManager.KillVox();
    g_SFXManager.KillBGVox();
    TMenuMusic::Play();
    m_Globals.Bind("SetWelcomeName", this, &TMainMenu::SetWelcomeName);
    // The first menu can come before the scene list has defined the cursors: the start-up's
    // pointer stays then, and the name is not taken for a cursor that is not there.
    if (gCursorManager.HasCursorDef(kMenuCursor)) gCursorManager.ActivateCursor(kMenuCursor);
    MET_BeginMainMenu();
}

TMainMenu::~TMainMenu() {
    m_Globals.Release();
    MET_EndMainMenu();
}

void TMainMenu::PostChildrenInit(TWindowStyle& style) {
    SetWelcomeName();
    TWindow::PostChildrenInit(style);
    if (!TFile::Exists(kCrossSellFile)) SetWindowEnable("moregames", false);
}

void TMainMenu::SetWelcomeName() {
    TSettings* settings = TSettings::GetInstance();
    if (settings && settings->GetNumUsers() > 0) {
        // The name as the player typed it, markup and all.
        SetChildText(this, "welcome", FrontEndString("welcome", LiteralText(settings->GetCurrentUserName())));
    } else {
        for (char const* name : {"welcome", "changeplayer", "load_game", "resume_game"}) SetWindowEnable(name, false);
    }
    SetWindowEnable("load_game", lf_IsSavedGamePresent());
}

void TMainMenu::SetWindowEnable(char const* name, bool on) { SetChildEnable(this, name, on); }
