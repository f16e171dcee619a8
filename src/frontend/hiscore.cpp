// The hiscore screen's window.
#include "frontend/hiscore.h"

#include "engine/platform.h"
#include "frontend/frontendwindows.h"
#include "lua/message.h"
#include "online/qmhiscores.h"
#include "settings/settings.h"
#include "text/textgraphic.h"
#include "ui/windowhelpers.h"
#include "widgets/image.h"
#include "widgets/text.h"
#include "windows/windowmanager.h"
#include "windows/windowmessage.h"

// Runs the screen as a state machine around m_State. A button message or SubmissionDone starts a
// server request and enters a waiting state; OnTaskAnimate polls it, going from categories to
// scores and then to the server list, or to an error. UpdateText rebuilds the display from the
// state, hiding the rows and optional texts before it shows those that apply, so it must run after
// a change of state, result or scroll offset. The score table belongs to the settings and may be
// absent, which leaves the screen with an empty list.
QM_IMPLEMENT_WINDOW_CLASS(THiscore, TWindow)
ZR_IMPLEMENT_AUTOREG(THiscore, "THiscore")

namespace {

constexpr int kFirstMode = 1;
constexpr int kLastMode = 6;
constexpr int kLocalPanelShift = 95;
constexpr int kNameLineHeight = 20;
constexpr unsigned kMessageSize = 512;
constexpr unsigned kNameSize = 64;

// Hidden with the rows by HideAllText, each when present.
char const* const kOptionalTexts[] = {"eligible", "eligibleasterisk", "server", "error", "info", "category",
                                      "local", "global", "topplayers", "congratulations", "dnq", "yourrank",
                                      "yourrankglobalinfo", "rankvalue", "scrollup", "scrolldown", "noscores"};

bool LocalOnly() { return TPlatform::IsEnabled(TPlatform::kHiscoreLocalOnly); }
bool Anonymous() { return TPlatform::IsEnabled(TPlatform::kHiscoreAnonymous); }

}  // namespace

THiscore::THiscore() {
    if (TSettings* settings = TSettings::GetInstance()) m_Hiscores = settings->GetHiscores();
    m_Globals.Bind("GetState", this, &THiscore::GetState);
    m_Globals.Bind("EligibleScoreAvailable", this, &THiscore::EligibleScoreAvailable);
    m_Globals.Bind("ScoreAvailable", this, &THiscore::ScoreAvailable);
    m_Globals.Bind("UpdateText", this, &THiscore::UpdateText);
    m_Globals.Bind("SubmissionDone", this, &THiscore::SubmissionDone);
}

// The globals go while the object is still whole, so no script call can reach a member already
// destroyed.
THiscore::~THiscore() { m_Globals.Release(); }

void THiscore::PostChildrenInit(TWindowStyle& style) {
    TWindow::PostChildrenInit(style);
    StartWindowAnimation(20, true, true, false);
    for (int i = 0; i < kRows; ++i) {
        // Child names count from 1 and slots from 0: slot 0 holds name1, score1, 1 and p1_1.
        m_Names[i] = FindChildAs<TText>(this, str::getFormatted("name%d", i + 1));
        m_Scores[i] = FindChildAs<TText>(this, str::getFormatted("score%d", i + 1));
        m_Ranks[i] = FindChildAs<TText>(this, str::getFormatted("%d", i + 1));
        m_Icons[i] = FindChildAs<TImage>(this, str::getFormatted("p1_%d", i + 1));
    }
    if (LocalOnly()) ShiftLocalPanel();
    // Must be found before UpdateText runs, since the mode label is skipped while this pointer is
    // null.
    m_GameMode = FindChildAs<TText>(this, "gamemode");
    UpdateText();
    UpdateButtons();
}

