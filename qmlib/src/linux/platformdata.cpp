// The platform data's construction, folders and events on Linux and SDL2.
#include "linux/platformdata.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "graphics/assetmanager.h"
#include "foundation/debug.h"
#include "files/file.h"
#include "files/userfolderlock.h"
#include "text/minivecdraw.h"
#include "graphics/renderer.h"
#include "files/stringtable.h"
#include "foundation/lifecycletrace.h"
#include "foundation/quillmark.h"
#include "engine/platform.h"
#include "sound/soundmanager.h"
#include "foundation/timer.h"
#include "linux/audiooutputclose.h"
#include "linux/desktopnotice.h"
#include "linux/quitsignals.h"
#include "linux/userfolders.h"
#include "windows/windowmanager.h"
#include "windows/windowscriptlink.h"

#ifndef QM_BUNDLE_VERSION
#define QM_BUNDLE_VERSION "1.0"
#endif
#ifndef QM_BUNDLE_NAME
#define QM_BUNDLE_NAME "quillmark"
#endif

char const* const TPlatformData::kBundleName = QM_BUNDLE_NAME;

namespace {

char const kFixFoldersKey[] = "mac_fix_common_and_user_dirs";

bool IsFolder(std::string const& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExecutablePath(char** argv) {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return std::string(buffer, static_cast<size_t>(n));
    return (argv && argv[0]) ? argv[0] : std::string();
}

}  // namespace

TPlatformData::TPlatformData(int argc, char** argv, bool flag) {
    qmTraceLifecycle("data:begin");
    mCommandLine = TPlatform::BuildCommandLine(argc, argv);
    FindBundle(argv);

    // The quit signals are the platform's own (the quit event), not SDL's (a close request).
    qmInstallQuitSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    mSdlStarted = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (!mSdlStarted) WriteDbg("SDL_Init failed: %s", SDL_GetError());

    srand(static_cast<unsigned>(time(nullptr)));
    ChangeToResourceFolder();
    qmTraceLifecycle("data:scan");
    TFile::ScanForResources();
    mVersion = str();
    mWindowManager = new TWindowManager;
    mAssetManager = new TAssetManager;
    mStringTable = new TStringTable;
    qmResetTimer();
    ChooseFolders();
    TUserFolderLock::EResult lock = TUserFolderLock::Take(mUserFolder);
    mHoldsUserFolder = lock == TUserFolderLock::kTaken;
    mAnotherCopyRuns = lock == TUserFolderLock::kHeldElsewhere;
    mLockRefused = lock == TUserFolderLock::kNotALockFile;
    mVersion = QM_BUNDLE_VERSION;
    ResetDbg(mUserFolder.c_str());
    TDisplayHost::Set(this);
    TFontData::SetShared(&mFontData);
    qmTraceLifecycle("data:end");
}

TPlatformData::~TPlatformData() {
    qmTraceLifecycle("data:destroy");
    if (TDisplayHost::Get() == this) TDisplayHost::Set(nullptr);
    if (TFontData::GetShared() == &mFontData) TFontData::SetShared(nullptr);
    if (mRasteriser && TQmMiniVecDraw::GetShared() == mRasteriser) TQmMiniVecDraw::SetShared(nullptr);
    delete mRasteriser;
    mRasteriser = nullptr;
    if (mWindow.IsOpen() && mWindow.IsDisplaySwitched()) mWindow.RestoreDesktopMode();
    delete mWindowManager;
    mWindowManager = nullptr;
    delete mStringTable;
    mStringTable = nullptr;
    delete mAssetManager;
    mAssetManager = nullptr;
    delete mSoundManager;
    mSoundManager = nullptr;
    mTaskList.DestroyAll();
    if (QuillmarkProcessEndsOnReturn()) {
        // The process ends next: the display server frees the window and its GL context when
        // the connection goes, and the software renderer's threads and its compiler's memory
        // go with the process, while their orderly shutdown (joining the rasteriser threads,
        // unloading the driver) costs milliseconds. The desktop's own mode is back already.
        mWindow.Abandon();
    } else {
        mWindow.Destroy();
        if (mSdlStarted) SDL_Quit();
    }
    qmRemoveQuitSignals();
    if (mHoldsUserFolder) TUserFolderLock::Release();
    // The audio device has been closing while the window and the renderer went down.
    qmFinishAudioOutputCloseBeforeLeaving();
}

// The copy that runs keeps the screen and the focus: the refusal shows no window (a full-screen
// game that loses the focus minimises itself), only the log's line and, where the desktop has
// a notification service, a notice beside the game.
void TPlatformData::ReportAnotherCopy() const {
    char const* message = "The game is already running. Only one copy can run at a time.";
    fprintf(stderr, "%s\n", message);
    TDesktopNotice::Show(mBundleName.c_str(), "Already running", message);
}

// No other copy holds the screen here: the reason is shown in a dialog where there is a screen.
void TPlatformData::ReportRefusedLock() const {
    str message = TUserFolderLock::RefusalMessage(mUserFolder);
    fprintf(stderr, "%s\n", message.c_str());
    // The offscreen and dummy drivers have no screen to show a dialog on.
    char const* driver = mSdlStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver || strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Cannot start", message.c_str(), nullptr);
}

void TPlatformData::FindBundle(char** argv) {
    std::string exe = ExecutablePath(argv);
    size_t slash = exe.rfind('/');
    mBundlePath = slash == std::string::npos ? "." : exe.substr(0, slash == 0 ? 1 : slash).c_str();
    // The name is the game's own: renaming or copying the program must not move its saves.
    mBundleName = kBundleName;
}

// The resource folder is the one that holds "assets": the folder the game chose before the
// engine started, when it chose one; else the program's own folder when the assets lie beside
// it; otherwise the working folder stays as it was.
void TPlatformData::ChangeToResourceFolder() {
    std::string chosen = TPlatform::GetConfig(TPlatform::kResourceFolder, str()).c_str();
    std::string folder = chosen;
    if (folder.empty()) {
        folder = mBundlePath.c_str();
        if (!IsFolder(folder + "/assets")) return;
    }
    if (chdir(folder.c_str()) != 0) WriteDbg("Cannot change to the resource folder %s", folder.c_str());
}

void TPlatformData::ChooseFolders() {
    bool fixed = !TPlatform::GetConfig(kFixFoldersKey, str()).empty();
    str gameName = TPlatform::GetConfig(TPlatform::kGameName, str());
    str gameFolderName = (fixed && !gameName.empty()) ? gameName : mBundleName;
    TUserFolders folders = qmFindUserFolders(gameFolderName);
    mCommonFolder = folders.common;
    mDesktopFolder = folders.desktop;
    mUserFolder = folders.user;
    mGameFolderName = gameFolderName;
}

str TPlatformData::GetProductName() const {
    std::string name = mBundleName.c_str();
    for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return str(name.c_str());
}

void TPlatformData::SetKeyboardMode(TEventTranslator::EKeyboardMode mode) {
    mEvents.Translator().SetKeyboardMode(mode);
    if (!mSdlStarted) return;
    if (mode == TEventTranslator::kRaw8Bit)
        SDL_StopTextInput();
    else
        SDL_StartTextInput();
}

int32_t TPlatformData::Modifiers() {
    if (TSystemEventSource* installed = TSystemEventSource::Installed()) return installed->Modifiers();
    return mSdlStarted ? TSdlEventSource::ModifierBits(SDL_GetModState()) : 0;
}

void TPlatformData::MousePosition(int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (TSystemEventSource* installed = TSystemEventSource::Installed()) {
        installed->MousePosition(x, y);
        return;
    }
    if (!mSdlStarted) return;
    SDL_GetMouseState(x, y);
    TPoint p = MouseLetterbox().ToGame(TPoint(*x, *y));
    *x = p.x;
    *y = p.y;
}

void TPlatformData::GetEvent(TEvent* event) {
    if (qmTakeQuitSignal()) mEvents.RequestQuit();
    mEvents.GetEvent(event);
}

TEventHost::EWaitResult TPlatformData::WaitSystemEvent(unsigned timeoutMs, TSystemEvent* event) {
    // An installed source (a replay) replaces the window system's input altogether.
    TSystemEventSource* installed = TSystemEventSource::Installed();
    // The last event may have moved the pointer between the picture and the bands, or sent the
    // game to the background.
    UpdateSystemCursor();
    if (installed) return installed->Wait(timeoutMs, event);
    EWaitResult result = mSdlEvents.Wait(timeoutMs, event);
    if (result != kGotEvent) return result;
    FollowPointerWithoutWindowManager(*event);
    MapMouseToGame(event);
    return result;
}

void TPlatformData::Sleep(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void TPlatformData::BringWindowToFront() {
    // Raising a window that already has the keyboard would only repeat the request. While a
    // movie plays its window stands in front of the game's, which must not take the focus from it.
    if (gbFlashPlaying) return;
    SDL_Window* window = mWindow.GetSdlWindow();
    if (window && !(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS)) mWindow.Raise();
}

void TPlatformData::HideApplication() { mWindow.Minimize(); }

void TPlatformData::HideSystemCursorOverContent() { UpdateSystemCursor(); }

void TPlatformData::ShowSystemCursorOutsideContent() { UpdateSystemCursor(); }

// SDL hides the system pointer over the whole window, the bands beside the picture included:
// it is hidden only while the pointer is over the picture of a game in the foreground, where
// the game draws its own (or, its cursor hidden, none).
void TPlatformData::UpdateSystemCursor() {
    if (!mSdlStarted) return;
    bool const show = !(mEvents.State().foreground && IsMouseInContent());
    if (TSdlWindow::IsSystemCursorVisible() != show) TSdlWindow::SetSystemCursorVisible(show);
}

// Without a window manager the keys go to the SDL window shown last, wherever the pointer is;
// the game takes them when the pointer moves over it or clicks it. Whether a window manager
// runs is asked again each time the pointer comes in.
void TPlatformData::FollowPointerWithoutWindowManager(TSystemEvent const& event) {
    switch (event.kind) {
        case TSystemEvent::kMouseEntered: mWindowManagerSeen = mWindow.HasWindowManager(); break;
        case TSystemEvent::kMouseMoved: case TSystemEvent::kMouseDragged: case TSystemEvent::kMouseDown: break;
        default: return;
    }
    if (!mWindowManagerSeen && !mWindow.HasInputFocus()) mWindow.TakeInputFocus();
}

void TPlatformData::ToggleHUD() { TRenderer::GetInstance()->ToggleHUD(); }

void TPlatformData::InvalidateScreen() {
    if (mWindowManager) mWindowManager->InvalidateScreen();
}

void TPlatformData::AppActivate(bool active) {
    if (mSoundManager) mSoundManager->AppActivate(active);
}

// A close request can come while the window is minimised or hidden (a full-screen game hides
// itself when it loses the focus): the window comes back, so the player sees the question the
// close request asks.
void TPlatformData::NotifyCloseRequested() {
    mWindow.BringBack();
    if (mWindowManager && mWindowManager->GetScript()) mWindowManager->GetScript()->CloseRequested();
}

void TPlatformData::RunIdleTasks() { mTaskList.DoAll(TTask::kIdleContext); }

void TPlatformData::HandleSoundNotifications() {
    if (mSoundManager) mSoundManager->HandleNotifications();
}
