// The engine entry QuillmarkExec, TPlatform's start-up and teardown, and its small accessors.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "graphics/assetmanager.h"
#include "foundation/debug.h"
#include "files/file.h"
#include "gl/gldisplayhandler.h"
#include "foundation/lifecycletrace.h"
#include "foundation/machineid.h"
#include "text/minivecdraw.h"
#include "online/flashfolder.h"
#include "online/flashhost.h"
#include "sound/oggdatasource.h"
#include "engine/platform.h"
#include "linux/platformdata.h"
#include "foundation/quillmark.h"
#include "graphics/renderer.h"
#include "sound/soundmanager.h"
#include "files/stringtable.h"
#include "graphics/systemcursor.h"
#include "foundation/tasklist.h"
#include "windows/windowmanager.h"
#include "winscript/windowscript.h"
#include "engine/gamestate.h"
#include "windows/windowmanagerhost.h"
#include "files/xmlnode.h"
#include "files/xmlwholedocument.h"

namespace {

char const kMemoryMaxKey[] = "memorymax";
char const kTextureMemoryMaxKey[] = "texturememorymax";
char const kMemoryLimit[] = "100000000";
char const kUtf8ModeInitKey[] = "utf8modeinit";
char const kOrblintUnicodeKey[] = "OrblintUnicode";
char const kSettingsFile[] = "::assets/settings.xml";
char const kSettingsElement[] = "settings";
char const kSystemCursorName[] = "__systemcursor__.png";

// The window manager's view of the platform while one exists.
class TPlatformWindowManagerHost : public TWindowManagerHost {
public:
    explicit TPlatformWindowManagerHost(TPlatform* platform) : mPlatform(platform) {}
    bool IsForeground() override { return mPlatform->IsForeground(); }
    bool GetDisplayReady() override { return mPlatform->GetDisplayReady(); }
    void RunPlatformTasks(TTask::ETaskContext context) override { mPlatform->GetTaskList()->DoAll(context); }
    void AdoptPlatformTask(TTask* task) override { mPlatform->AdoptTask(task); }
    void Exit(int code) override { mPlatform->Exit(code); }

private:
    TPlatform* mPlatform;
};

TPlatformWindowManagerHost* gWindowManagerHost = nullptr;

// Every child element of the settings file's "settings" element sets the key of its name to
// its text, in document order. A missing or unreadable file sets nothing.
void ApplySettingsFile() {
    std::vector<char> text;
    TFile file;
    if (!file.Open(kSettingsFile, kFileRead)) {
        WriteDbg("Settings: %s cannot be opened; the built-in settings stay", kSettingsFile);
        return;
    }
    text.resize(file.Size());
    text.resize(file.Read(text.data(), text.size()));
    file.Close();
    bool whole = IsWholeXmlDocument(text.data(), text.size());
    TXmlNode document;
    document.ParseString(text.data(), text.size());
    TXmlNode* settings = document.GetChild(kSettingsElement);
    if (!whole || !settings)
        WriteDbg("Settings: %s is damaged (%s); %s", kSettingsFile,
                 whole ? "no settings element" : "not a whole XML document",
                 settings ? "the settings read before the damage apply" : "the built-in settings stay");
    if (!settings) return;
    settings->ResetChildren();
    str name;
    TXmlNode* child = nullptr;
    while (settings->GetNextChild(&name, &child)) TPlatform::SetConfig(name, child->GetContent());
}

// Four words from three successive rand() results each, as the generator's seed.
void SeedRandom(TRandom& random) {
    unsigned long words[4];
    for (unsigned long& word : words) {
        uint32_t a = static_cast<uint32_t>(rand());
        uint32_t b = static_cast<uint32_t>(rand());
        uint32_t c = static_cast<uint32_t>(rand());
        word = static_cast<uint32_t>(a * b * 8u + (c >> 3));
    }
    random.SeedArray(words, 4);
}

void ChooseKeyboardMode(TPlatformData* data) {
    str orblint = TPlatform::GetConfig(kOrblintUnicodeKey, str());
    bool utf8 = TPlatform::GetConfig(TPlatform::kUTF8Mode, str()).to_int() != 0;
    if (!orblint.empty() || utf8) {
        gbOrblintUnicode = !orblint.empty();
        gbQMUnicode = utf8;
    }
    data->SetKeyboardMode(TEventTranslator::ModeFromFlags(gbOrblintUnicode, gbQMUnicode));
}

// False when another copy of the game runs on the same user folder, or its lock cannot be taken:
// then nothing more starts.
bool Start(TPlatformData*& data, TPlatform*& platform, int argc, char** argv, TQuillmarkMain main,
           bool flag) {
    data = new TPlatformData(argc, argv, flag);
    if (data->mAnotherCopyRuns) {
        data->ReportAnotherCopy();
        return false;
    }
    if (data->mLockRefused) {
        data->ReportRefusedLock();
        return false;
    }
    platform = new TPlatform(data);
    TRenderer::GetInstance();
    data->mMainFunction = main;
    TPlatform::ApplyCheatArguments(argc, argv);
    data->mProcess = getpid();
    TGLDisplayHandler::GetInstance()->RebuildDisplay();
    data->HideSystemCursorOverContent();
    // SDL delivers the application, window, quit and display events to the event poll itself,
    // so no handlers are installed; only the keyboard mode is chosen.
    ChooseKeyboardMode(data);
    platform->CreateApplicationWindow();
    platform->InitSound();
    qmRemoveAbandonedFlashFolders();
    qmTraceLifecycle("exec:main");
    return true;
}

// Tears down whatever start-up made, in the platform's order.
void TearDown(TPlatformData*& data, TPlatform*& platform) {
    if (platform) {
        TPlatform* doomed = platform;
        platform = nullptr;
        data = nullptr;  // owned by the platform
        delete doomed;
    } else if (data) {
        TPlatformData* doomed = data;
        data = nullptr;
        delete doomed;
        TPlatform::ClearConfig();
    }
}

}  // namespace