// The panel moves right within its parent: its screen rectangle is taken back into the
// parent's coordinates first, since a window's position is given in its parent's.
void THiscore::ShiftLocalPanel() {
    TWindow* panel = GetChildWindow("leftpanel", -1);
    if (!panel) return;
    TRect r;
    panel->GetWindowRect(&r);
    TPoint topLeft(r.left, r.top);
    if (TWindow* parent = panel->GetParent()) parent->ScreenToClient(&topLeft);
    // For example, a panel at screen x 300 in a parent at 200 lies at 100 within it and moves to
    // 195.
    panel->SetWindowPos(topLeft.x + kLocalPanelShift, topLeft.y);
}

bool THiscore::OnDirtyRect(TRect* rect) {
    if (!rect) return false;
    *rect = TRect(0, 0, 800, 600);
    return true;
}

void THiscore::Show(char const* name, bool on) { SetChildEnable(this, name, on); }

// Answers only whether such a score exists: the value fetched is dropped.
bool THiscore::BestScore(int which) {
    int score = 0;
    return m_Hiscores &&
           m_Hiscores->GetUserBestScore(TQmHiscores::EUserScore(which), &score, nullptr, nullptr, 0);
}

bool THiscore::EligibleScoreAvailable() { return BestScore(TQmHiscores::kBestUnsubmitted); }
bool THiscore::ScoreAvailable() { return BestScore(TQmHiscores::kBestLocal); }

void THiscore::UpdateButtons() { RunFrontEndLua("UpdateButtons();"); }

void THiscore::SubmissionDone(bool qualified) {
    m_State = kWaitCategories;
    if (m_Hiscores) m_Hiscores->RequestCategoryInformation();
    // The result outlasts both waits, so ShowServerListInfo can announce it once the list arrives.
    // The view button and a change of game mode clear it; a change of category keeps it.
    m_Result = qualified ? kQualified : kNotQualified;
    UpdateText();
    UpdateButtons();
}

void THiscore::HideAllText() {
    for (int i = 0; i < kRows; ++i) {
        SetWindowEnable(m_Names[i], false);
        SetWindowEnable(m_Scores[i], false);
        SetWindowEnable(m_Ranks[i], false);
        SetWindowEnable(m_Icons[i], false);
    }
    for (char const* name : kOptionalTexts) Show(name, false);
}

void THiscore::ShowGameModeLabel() {
    TSettings* settings = TSettings::GetInstance();
    if (!settings) return;
    // Drawing the label can change the settings: mode 0 is stored as mode 1 before it is read
    // again.
    if (settings->GetCurrentGameMode() == 0) settings->SetCurrentGameMode(1);
    int mode = settings->GetCurrentGameMode();
    // The string labels run one ahead of the modes: mode 1 reads gamemode2 and mode 6 reads
    // gamemode7. A mode outside the range gives an empty label.
    str label = mode >= kFirstMode && mode <= kLastMode ? FrontEndString(str::getFormatted("gamemode%d", mode + 1))
                                                        : str();
    if (m_GameMode) m_GameMode->SetText(label);
}

void THiscore::UpdateText() {
    HideAllText();
    ShowGameModeLabel();
    bool localOnly = LocalOnly();
    // Outside local-only play one of the two right panels shows, the large one for the local
    // table; in local-only play neither does.
    Show("rightpanel", !localOnly && m_State == kLocal);
    Show("rightpanelsmall", !localOnly && m_State != kLocal);
    if (m_State == kLocal || m_State == kServerList) UpdateScoresTable();
    if (m_State == kLocal) {
        if (EligibleScoreAvailable()) {
            Show("eligible", true);
            Show("eligibleasterisk", true);
        }
        Show("info", true);
    }
    if (m_State == kServerList) ShowServerListInfo();
    if (m_State == kWaitCategories || m_State == kWaitScores || m_State == 3) Show("server", true);
    if (m_State == kError) {
        Show("error", true);
        SetChildText(this, "error", m_ErrorText);
    }
    // Comes last because the local branch above may just have shown these three.
    if (localOnly) {
        Show("info", false);
        Show("eligible", false);
        Show("eligibleasterisk", false);
    }
}

