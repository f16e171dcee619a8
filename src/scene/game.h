// TGame: the in-game window. It hosts the main scene, runs the game's fixed 16 ms step from a
// 20 ms window animation, hands mouse and key input to the scene, keeps the HUD widgets up to
// date, pauses the game and ends it. The same unit holds the HUD switches scripts call and the
// texture-refresh task tTRLTask.
#pragma once

#include <functional>

#include "binding/zrenums.h"
#include "foundation/str.h"
#include "foundation/task.h"
#include "gfx/flashminder.h"
#include "ui/zrwindow.h"
#include "util/vector2.h"

class TImage;
class tIconStrip;
class tScene;
class tZRButton;

// Reloads the scenes' textures after the platform lost them.
class tTRLTask : public TTask {
public:
    bool DoTask() override;
};

QM_DECLARE_WINDOW_FACTORY(TGame)

// It is also the movie scheduler's window switch while it is the game's in-game window.
class TGame : public zrWindow, public tFlashWindowSwitch {
    QM_DECLARE_WINDOW_CLASS(TGame)
public:
    ZR_DECLARE_AUTOREG
    TGame();
    ~TGame() override;

    void Init(TWindowStyle& style) override;
    void PostChildrenInit(TWindowStyle& style) override;
    void Draw() override;
    bool OnTaskAnimate() override;
    bool OnMouseDown(TPoint const& point) override;
    bool OnMouseUp(TPoint const& point) override;
    bool OnMouseMove(TPoint const& point) override;
    bool OnMouseLeave() override;
    bool OnKeyDown(char key, unsigned int modifiers) override;
    bool OnKeyUp(char key) override;
    void OnSetFocus(TWindow* previous) override;
    void OnKillFocus(TWindow* next) override;

    // The fixed step over a clock reading: runs one Update per whole 16 ms since the last
    // reading (at most 10); returns the number of steps run. OnTaskAnimate feeds it the window
    // animation's clock; `clockAfter` reads the clock again after the steps.
    int AdvanceTo(unsigned int now, std::function<unsigned int()> const& clockAfter);
    void SetLastAnimTime(unsigned int t) { m_lastAnimTime = t; }
    unsigned int GetLastAnimTime() const { return m_lastAnimTime; }

    // One game step of 16 ms.
    void Update();

    void SendGameMessage(str msg);
    void Pausify();
    void ToFlashWindow() override;
    void FromFlashWindow() override;
    static bool GameGrabsClicks();
    static void RedrawScreen();

    // Game steps since program start.
    static int GetGameTime() { return s_GameTime; }

private:
    // The window animation's clock: the parent modal's, else the platform timer.
    unsigned int AnimClockTime();
    // True while a modal window (a popup, the pause screen) stands over the game.
    bool IsUnderDialog() const;
    // The HUD's buttons and the inventory strip as the game state has them.
    void UpdateHud();
    void UpdateDiaryButton();
    void UpdateEscapeButton();
    void UpdateReturnButton();
    void UpdateInvArrows(BAG bag);
    str UpdateInventoryWindow(BAG bag);
    void SetInventoryWindowText(str caption);
    void ShowChild(char const* name, bool on);

    tZRButton* m_pDiaryButton = nullptr;
    TImage* m_pDiaryImage = nullptr;
    tTRLTask m_trlTask;
    unsigned int m_lastAnimTime = 0;

    static int s_GameTime;
};

extern TGame* g_pGame;
extern tVector2<float> g_HUDOffset;
extern int g_DrawCount;

// The icon strip window of the bag ("<bag name>_strip") under the in-game window, or null.
tIconStrip* StripForBag(BAG bag);

// HUD switches (script globals).
bool IsHUDEnabled();
bool IsDiaryEnabled();
tVector2<float> GetHUDOffset();
void SetHUDEnable(bool on);
void SetDiaryEnable(bool on);
void SetHUDOffset(tVector2<float> offset);
void UpdateHUDOffset();
void SetDefaultInventoryWindowText(str text);