namespace {
int gExitStatus = 0;
bool gProcessEndsOnReturn = false;
}

int QuillmarkExitStatus() { return gExitStatus; }

void QuillmarkSetProcessEndsOnReturn(bool ends) { gProcessEndsOnReturn = ends; }
bool QuillmarkProcessEndsOnReturn() { return gProcessEndsOnReturn; }

void QuillmarkExec(int argc, char** argv, TQuillmarkMain main, bool flag) {
    TPlatformData* data = nullptr;
    TPlatform* platform = nullptr;
    gExitStatus = 0;
    try {
        bool started = Start(data, platform, argc, argv, main, flag);
        if (!started) gExitStatus = 1;
        if (started && main) main(platform, data->mCommandLine.c_str());
        qmTraceLifecycle("exec:main returned");
        TearDown(data, platform);
    } catch (...) {
        fprintf(stderr, "Unhandled exception\n");
        // The sound thread must be stopped and the files closed before the process goes on,
        // so teardown still runs.
        try {
            TearDown(data, platform);
        } catch (...) {
            fprintf(stderr, "Unhandled exception\n");
        }
    }
}

TPlatform::TPlatform(TPlatformData* data) try {
    mTextureRefreshListeners = std::make_unique<TTaskList>();
    // The JPEG-2000 decoder needs no library-wide start.
    mInstance = this;
    qmTraceLifecycle("platform:begin");
    SetConfig(kMemoryMaxKey, kMemoryLimit);
    SetConfig(kTextureMemoryMaxKey, kMemoryLimit);
    ApplyCommandLineOptions(data->mCommandLine);
    SetConfig(kUtf8ModeInitKey, GetConfig(kUTF8Mode, str()));
    mData = data;
    SeedRandom(mData->mRandom);
    gWindowManagerHost = new TPlatformWindowManagerHost(this);
    TWindowManagerHost::Set(gWindowManagerHost);
    // The window manager's script, on a fresh Lua state; the platform task list it is handed to
    // owns it and deletes it in teardown, after the window manager.
    if (mData->mWindowManager) mData->mWindowManager->AttachWindowScript(new TWindowScript());
    SetConfig(kComputerId, qmGetComputerId());
    qmTraceLifecycle("platform:settings");
    ApplySettingsFile();
    qmTraceLifecycle("platform:folders");
    TFile::mUserDir = mData->mUserFolder;
    TFile::mCommonDir = mData->mCommonFolder;
    TFile::mDesktopDir = mData->mDesktopFolder;
    if (IsEnabled(kEarlyView)) TFile::mEarlyView = true;
    qmTraceLifecycle("platform:scan");
    TFile::ScanForResources();
    qmTraceLifecycle("platform:strings");
    // "strings.xml", then the user's and then the common string tables.
    if (LoadStartupStringTables(*mData->mStringTable) && mData->mWindowManager)
        mData->mWindowManager->EnableStringTable(true);
    str product = mData->GetProductName();
    mData->Init();
    WriteDbg("%s, version %s.", product.c_str(), mData->GetVersion().c_str());
    SetConfig(kGameName, product);
    SetConfig(kGameVersion, mData->GetVersion());
    // ".ogg" sound files become playable.
    TOggDataSource::Register();
    TGameState::GetInstance();  // makes the game-state store and its Lua globals
    qmTraceLifecycle("platform:end");
} catch (...) {
    // A half-made platform is no platform; the entry deletes the platform data.
    TWindowManagerHost::Set(nullptr);
    delete gWindowManagerHost;
    gWindowManagerHost = nullptr;
    mInstance = nullptr;
    throw;
}