void THiscore::ShowServerListInfo() {
    char name[kNameSize];
    // When no name can be had, the child keeps the text it had before.
    if (m_Hiscores && m_Hiscores->GetCategoryName(m_CategoryIndex, name, sizeof name)) SetChildText(this, "category", name);
    Show("category", true);
    // The general hint is the fallback: a submission result or a rank of the player's own hides it
    // again below.
    Show("yourrankglobalinfo", true);
    int rank = 0;
    bool found = m_Hiscores && m_Hiscores->GetUserBestScore(TQmHiscores::kServerListRow, nullptr, &rank, nullptr, 0);
    if (m_Result == kQualified || m_Result == kNotQualified) {
        Show(m_Result == kQualified ? "congratulations" : "dnq", true);
        Show("yourrankglobalinfo", false);
    }
    if (found) {
        Show("yourrank", true);
        SetChildText(this, "yourrank", FrontEndString("yourrank", str::getFormatted("%d", rank)));
        Show("yourrankglobalinfo", false);
    }
}

void THiscore::UpdateScoresTable() {
    bool localOnly = LocalOnly();
    bool local = m_State != kServerList;
    // Without a score table the count is 0, so the row loop never runs and ShowRow can use
    // m_Hiscores unchecked.
    int count = m_Hiscores ? m_Hiscores->GetScoreCount(local) : 0;
    if (!local) {
        if (!localOnly) Show("global", true);
        // The offset stops 5 short of the count, so with 23 scores paging goes 0, 10, then 20 cut
        // to 18, which shows the last five. The check for negatives must follow, as 3 scores give
        // -2 here.
        if (m_ScrollOffset > count - 5) m_ScrollOffset = count - 5;
        if (m_ScrollOffset < 0) m_ScrollOffset = 0;
        Show("scrollup", m_ScrollOffset >= 1);
        Show("scrolldown", m_ScrollOffset + kRows < count);
    } else {
        Show(localOnly ? "topplayers" : "local", true);
        Show("scrollup", false);
        Show("scrolldown", false);
        m_ScrollOffset = 0;
    }
    Show("noscores", count == 0);  // an empty table says so rather than showing nothing
    // Slots past the end of the list stay hidden, because UpdateText has called HideAllText first.
    for (int slot = 0; slot < kRows && m_ScrollOffset + slot < count; ++slot) ShowRow(slot, m_ScrollOffset + slot, local);
}

void THiscore::ShowRow(int slot, int row, bool local) {
    char name[kNameSize] = "";
    char gameData[kNameSize] = "";
    int rank = 0;
    int score = 0;
    bool anonymous = true;
    // A row that cannot be read leaves its slot hidden.
    if (!m_Hiscores->GetScore(local, row, &rank, name, sizeof name, &anonymous, &score, gameData, sizeof gameData)) return;
    if (TText* text = m_Names[slot]) {
        SetWindowEnable(text, true);
        text->SetText(LiteralText(name));  // names come from players and the server
        // Fitting measures the text, so it must come after SetText.
        FitName(text);
    }
    if (TText* text = m_Scores[slot]) {
        text->SetText(str::getFormatted("%d", score));
        SetWindowEnable(text, true);
    }
    if (TText* text = m_Ranks[slot]) {
        SetWindowEnable(text, true);
        text->SetText(str::getFormatted("%d.", rank));
    }
    SetWindowEnable(m_Icons[slot], !anonymous && !LocalOnly() && !Anonymous());
}

// Lowers the line height until the name lies within its window, down to 1.
void THiscore::FitName(TText* name) {
    TTextGraphic* graphic = name->GetTextGraphic();
    if (!graphic) return;
    int width = int(name->GetWindowWidth());
    int height = int(name->GetWindowHeight());
    // Each fit starts again from the full height, so a short name regains its size in a slot that
    // held a long one. A name that fits at no height stays at 1.
    for (int lineHeight = kNameLineHeight; lineHeight >= 1; --lineHeight) {
        graphic->SetLineHeight(unsigned(lineHeight));
        TRect bounds;
        name->GetTextBounds(&bounds);
        if (bounds.right < width && bounds.top >= 0 && bounds.bottom <= height) return;
    }
}

