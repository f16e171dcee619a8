// The game's start-up and main loop (see gamemain.h).
#include "startup/gamemain.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "audio/gameclock.h"
#include "audio/menumusic.h"
#include "audio/sfxmanager.h"
#include "binding/zrclassreg.h"
#include "binding/zrlua.h"
#include "binding/zrluabind.h"
#include "engine/platform.h"
#include "foundation/debug.h"
#include "files/encryptionkey.h"
#include "files/stringtable.h"
#include "frontend/customtextedit.h"
#include "frontend/rolloverwindow.h"
#include "frontend/scenelist.h"
#include "frontend/serversubmit.h"
#include "gfx/bestref.h"
#include "gfx/flashminder.h"
#include "graphics/imageprefetch.h"
#include "graphics/renderer.h"
#include "lua/luacompat.h"
#include "lua/script.h"
#include "scene/game.h"
#include "scene/scene.h"
#include "settings/gameproduct.h"
#include "settings/metrics.h"
#include "settings/settings.h"
#include "sound/speexdatasource.h"
#include "ui/zrmodalwindow.h"
#include "util/mousedown.h"
#include "util/zrlog.h"
#include "widgets/widgetaccess.h"
#include "windows/modalwindow.h"
#include "windows/windowmanager.h"
#include "windows/windowscriptlink.h"
#include "world/luaenvironment.h"
#include "world/tgamestate.h"

char const* const kPrivacyPolicyURL = "https://www.tinderloft.example/privacy";

namespace {

char const* const kMainLoopScript = "scripts/mainloop.lua";
char const* const kQuitVerifyScript = "scripts/quitverify.lua";
// The picture every first screen stands on (the menu, the new player's question, the backdrop
// of the screens the menu opens), as the front end's scripts load it.
char const* const kBackdropImage = "gfx/menu_bg.png";

TWindowManager* WindowManager() {
    TPlatform* platform = TPlatform::GetInstance();
    return platform ? platform->GetWindowManager() : nullptr;
}

TScript* WindowManagerScript() {
    TWindowManager* manager = WindowManager();
    return manager ? dynamic_cast<TScript*>(manager->GetScript()) : nullptr;
}

void DeliverToWindowManager(TEvent* event) {
    if (TWindowManager* manager = WindowManager()) manager->HandleEvent(event);
}

// A missing script is logged and the game goes on; errors inside one the script layer reports.
void RunWindowManagerScript(char const* file) {
    TScript* script = WindowManagerScript();
    if (!script) {
        LOGFAIL("No window script to run %s\n", file);
        return;
    }
    if (!script->RunScript(file)) LOGFAIL("Script %s did not run (missing or failed)\n", file);
}

// --- the free functions scripts see ---

int LuaEnterPause(lua_State* L) {
    EnterPause(lua_toboolean(L, 1) != 0);
    return 0;
}

int LuaSetStatus(lua_State* L) {
    char const* status = lua_tostring(L, 1);
    MET_Relay(str(status ? status : ""));
    return 0;
}

int LuaIsPaused(lua_State* L) {
    lua_pushboolean(L, IsPaused());
    return 1;
}

// The game runs while the in-game window exists.
int LuaIsGameRunning(lua_State* L) {
    lua_pushboolean(L, g_pGame != nullptr);
    return 1;
}

int LuaExitPause(lua_State*) {
    ExitPause();
    return 0;
}

// The front end's music under the first start's name entry, which comes before the menu.
int LuaPlayMenuMusic(lua_State*) {
    TMenuMusic::Play();
    return 0;
}

int LuaLaunchPrivacyPolicy(lua_State*) {
    TPlatform::OpenBrowser(kPrivacyPolicyURL);
    return 0;
}

int LuaIsVoiceEnabled(lua_State* L) {
    lua_pushboolean(L, IsVoiceEnabled());
    return 1;
}

int LuaGlobalFlash(lua_State* L) {
    char const* path = lua_tostring(L, 1);
    if (!path) {
        LOGFAIL("GlobalFlash: no movie path\n");
        return 0;
    }
    g_FlashMinder.StartFlash(path);
    return 0;
}

void SetUpWindowTitle(TPlatform* platform) {
    TStringTable* strings = platform->GetStringTable();
    platform->SetWindowTitle(strings ? strings->GetString(str("windowtitle")) : str("Tinderloft"));
}

void SetUpCursor(TPlatform* platform) {
    platform->SetCursor(BestRef(str("cursor/cursor"), str("?simple")), TPoint(1, 1), false);
}

void SetRendererOptions() {
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer) return;
    renderer->SetOption(str("fps"), str("0"));
    renderer->SetOption(str("texture_rectangle"), str("1"));
    renderer->SetOption(str("mac_use_hw_cursors"), str("1"));
}

}  // namespace

