// The score submission window.
#include "frontend/serversubmit.h"

#include "binding/zrluastring.h"
#include "files/prefs.h"
#include "foundation/safestring.h"
#include "frontend/frontendwindows.h"
#include "lua/message.h"
#include "online/qmhiscores.h"
#include "settings/settings.h"
#include "ui/windowhelpers.h"
#include "util/zrlog.h"
#include "widgets/text.h"
#include "windows/modalwindow.h"
#include "windows/windowmanager.h"
#include "windows/windowmessage.h"

// Connects the submission dialog's Lua script to the hiscore service. GetLuaSetupVars gives the
// script its starting values as Lua statements, and the script calls SubmitToServer through the
// global bound in the constructor. A request that starts sets m_Waiting, and OnTaskAnimate then
// polls until it can store gReturnValue and pop the modal. A refused or failed request ends in
// ShowFailure instead, which leaves the dialog open.
QM_IMPLEMENT_WINDOW_CLASS(TServerSubmit, TWindow)

namespace {

constexpr unsigned kMessageSize = 512;
char const* const kAnonNameKey = "_anonusername";
char const* const kRefusedLabel = "submitrefused";
char const* const kBadNameLabel = "submit_badname";

TPrefs* Prefs() {
    TSettings* settings = TSettings::GetInstance();
    return settings ? settings->GetPrefs() : nullptr;
}

int CurrentPlayer(TPrefs* prefs) { return prefs ? prefs->GetInt("curuser", -1, -1) : -1; }

// The format supplies the quotes and the value is escaped to fit between them; an unescaped quote,
// as in O'Brien, would end the Lua string early.
str Quoted(char const* format, str const& value) {
    return str::getFormatted(format, LuaSingleQuotedContent(value).c_str());
}

// The message for a submission the service refused before starting a request: a name it
// cannot send, or nothing to send.
str RefusedMessage(bool nameRefused) {
    str text = FrontEndString(nameRefused ? kBadNameLabel : kRefusedLabel);
    // "#####" counts as no text for the label; the general error message is used in its place.
    if (text != "#####") return text;
    char message[kMessageSize];
    FillInErrorMessage(message, int(sizeof message), str(), str());
    return str(message);
}

// The name offered before one was sent: the current player's, when the server can take it.
str PlayerNameTheServerTakes(TSettings* settings) {
    if (!settings || settings->GetNumUsers() == 0) return str();
    str name = settings->GetCurrentUserName();
    return SafeString(name) ? name : str();
}

}  // namespace

void TServerSubmit::Register() {
    if (TWindowManager* manager = TWindowManager::GetInstance())
        manager->AddWindowType("SubmitWindow", TServerSubmit::ClassId());
    if (lua_State* L = FrontEndLuaState())
        LPCD::RegisterFunction(L, "GetLuaServerSubmitSetupVars", &TServerSubmit::GetLuaSetupVars);
}

TServerSubmit::TServerSubmit() {
    // Stays null without settings; SubmitToServer and OnTaskAnimate both check for that.
    if (TSettings* settings = TSettings::GetInstance()) m_Hiscores = settings->GetHiscores();
    m_Globals.Bind("SubmitToServer", this, &TServerSubmit::SubmitToServer);
}

// The password the dialog was given or typed does not outlive the dialog in the script.
TServerSubmit::~TServerSubmit() {
    // Released first, since the bound "SubmitToServer" calls into this object.
    m_Globals.Release();
    if (lua_State* L = FrontEndLuaState()) {
        lua_pushnil(L);
        lua_setglobal(L, "gPassEdit");
    }
}

str TServerSubmit::GetLuaSetupVars(bool medalsMode) {
    TPrefs* prefs = Prefs();
    TSettings* settings = TSettings::GetInstance();
    TQmHiscores* hiscores = settings ? settings->GetHiscores() : nullptr;
    str name = prefs ? prefs->GetStr(kAnonNameKey, "", CurrentPlayer(prefs)) : str();
    // A name stored by an earlier anonymous submission takes precedence over the player's own
    // name.
    if (name.empty()) name = PlayerNameTheServerTakes(settings);
    str vars = Quoted("gNameEdit='%s'; ", name);
    str account;
    str password;
    if (hiscores && hiscores->GetRememberedUserInfo(&account, &password)) {
        vars += Quoted("gAccountEdit='%s'; ", account);
        vars += Quoted("gPassEdit='%s'; ", password);
        vars += "gRemember=true; ";
    } else {
        // Set explicitly because these are Lua globals: values from an earlier dialog would
        // otherwise remain.
        vars += "gAccountEdit=''; gPassEdit=''; gRemember=false; ";
    }
    if (medalsMode) {
        vars += "gMedalsMode=true;";
    } else {
        int score = 0;
        // Without a service or a local best the score is 0. A best of 1200 gives
        // "gMedalsMode=false;gEligibleScore=1200"; medals mode leaves gEligibleScore unset.
        if (!hiscores || !hiscores->GetUserBestScore(TQmHiscores::kBestLocal, &score, nullptr, nullptr, 0)) score = 0;
        vars += "gMedalsMode=false;";
        vars += str::getFormatted("gEligibleScore=%d", score);
    }
    return vars;
}

