// THiscore: the working part of the hiscore screen. It shows ten rows of the local score table
// of the current game mode or of a server category's list, cycles through the game modes and
// the server categories, scrolls the server list, and reports the outcome of a submission. The
// server's answers are polled once per animation tick; the screen's script draws the buttons
// ("UpdateButtons") and calls back through the globals this window sets.
#pragma once

#include "binding/zrclassreg.h"
#include "foundation/str.h"
#include "frontend/frontendscript.h"
#include "windows/window.h"

class TImage;
class TQmHiscores;
class TText;

QM_DECLARE_WINDOW_FACTORY(THiscore)

class THiscore : public TWindow {
    QM_DECLARE_WINDOW_CLASS(THiscore)
public:
    ZR_DECLARE_AUTOREG
    enum EState { kLocal = 0, kWaitCategories = 1, kWaitScores = 2, kServerList = 4, kError = 5 };
    enum EResult { kNoResult = 0, kQualified = 1, kNotQualified = 2 };
    static constexpr int kRows = 10;

    THiscore();
    ~THiscore() override;

    void PostChildrenInit(TWindowStyle& style) override;
    bool OnMessage(TMessage* message) override;
    bool OnTaskAnimate() override;
    // Claims the whole screen as dirty.
    virtual bool OnDirtyRect(TRect* rect);

    int GetState() { return m_State; }
    bool EligibleScoreAvailable();
    bool ScoreAvailable();
    void UpdateText();
    void SubmissionDone(bool qualified);
    void UpdateButtons();

    int GetCategoryIndex() const { return m_CategoryIndex; }
    int GetScrollOffset() const { return m_ScrollOffset; }
    str const& GetErrorText() const { return m_ErrorText; }

private:
    void ShiftLocalPanel();
    void HideAllText();
    void ShowGameModeLabel();
    void ShowServerListInfo();
    void UpdateScoresTable();
    void ShowRow(int slot, int row, bool local);
    void FitName(TText* name);
    void Show(char const* name, bool on);
    bool BestScore(int which);
    void ChangeGameMode(int step);
    void ChangeCategory(int step);
    void Refresh();

    int m_State = kLocal;
    int m_Result = kNoResult;
    TQmHiscores* m_Hiscores = nullptr;
    str m_ErrorText;
    int m_CategoryIndex = 0;
    int m_ScrollOffset = 0;
    TText* m_Names[kRows] = {};
    TText* m_Scores[kRows] = {};
    TText* m_Ranks[kRows] = {};
    TImage* m_Icons[kRows] = {};
    TText* m_GameMode = nullptr;
    tWindowGlobals m_Globals;
};