TPlatform::~TPlatform() {
    // A movie still playing (the game asked to quit during it) gives the game window back and
    // removes its files while the window and the renderer are there.
    TFlashHost::CloseAll();
    qmTraceLifecycle("teardown:window manager");
    delete mData->mWindowManager;
    mData->mWindowManager = nullptr;
    qmTraceLifecycle("teardown:tasks");
    mData->mTaskList.DestroyAll();
    qmTraceLifecycle("teardown:sound");
    delete mData->mSoundManager;
    mData->mSoundManager = nullptr;
    if (mData->mRasteriser) {
        if (TQmMiniVecDraw::GetShared() == mData->mRasteriser) TQmMiniVecDraw::SetShared(nullptr);
        delete mData->mRasteriser;
        mData->mRasteriser = nullptr;
    }
    qmTraceLifecycle("teardown:renderer");
    TRenderer::ShutDown();
    mInstance = nullptr;
    TWindowManagerHost::Set(nullptr);
    delete gWindowManagerHost;
    gWindowManagerHost = nullptr;
    qmTraceLifecycle("teardown:game state");
    delete TGameState::GetInstance();  // without a platform it makes none
    delete mData->mStringTable;
    mData->mStringTable = nullptr;
    delete mData->mAssetManager;
    mData->mAssetManager = nullptr;
    delete mData;
    mData = nullptr;
    qmTraceLifecycle("teardown:config");
    ClearConfig();
    qmTraceLifecycle("teardown:files");
    TFile::ShutDownFileSystem();
    mTextureRefreshListeners.reset();
    qmTraceLifecycle("teardown:end");
}

void TPlatform::Exit(int code) { mData->Events().RequestQuit(); }

TWindowManager* TPlatform::GetWindowManager() const { return mData->mWindowManager; }
TAssetManager* TPlatform::GetAssetManager() const { return mData->mAssetManager; }
TStringTable* TPlatform::GetStringTable() const { return mData->mStringTable; }
TSoundManager* TPlatform::GetSoundManager() const { return mData->mSoundManager; }
TTaskList* TPlatform::GetTaskList() const { return &mData->mTaskList; }
int TPlatform::GetCursorMode() const { return mData->mCursorMode; }
bool TPlatform::IsForeground() const { return mData->Events().State().foreground; }
uint32_t TPlatform::Rand() { return mData->mRandom.Rand32(); }

void TPlatform::AdoptTask(TTask* task) { mData->mTaskList.AdoptTask(task); }
bool TPlatform::OrphanTask(TTask* task) { return mData->mTaskList.OrphanTask(task); }
void TPlatform::AdoptTextureRefreshListener(TTask* task) { mTextureRefreshListeners->AdoptTask(task); }
bool TPlatform::OrphanTextureRefreshListener(TTask* task) { return mTextureRefreshListeners->OrphanTask(task); }

bool TPlatform::InitSound() {
    if (!mData->mSoundManager) mData->mSoundManager = new TSoundManager;
    return mData->mSoundManager->Init();
}

void TPlatformBase::RegisterFiles() {
    if (TFile::Exists(kSystemCursorName)) return;
    std::vector<unsigned char> const& png = qmSystemCursorPng();
    if (png.empty()) return;
    // The memory file system only reads the block.
    TFile::AddMemoryFile(kSystemCursorName, const_cast<unsigned char*>(png.data()),
                         static_cast<unsigned int>(png.size()));
}

void TPlatform::GetEvent(TEvent* event) { mData->GetEvent(event); }
