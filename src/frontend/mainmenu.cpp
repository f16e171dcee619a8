// The main menu window.
#include "frontend/mainmenu.h"

#include "audio/sfxmanager.h"
#include "files/file.h"
#include "frontend/frontendwindows.h"
#include "settings/metrics.h"
#include "settings/settings.h"
#include "sound/sound.h"
#include "widgets/text.h"
#include "world/tgamestate.h"

QM_IMPLEMENT_WINDOW_CLASS(TMainMenu, TWindow)
ZR_IMPLEMENT_AUTOREG(TMainMenu, "TMainMenu")

namespace {
char const* const kMenuMusic = "audio/music/mainmenumusic";
char const* const kCrossSellFile = "xsell/xsell.xml";
}  // namespace

TMainMenu::TMainMenu() {
    g_SFXManager.KillAll();
    m_Music = TSound::Get(kMenuMusic, false, tSFXManager::kMusicGroup);
    if (m_Music) m_Music->Play(true);
    m_Globals.Bind("SetWelcomeName", this, &TMainMenu::SetWelcomeName);
    MET_BeginMainMenu();
}

TMainMenu::~TMainMenu() {
    m_Globals.Release();
    MET_EndMainMenu();
    m_Music.reset();
}

void TMainMenu::PostChildrenInit(TWindowStyle& style) {
    SetWelcomeName();
    TWindow::PostChildrenInit(style);
    if (!TFile::Exists(kCrossSellFile)) SetWindowEnable("moregames", false);
}

void TMainMenu::SetWelcomeName() {
    TSettings* settings = TSettings::GetInstance();
    if (settings && settings->GetNumUsers() > 0) {
        SetChildText(this, "welcome", FrontEndString("welcome", settings->GetCurrentUserName()));
    } else {
        for (char const* name : {"welcome", "changeplayer", "load_game", "resume_game"}) SetWindowEnable(name, false);
    }
    SetWindowEnable("load_game", lf_IsSavedGamePresent());
}

void TMainMenu::SetWindowEnable(char const* name, bool on) { SetChildEnable(this, name, on); }