bool THiscore::OnTaskAnimate() {
    // Outside the two waits there is no answer to collect, so the tick does nothing.
    if ((m_State != kWaitCategories && m_State != kWaitScores) || !m_Hiscores) return true;
    char message[kMessageSize] = "";
    bool accepted = false;
    int status = m_Hiscores->GetServerRequestStatus(message, sizeof message, &accepted);
    if (status == TQmHiscores::kRequestPending) return true;
    if (status == TQmHiscores::kRequestFailed) {
        m_ErrorText = message;
        m_State = kError;
    } else if (m_State == kWaitCategories) {
        // The categories are only the first half: the scores are requested next, and the display
        // is left alone because both waits show the same server text.
        m_State = kWaitScores;
        m_Hiscores->RequestScores(m_CategoryIndex);
        return true;
    } else {
        m_State = kServerList;
    }
    UpdateText();
    UpdateButtons();
    if (TWindowManager* manager = TWindowManager::GetInstance()) manager->InvalidateScreen();
    return true;
}

void THiscore::Refresh() {
    UpdateText();
    UpdateButtons();
}

void THiscore::ChangeGameMode(int step) {
    TSettings* settings = TSettings::GetInstance();
    if (!settings) return;
    int mode = settings->GetCurrentGameMode() + step;
    // The modes wrap round: left from 1 gives 0 and so 6, right from 6 gives 7 and so 1.
    if (mode < kFirstMode) mode = kLastMode;
    if (mode > kLastMode) mode = kFirstMode;
    settings->SetCurrentGameMode(mode);
    // Only the server list has to be requested again; the local table is reread by Refresh.
    if (m_State == kServerList) {
        m_State = kWaitScores;
        if (m_Hiscores) m_Hiscores->RequestScores(m_CategoryIndex);
    }
    m_Result = kNoResult;
    Refresh();
}

void THiscore::ChangeCategory(int step) {
    int count = m_Hiscores ? m_Hiscores->GetCategoryCount() : 0;
    m_CategoryIndex += step;
    // With 5 categories, left from 0 gives 4 and right from 4 gives 0. The scroll offset is kept,
    // and UpdateScoresTable cuts it to the new list's length.
    if (m_CategoryIndex < 0) m_CategoryIndex = count - 1;
    else if (m_CategoryIndex >= count) m_CategoryIndex = 0;
    m_State = kWaitScores;
    if (m_Hiscores) m_Hiscores->RequestScores(m_CategoryIndex);
    Refresh();
}

bool THiscore::OnMessage(TMessage* message) {
    if (GetMessageType(message) != TMessage::kButtonPress) return false;
    str name = GetMessageName(message);
    if (name == "gamemodeleft" || name == "gamemoderight") {
        // While a request is pending or an error shows, the mode buttons are left unhandled, so
        // the mode cannot change under a running request.
        if (m_State != kLocal && m_State != kServerList) return false;
        ChangeGameMode(name == "gamemodeleft" ? -1 : +1);
        return true;
    }
    if (name == "categoryleft" || name == "categoryright") {
        ChangeCategory(name == "categoryleft" ? -1 : +1);
        return true;
    }
    if (name == "view") {
        m_Result = kNoResult;
        // Viewing the server list starts from the categories; OnTaskAnimate then asks for the
        // scores of the current category.
        m_State = kWaitCategories;
        if (m_Hiscores) m_Hiscores->RequestCategoryInformation();
        Refresh();
    } else if (name == "viewlocal") {
        // Leaving the waiting states also ends the polling, so a late answer cannot replace the
        // local table.
        m_State = kLocal;
        Refresh();
    } else if (name == "scrollup" || name == "scrolldown") {
        // Moves by a full page without checking the range; UpdateScoresTable limits the offset
        // before any row is read.
        m_ScrollOffset += name == "scrollup" ? -kRows : kRows;
        UpdateText();
    }
    // The view and scroll buttons end here too, acted upon but still reported as unhandled, unlike
    // the mode and category buttons.
    return false;
}