// An empty account means an anonymous submission: the name is stored for next time and sent
// without a password. Otherwise the account is sent and the name is ignored. Without a service,
// started stays false and the refusal path below runs.
void TServerSubmit::SubmitToServer(str name, str account, str password, bool remember, bool medalsMode) {
    auto mode = medalsMode ? TQmHiscores::kSubmitMedals : TQmHiscores::kSubmitScoreAndMedals;
    bool started = false;
    if (m_Hiscores) {
        if (account.empty()) {
            if (TPrefs* prefs = Prefs()) prefs->SetStr(kAnonNameKey, name, CurrentPlayer(prefs), true);
            started = m_Hiscores->SubmitData(name, str(), false, mode);
        } else {
            started = m_Hiscores->SubmitData(account, password, remember, mode);
        }
    }
    // Runs before the result is checked, so that on a refusal ShowFailure makes its changes after
    // the script's switch.
    SwitchModes(true);
    if (!started) {
        // Polling now would report the request before this one.
        LOGFAIL("TServerSubmit: the submission was refused before any request\n");
        // The text checked is the one that was sent, account or name; if SafeString accepts it,
        // the general refusal message is shown.
        ShowFailure(RefusedMessage(!SafeString(account.empty() ? name : account)));
        return;
    }
    m_Waiting = true;
    StartWindowAnimation(20, true, true, false);
}

void TServerSubmit::SwitchModes(bool connecting) {
    RunFrontEndLua(str::getFormatted("SwitchModes(%s)", connecting ? "true" : "false"));
}

bool TServerSubmit::OnMessage(TMessage* message) {
    if (GetMessageType(message) != TMessage::kTextEditChanged) return false;
    TText* name = FindChildAs<TText>(this, "nameedit");
    TText* account = FindChildAs<TText>(this, "accountedit");
    // Text in either field is enough to enable the button, matching the two ways SubmitToServer
    // can send.
    bool typed = (name && !name->GetText().empty()) || (account && !account->GetText().empty());
    if (TWindow* submit = GetChildWindow("submittoserver", -1)) {
        SetWindowEnable(submit, typed);
        if (!typed) submit->OnMouseLeave();
    }
    RedrawScreen();
    return true;
}

// Clearing m_Waiting stops further polling, since OnTaskAnimate returns at once without it.
void TServerSubmit::ShowFailure(str const& message) {
    m_Waiting = false;
    SetChildEnable(this, "submiterror", true);
    SetChildText(this, "submiterror", message);
    SetChildEnable(this, "submitconnect", false);
    SetChildEnable(this, "submiterrorok", true);
}

bool TServerSubmit::OnTaskAnimate() {
    if (!m_Waiting || !m_Hiscores) return false;
    // Starts empty so that a failure for which no text is written shows an empty message, not
    // stray bytes.
    char message[kMessageSize] = "";
    bool accepted = false;
    int status = m_Hiscores->GetServerRequestStatus(message, sizeof message, &accepted);
    if (status == TQmHiscores::kRequestPending) return true;
    if (status == TQmHiscores::kRequestFailed) {
        ShowFailure(message);
        return false;
    }
    m_Waiting = false;
    // Stored before the modal is popped, so the result is already there for script that runs once
    // the dialog closes.
    RunFrontEndLua(accepted ? "gReturnValue='qualified'" : "gReturnValue='success'");
    TModalWindow* modal = FindParentModal();
    TWindowManager* manager = TWindowManager::GetInstance();
    // Popping the modal may destroy this window, so no member may be used after this call.
    if (modal && manager) manager->PopModal(modal->GetIdString());
    return false;
}
