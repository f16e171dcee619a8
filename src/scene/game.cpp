// TGame: the in-game window, its fixed game step, input forwarding, HUD widgets, pause and the
// Flash window switches; the HUD switches scripts call; the texture-refresh task.
#include "scene/game.h"

#include <cmath>

#include "audio/gameclock.h"
#include "audio/menumusic.h"
#include "audio/sfxmanager.h"
#include "engine/platform.h"
#include "events/event.h"
#include "foundation/clock.h"
#include "gfx/cursormanager.h"
#include "gfx/drawscope.h"
#include "gfx/flashminder.h"
#include "scene/iconstrip.h"
#include "scene/scene.h"
#include "settings/metrics.h"
#include "settings/settings.h"
#include "ui/windowhelpers.h"
#include "ui/zrbutton.h"
#include "util/zrlog.h"
#include "widgets/image.h"
#include "widgets/text.h"
#include "windows/modalwindow.h"
#include "windows/screen.h"
#include "windows/windowmanager.h"
#include "windows/windowscriptlink.h"
#include "world/inventory.h"
#include "world/pathfinding.h"
#include "world/tgamestate.h"

QM_IMPLEMENT_WINDOW_CLASS(TGame, zrWindow)
ZR_IMPLEMENT_AUTOREG(TGame, "TGame")

TGame* g_pGame = nullptr;
tVector2<float> g_HUDOffset{0.0f, 0.0f};
int g_DrawCount = 0;
int TGame::s_GameTime = 0;

namespace {

constexpr int kStepMs = 16;
constexpr int kMaxCatchUpMs = 160;
constexpr unsigned kSlowStepsMs = 64;

TWindowManager* Manager() { return TWindowManager::GetInstance(); }

tScene* Active() { return *ActiveScene(); }

// The Lua global "SendGameMessage": the in-game window is its closure's upvalue.
int LuaSendGameMessage(lua_State* L) {
    auto* game = static_cast<TGame*>(lua_touserdata(L, lua_upvalueindex(1)));
    char const* message = lua_tostring(L, 1);
    if (game && game == g_pGame && message) game->SendGameMessage(str(message));
    return 0;
}

lua_State* ManagerState() {
    TWindowManager* manager = Manager();
    TWindowScriptLink* script = manager ? manager->GetScript() : nullptr;
    return script ? script->GetLuaState() : nullptr;
}

// The window the HUD switches act on: the in-game window, else the screen window.
TWindow* HUDRoot() {
    if (g_pGame) return g_pGame;
    TWindowManager* manager = Manager();
    return manager ? manager->GetScreen() : nullptr;
}

// The game state's bag for a bag code; null for a code that is no bag.
tInventory* GameBag(BAG bag) { return gGamestate.GetInventory(bag); }

void RunInGameWindow(TWindow* window, char const* code) {
    if (TWindowManager* manager = Manager()) manager->DoLuaString(window, str(code));
}

}  // namespace

TGame::TGame() {
    // The front end's music ends where the game begins, whether or not its first room has music.
    TMenuMusic::Stop();
    if (!g_pGame) {
        g_pGame = this;
        g_FlashMinder.SetFlashWindowSwitch(this);
    }
    MET_BeginPlay();
}

TGame::~TGame() {
    if (TPlatform* platform = TPlatform::GetInstance()) platform->OrphanTextureRefreshListener(&m_trlTask);
    if (g_pGame == this) {
        g_pGame = nullptr;
        g_FlashMinder.SetFlashWindowSwitch(nullptr);
    }
    DumpTheScene();
    DumpSubScene();
    MET_EndPlay();
    // The screens after the game (hiscores, credits, the menu) point with the arrow, not with
    // whatever cursor the last scene showed.
    gCursorManager.ActivateCursor("cursor");
}

void TGame::Init(TWindowStyle& style) {
    lua_State* L = ManagerState();
    if (L) {
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &LuaSendGameMessage, 1);
        lua_setglobal(L, "SendGameMessage");
    }
    zrWindow::Init(style);
    if (TPlatform* platform = TPlatform::GetInstance()) platform->AdoptTextureRefreshListener(&m_trlTask);
    if (L && *TheScene()) {
        zrLua lua(L);
        lua.newcobject(tScene::civ.name, static_cast<baseObj*>(*TheScene()));
        lua.setglobal("scene");
    }
    m_lastAnimTime = AnimClockTime();
    StartWindowAnimation(20, true, true, false);
    if (TModalWindow* modal = FindParentModal()) modal->SetDefaultFocus(this);
    StartGameClock();
}