void RegisterGameWindowTypes(TWindowManager* manager) {
    for (AutoRegEntry* entry : ClassAutoReg()) manager->AddWindowType(str(entry->name), entry->createFn);
    manager->AddWindowType(str("TextEdit"), TCustomTextEdit::ClassId());
    manager->AddWindowType(str("TSlider"), TWidgetAccess::Get()->SliderClassId());
    manager->AddWindowType(str("RolloverWindow"), TRolloverWindow::ClassId());
    TServerSubmit::Register();
}

void TinderloftInit() {
    TPlatform::SetConfig(TPlatform::kGameName, QMGAMEHANDLE);
    TPlatform::SetConfig(TPlatform::kUTF8Mode, "1");
    TPlatform::SetConfig(TPlatform::kSoftwareTextureCulling, "1");
    TPlatform::SetConfig(TPlatform::kEncryptionKey, BuildEncryptionKey());
    TPlatform::SetConfig(TPlatform::kQMGameHandle, QMGAMEHANDLE);
    for (int i = 1; i <= kNumGameModes; ++i)
        TPlatform::SetConfig(str::getFormatted("%s%d", TPlatform::kQMGameModeName, i), QMGAMEMODENAMES[i - 1]);
    for (int i = 1; i <= kNumGameMedals; ++i)
        TPlatform::SetConfig(str::getFormatted("%s%d", TPlatform::kQMGameMedalName, i), QMGAMEMEDALNAMES[i - 1]);
    TSpeex::Register();
    InstallStartModes();
}

str zrPushModal(str name) {
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!manager) {
        LOGFAIL("PushModal(%s): no window manager\n", name.c_str());
        return str();
    }
    zrModalWindow* modal = new zrModalWindow();
    modal->SetName(name);
    manager->PushModal(modal);
    return modal->GetIdString();
}

void SetUpLua(lua_State* L) {
    if (!L) {
        LOGFAIL("The window manager has no script state; the game's Lua globals are left out\n");
        return;
    }
    zrLua lua(L);  // not owning: the window script keeps its state
    PrepareLuaEnvironment(lua);
    lua.bindfunction(&zrPushModal, "PushModal");
    lua.bindfunction(&LuaPlayMenuMusic, "PlayMenuMusic");  // the main loop's first screen needs it
}

void RegisterMainLuaGlobals(lua_State* L) {
    zrLua lua(L);
    lua.bindfunction(&LuaEnterPause, "EnterPause");
    lua.bindfunction(&LuaSetStatus, "zrSetStatus");
    lua.bindfunction(&LuaIsPaused, "IsPaused");
    lua.bindfunction(&LuaIsGameRunning, "IsGameRunning");
    lua.bindfunction(&LuaExitPause, "ExitPause");
    lua.bindfunction(&LuaLaunchPrivacyPolicy, "LaunchPrivacyPolicy");
    lua.bindfunction(&LuaIsVoiceEnabled, "IsVoiceEnabled");
    lua.bindfunction(&LuaGlobalFlash, "GlobalFlash");
}

int DemoFramesFromEnvironment() {
    char const* text = std::getenv("TINDERLOFT_DEMO_FRAMES");
    if (!text) return -1;
    char* end = nullptr;
    errno = 0;
    long frames = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || frames < 0 || frames > 1000000000L) {
        LOGFAIL("TINDERLOFT_DEMO_FRAMES=\"%s\" is not a frame count; ignored\n", text);
        return -1;
    }
    return int(frames);
}

