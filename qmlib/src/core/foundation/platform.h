// TPlatform: the engine's facade to the operating system. This part holds the process-wide
// configuration: the key constants, reading and writing the configuration map, and the
// command-line options the engine takes from it.
#pragma once

#include <memory>

#include "foundation/event.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"

class TAssetManager;
class TPlatformData;
class TSoundManager;
class TStringTable;
class TTask;
class TTaskList;
class TTexture;
class TWindowManager;

class TPlatform {
public:
    // Configuration keys the engine reads or writes.
    static char const* const kSoftwareTextureCulling;
    static char const* const kKeepOGGUncompressed;
    static char const* const kQMGameMedalName;
    static char const* const kQMGameModeName;
    static char const* const kQMGameHandle;
    static char const* const kVerboseDebug;
    static char const* const kOverlayWindowMouseEvents;
    static char const* const kAutoMergeMask;
    static char const* const kUTF8Mode;
    static char const* const kTextGraphicSpriteRender;
    static char const* const kAdjustAnimatedParticles;
    static char const* const kFixButtonMaskScaling;
    static char const* const kSpriteAlwaysTestChildren;
    static char const* const kHiscoreAnonymous;
    static char const* const kHiscoreLocalOnly;
    static char const* const kEncryptionKey;
    static char const* const kGameVersion;
    static char const* const kPublisherName;
    static char const* const kGameName;
    static char const* const kInstallKey;
    static char const* const kEarlyView;
    static char const* const kComputerId;
    static char const* const kDownloadURL;
    static char const* const kCheatMode;
    static char const* const kCheatCode;
    // The folder holding the data tree "assets", when the game chose it before the engine
    // starts; without it the program's own folder is used.
    static char const* const kResourceFolder;

    // The configuration map; usable before a platform exists.
    static str GetConfig(str const& key, str const& defaultValue);
    static void SetConfig(str const& key, str const& value);
    static bool IsEnabled(str const& key);
    static void ClearConfig();

    // The command line: every argument from argv[1] on, each followed by one blank.
    static str BuildCommandLine(int argc, char const* const* argv);
    // "-url=" and "--stringtest", found anywhere in the command line.
    static void ApplyCommandLineOptions(str const& commandLine);
    // "cheatcode" from every argument containing "--cheat"; the last one wins.
    static void ApplyCheatArguments(int argc, char const* const* argv);

    // Milliseconds on a monotonic clock since the timer's zero point (see timer.h).
    static unsigned int Timer();

    // Opens an http: or https: address in the user's browser; other addresses are refused.
    static void OpenBrowser(char const* url);
    // Four words of a unique identifier (qmGenerateGUID).
    static void GenerateGUID(long* out);

    // --- The platform object: start-up, shutdown and the services of the platform data. ---

    // Takes ownership of the platform data and runs the start-up sequence.
    explicit TPlatform(TPlatformData* data);
    ~TPlatform();
    TPlatform(TPlatform const&) = delete;
    TPlatform& operator=(TPlatform const&) = delete;

    // The one platform, or null before it is made and once teardown has begun.
    static TPlatform* GetInstance() { return mPlatform; }

    // Asks for the end of the program: the game's main loop receives one quit event. The code
    // is not used.
    void Exit(int code);

    TPlatformData* GetData() const { return mData; }
    TWindowManager* GetWindowManager() const;
    TAssetManager* GetAssetManager() const;
    TStringTable* GetStringTable() const;
    TSoundManager* GetSoundManager() const;  // null before InitSound
    TTaskList* GetTaskList() const;
    int GetCursorMode() const;
    bool IsForeground() const;
    uint32_t Rand();

    // The platform task list owns adopted tasks; OrphanTask hands one back.
    void AdoptTask(TTask* task);
    bool OrphanTask(TTask* task);
    void AdoptTextureRefreshListener(TTask* task);
    bool OrphanTextureRefreshListener(TTask* task);

    // Creates the sound manager when there is none and starts it.
    bool InitSound();
    // Registers the built-in cursor image "__systemcursor__.png" unless a resource of that
    // name exists.
    static void RegisterFiles();

    // One event for the game's main loop.
    void GetEvent(TEvent* event);

    // The application window and display.
    void SetDisplay(unsigned width, unsigned height, bool fullscreen);
    bool SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    void GetDisplay(unsigned* width, unsigned* height, bool* fullscreen) const;
    bool GetDisplayReady() const { return true; }
    void CreateApplicationWindow();
    void SetWindowTitle(str const& title);
    void SetCursor(std::shared_ptr<TTexture> image, TPoint hotSpot, bool hardware);
    void ShowCursor(bool show);
    bool StringToClipboard(str const& text);
    str StringFromClipboard();

private:
    static TPlatform* mPlatform;
    TPlatformData* mData = nullptr;
    std::unique_ptr<TTaskList> mTextureRefreshListeners;
};