void TGame::PostChildrenInit(TWindowStyle& style) {
    zrWindow::PostChildrenInit(style);
    m_pDiaryButton = dynamic_cast<tZRButton*>(GetChildWindow(str("DiaryButton"), -1));
    if (m_pDiaryButton) {
        m_pDiaryButton->SetCurrentLayer(0);
        m_pDiaryImage = dynamic_cast<TImage*>(m_pDiaryButton->GetChildWindow(str("image0"), -1));
    }
    SetFlags(GetFlags() | kOpaque);
}

void TGame::Draw() {
    ++g_DrawCount;
    zrTBegin2d scope;
    if (!scope.Began()) return;
    tScene* main = *TheScene();
    if (main && IsUnderDialog() && main->GetFloatText()) {
        // A dialog over the game covers what the label named; it comes back when the dialog goes.
        main->ExternalDumpFloatText();
        gNeedMouseUpdate = true;
    }
    if (main && main->GetFloatText() && GetMouseWindowClaim() != this) {
        // The pointer went onto the bar at the bottom (the bag, the buttons), which takes its
        // moves from the room: the label would name a thing it no longer points at.
        main->ExternalDumpFloatText();
    }
    if (main) main->Draw();
    scope.Done();
}

unsigned int TGame::AnimClockTime() {
    if (TModalWindow* modal = FindParentModal()) return modal->GetClock()->GetTime();
    return TPlatform::Timer();
}

bool TGame::OnTaskAnimate() {
    AdvanceTo(AnimClockTime(), [this] { return AnimClockTime(); });
    return true;
}

int TGame::AdvanceTo(unsigned int now, std::function<unsigned int()> const& clockAfter) {
    float elapsed = float(int(now - m_lastAnimTime));
    if (elapsed > kMaxCatchUpMs) elapsed = kMaxCatchUpMs;
    int steps = 0;
    while (elapsed >= kStepMs) {
        // The game's clock stops under a dialog; one that a step opened (the ending's popup)
        // ends the catch-up too, or the rest of it would play on behind the dialog.
        if (IsUnderDialog()) break;
        Update();
        ++steps;
        elapsed -= kStepMs;
    }
    unsigned int const after = clockAfter ? clockAfter() : now;
    m_lastAnimTime = after - now > kSlowStepsMs ? after : now;
    return steps;
}

void TGame::UpdateHud() {
    UpdateDiaryButton();
    UpdateEscapeButton();
    UpdateReturnButton();
    UpdateInvArrows(BAG_INV);
    str caption = UpdateInventoryWindow(BAG_INV);
    tScene* scene = Active();
    if (!scene || !scene->InFollowClicksMode()) caption = str();
    SetInventoryWindowText(caption);
}

void TGame::Update() {
    ++s_GameTime;
    UpdateHud();
    RedrawScreen();
    tScene* scene = Active();
    if (scene) {
        scene->Update();
        // The step may have closed or replaced the sub-scene: ask the slots again.
        scene = Active();
        if (gNeedMouseUpdate && !IsUnderDialog()) {
            gNeedMouseUpdate = false;
            scene->ForceMouseUpdate();
        }
        // A dialog over the game (the ending's popup, the pause screen) is pointed at with the
        // arrow, not with the cursor of the scene's mode behind it.
        if (IsUnderDialog()) gCursorManager.ActivateCursor("cursor");
        else scene->UpdateMouseCursor();
    }
    tScene*& sub = *SubScene();
    if (sub && sub->IsCloseRequested()) {
        delete sub;
        sub = nullptr;
        // The main scene's hover label is from before the close-up opened.
        gNeedMouseUpdate = true;
    }
}

bool TGame::IsUnderDialog() const {
    TWindowManager* manager = TWindowManager::GetInstance();
    TModalWindow* modal = FindParentModal();
    return manager && modal && manager->GetTopModalWindow() != modal;
}

void TGame::UpdateDiaryButton() {
    if (!m_pDiaryButton || !m_pDiaryImage) return;
    if (gGamestate.Get("flash_diary") != 0) m_pDiaryImage->SetAlpha(float((std::sin(double(s_GameTime / 5)) + 1) * 0.5));
    else m_pDiaryImage->SetAlpha(0.7f);
}