// --- the loop ---

tMainLoop::tMainLoop() : tMainLoop(tHooks{&DeliverToWindowManager, &RunWindowManagerScript}) {}

tMainLoop::tMainLoop(tHooks hooks) : m_Hooks(std::move(hooks)) {}

void tMainLoop::BeginTurn() {
    if (m_PreviousType == TEvent::kMouseDown) g_MouseDown = true;
    if (m_PreviousType == TEvent::kMouseUp) g_MouseDown = false;
    g_FlashMinder.Update();
}

bool tMainLoop::HandleEvent(TEvent* event) {
    m_PreviousType = event->type;
    if (event->type == TEvent::kQuit) return false;
    // A close request only asks: the quit confirmation decides, and the request goes on to the
    // window manager like any other event. Only the quit event ends the loop.
    if (event->type == TEvent::kCloseRequest) OnCloseRequest();
    if (UpdateActive(*event)) {
        if (event->type == TEvent::kFullscreenToggle && gSettings) gSettings->UpdateFullScreen();
        if (m_Hooks.deliver) m_Hooks.deliver(event);
    }
    if (event->type == TEvent::kIdle && m_DemoFramesLeft >= 0) {
        if (m_DemoFramesLeft <= 1) {
            // The line tells a watching tool when the last frame was shown and the exit begins.
            WriteDbg("demo: its frames drawn, ending");
            return false;
        }
        --m_DemoFramesLeft;
    }
    return true;
}

void tMainLoop::OnCloseRequest() {
    if (g_FlashMinder.IsActive()) g_FlashMinder.DumpFlash();
    if (m_Hooks.runScript) m_Hooks.runScript(kQuitVerifyScript);
}

bool tMainLoop::UpdateActive(TEvent const& event) {
    if (event.type == TEvent::kActivate) {
        m_Active = event.code != 0;
        if (!m_Active) PauseCheck();
        return true;
    }
    if (m_Active) return true;
    if (event.type == TEvent::kMouseMove) return false;
    PauseCheck();
    return true;
}

void tMainLoop::PauseCheck() {
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!g_pGame || !manager || IsPaused()) return;
    if (g_pGame->FindParentModal() == manager->GetTopModalWindow()) g_pGame->Pausify();
}

// A movie still playing (the game was asked to quit during it) ends first, while the game window
// and the renderer it gives the screen back through are there.
void EndGame() {
    g_FlashMinder.DumpFlash();
    TSettings::DeleteSettings();
    DumpSubScene();
    if (tScene* main = *TheScene()) main->DumpScene();
    *TheScene() = nullptr;
    MET_EndSession();
}

namespace {

// Opens the window and runs the front end up to its first screen. The backdrop is decoded on a
// thread of its own meanwhile: opening the window and its GL context keeps this thread waiting
// on the driver for longer than the decoding takes.
void OpenTheFirstScreen(TPlatform* platform, TWindowManager* manager) {
    TImagePrefetch backdrop({kBackdropImage});
    SetUpWindowTitle(platform);
    TSettings::CreateSettings();
    if (gSettings) gSettings->InitGameToSettings();
    SetUpCursor(platform);
    if (manager) {
        RegisterGameWindowTypes(manager);
        SetUpLua(manager->GetScript() ? manager->GetScript()->GetLuaState() : nullptr);
    }
    MET_BeginSession();
    RunWindowManagerScript(kMainLoopScript);
}

}  // namespace

void Main(TPlatform* platform, char const*) {
    TWindowManager* manager = platform->GetWindowManager();
    OpenTheFirstScreen(platform, manager);
    SetRendererOptions();
    if (manager && manager->GetScript() && manager->GetScript()->GetLuaState())
        RegisterMainLuaGlobals(manager->GetScript()->GetLuaState());
    InitializeSceneNames();
    tScene mainScene;
    *TheScene() = &mainScene;

    tMainLoop loop;
    loop.SetDemoFrames(DemoFramesFromEnvironment());
    TEvent event;
    do {
        loop.BeginTurn();
        event = TEvent();
        platform->GetEvent(&event);
    } while (loop.HandleEvent(&event));
    EndGame();
}