void TGame::ShowChild(char const* name, bool on) { SetWindowEnable(GetChildWindow(str(name), -1), on); }

void TGame::UpdateEscapeButton() {
    tScene* scene = Active();
    ShowChild("bye", scene && scene->IsConversationMode());
}

void TGame::UpdateReturnButton() { ShowChild("return", gGamestate.Get("canreturnfromscene") != 0); }

void TGame::UpdateInvArrows(BAG bag) {
    str const name(BAG_NAME(bag) ? BAG_NAME(bag) : "");
    tInventory* inventory = GameBag(bag);
    if (!inventory || inventory->GetInventoryEntryCount() == 0) {
        ShowChild((name + "_bg").c_str(), false);
        ShowChild((name + "_left").c_str(), false);
        ShowChild((name + "_right").c_str(), false);
        return;
    }
    ShowChild((name + "_bg").c_str(), true);
    ShowChild((name + "_left").c_str(), inventory->InvCanMoveLeft());
    ShowChild((name + "_right").c_str(), inventory->InvCanMoveRight());
}

str TGame::UpdateInventoryWindow(BAG bag) {
    str caption;
    tIconStrip* strip = StripForBag(bag);
    if (!strip) return caption;
    strip->SetInventory(GameBag(bag));
    strip->UpdateFromInv(caption);
    return caption;
}

void TGame::SetInventoryWindowText(str caption) {
    TWindowManager* manager = Manager();
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    auto* text = screen ? dynamic_cast<TText*>(screen->GetChildWindow(str("inv_desc"), -1)) : nullptr;
    if (text) text->SetText(caption.empty() ? g_DefaultInventoryWindowText : caption);
}

// ---- input ----

bool TGame::OnMouseDown(TPoint const& point) {
    tScene* main = *TheScene();
    return main ? main->OnMouseDown(point) : false;
}

bool TGame::OnMouseUp(TPoint const& point) {
    tScene* scene = Active();
    return scene ? scene->OnMouseUp(point) : false;
}

bool TGame::OnMouseMove(TPoint const& point) {
    zrWindow::OnMouseMove(point);
    tScene* main = *TheScene();
    return main ? main->OnMouseMove(point) : false;
}

bool TGame::OnMouseLeave() {
    LOGIT("tGame[%s]::OnMouseLeave()\n", GetName().c_str());
    zrWindow::OnMouseLeave();
    return true;
}

bool TGame::OnKeyDown(char key, unsigned int) {
    if (TPlatform::IsEnabled(str(TPlatform::kCheatMode))) {
        switch (key) {
        case 's': debugflag[0] = !debugflag[0]; return true;
        case 't': debugflag[1] = !debugflag[1]; return true;
        case 'u': debugflag[2] = !debugflag[2]; return true;
        case 'v': debugflag[3] = debugflag[3] ? 0 : 1; return true;
        case 'w': OLD_SCHOOL = !OLD_SCHOOL; return true;
        default: break;
        }
    }
    ZRKEY arrow = ZRKEY::NONE;
    switch (int32_t(key)) {
    case TEvent::kEscape:
        // The key's character follows it and would reach the pause screen at once, pressing
        // its cancel button: it belongs to the key that opened the screen.
        gIgnoreNextChar = true;
        Pausify();
        return true;
    case TEvent::kUp: arrow = ZRKEY::ARROW_UP; break;
    case TEvent::kDown: arrow = ZRKEY::ARROW_DOWN; break;
    case TEvent::kLeft: arrow = ZRKEY::ARROW_LEFT; break;
    case TEvent::kRight: arrow = ZRKEY::ARROW_RIGHT; break;
    default: return false;
    }
    if (tScene* scene = Active()) scene->OnKeyDown(arrow);
    return true;
}

bool TGame::OnKeyUp(char) { return false; }
void TGame::OnSetFocus(TWindow*) {}
void TGame::OnKillFocus(TWindow*) {}

// ---- messages, pause, Flash ----

void TGame::SendGameMessage(str msg) {
    TSettings* settings = TSettings::GetInstance();
    if (!settings) return;
    if (msg == str("quit")) settings->QuitToMainMenu();
    else if (msg == str("quit_last")) settings->QuitToLastMenu();
}

void TGame::Pausify() {
    if (g_FlashMinder.IsActive()) g_FlashMinder.DumpFlash();
    RunInGameWindow(this, "EnterPause(true); DoModal('scripts/pause.lua'); ExitPause();");
}

// The HUD is brought up to date first: a movie can start before the game's first step (New Game's
// intro), and a question over the game after it (the close button's) shows the HUD as it is.
void TGame::ToFlashWindow() {
    UpdateHud();
    RunInGameWindow(this, "EnterPause(false); DoModal('scripts/flashwindow.lua'); ExitPause();");
}

void TGame::FromFlashWindow() { RunInGameWindow(this, "PopModal('flashwindow'); ExitPause();"); }

bool TGame::GameGrabsClicks() {
    tScene* scene = Active();
    return g_pGame && scene && scene->AnyWaitingForClick();
}

void TGame::RedrawScreen() {
    if (TWindowManager* manager = Manager()) manager->InvalidateScreen();
}

bool tTRLTask::DoTask() {
    LOGIT("-------------> tTRLTask::DoTask()\n");
    if (tScene* main = *TheScene()) main->ReloadTextures();
    if (tScene* sub = *SubScene()) sub->ReloadTextures();
    LOGIT("-------------> tTRLTask::DoTask() OUT\n");
    return true;
}

// ---- the bag's strip and the HUD switches ----

tIconStrip* StripForBag(BAG bag) {
    char const* name = BAG_NAME(bag);
    if (!g_pGame || !name) return nullptr;
    return dynamic_cast<tIconStrip*>(g_pGame->GetChildWindow(str::getFormatted("%s_strip", name), -1));
}

namespace {
// The bags' side of the HUD: each bag's icon strip and the running scene's strings. Installed
// before main runs, for the whole run.
class tStripInventoryListener : public tInventoryListener {
public:
    tStripInventoryListener() { SetInventoryListener(this); }
    ~tStripInventoryListener() override { SetInventoryListener(nullptr); }

    // The scene looks the bag's strip up and leaves it as it is: nothing changes on screen.
    void OnItemAdded(str const& /*key*/, BAG bag) override { (void)StripForBag(bag); }

    bool GetIconCentre(BAG bag, float slot, TPoint* centre) const override {
        tIconStrip* strip = StripForBag(bag);
        if (!strip || !strip->GetParent()) return false;
        int gap = strip->GetIconGap();
        *centre = TPoint(static_cast<int>(slot * static_cast<float>(gap)) + gap / 2, strip->GetIconHeight() / 2);
        strip->GetParent()->ClientToScreen(centre);
        return true;
    }

    str LocaliseItemText(str const& label) const override {
        tScene* scene = *ActiveScene();
        return scene ? scene->localisestring(label) : label;
    }
};

tStripInventoryListener gStripInventoryListener;
}  // namespace

bool IsHUDEnabled() { return g_HUDEnabled; }
bool IsDiaryEnabled() { return g_DiaryEnabled; }
tVector2<float> GetHUDOffset() { return g_HUDOffset; }

void SetHUDEnable(bool on) {
    g_HUDEnabled = on;
    LOGIT("SetHUDEnable(%d)\n", int(on));
    if (TWindow* root = HUDRoot()) {
        SetWindowEnable(root->GetChildWindow(str("INTERCEPTSPEC"), -1), on);
        SetWindowEnable(root->GetChildWindow(str("HUDBG"), -1), on);
    }
    UpdateHUDOffset();
}

void SetDiaryEnable(bool on) {
    g_DiaryEnabled = on;
    LOGIT("SetDiaryEnable(%d)\n", int(on));
    if (!g_pGame) return;
    LOGIT("SetDiaryEnable(%d)\n", int(on));
    SetWindowEnable(g_pGame->GetChildWindow(str("DiaryButton"), -1), on);
}

void SetHUDOffset(tVector2<float> offset) {
    g_HUDOffset = offset;
    UpdateHUDOffset();
}

void UpdateHUDOffset() {
    TWindow* root = HUDRoot();
    if (!root) return;
    int const ox = int(g_HUDOffset.x), oy = int(g_HUDOffset.y);
    if (TWindow* intercept = root->GetChildWindow(str("INTERCEPTSPEC"), -1))
        intercept->SetWindowPos(ox, 600 - int(intercept->GetWindowHeight()) + oy);
    if (TWindow* hud = root->GetChildWindow(str("HUDBG"), -1)) hud->SetWindowPos(ox, oy);
}

void SetDefaultInventoryWindowText(str text) {
    LOGIT("SetDefaultInventoryWindowText(%s)\n", text.c_str());
    g_DefaultInventoryWindowText = text;
}

