// TPlatformBase: the part of the platform facade that every subsystem may reach. It holds the
// process-wide configuration (the key constants, reading and writing the configuration map, the
// command-line options the engine takes from it), the timer, the browser, GUIDs and the built-in
// memory files, all usable before a platform exists, and the services of the one platform object
// that subsystems ask for. The platform facade TPlatform (engine/platform.h), which owns every
// subsystem, derives from it and sits above them; the platform layer implements both.
// Implemented in foundation/platformbase.cpp, except OpenBrowser (qmlib/src/linux/browser.cpp)
// and RegisterFiles (qmlib/src/linux/platformentry.cpp).
#pragma once

#include <cstdint>

#include "foundation/str.h"

class TStringTable;
class TTask;
class TTaskList;

class TPlatformBase {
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
    // False when the address was refused or no browser opener could be started.
    static bool OpenBrowser(char const* url);
    // Four words of a unique identifier (qmGenerateGUID).
    static void GenerateGUID(long* out);
    // Gives the free memory of the heap back to the system. A scene's load frees much that it
    // needed only while loading (decoded images, file data), which the allocator would keep.
    static void ReleaseFreeMemory();

    // Registers the built-in cursor image "__systemcursor__.png" unless a resource of that
    // name exists.
    static void RegisterFiles();

    // --- The services of the one platform object. ---

    // The one platform, or null before it is made and once teardown has begun.
    static TPlatformBase* GetInstance() { return mInstance; }

    virtual ~TPlatformBase() = default;

    // Asks for the end of the program: the game's main loop receives one quit event. The code
    // is not used.
    virtual void Exit(int code) = 0;

    virtual TStringTable* GetStringTable() const = 0;
    virtual TTaskList* GetTaskList() const = 0;
    virtual bool IsForeground() const = 0;
    virtual uint32_t Rand() = 0;
    // The platform task list owns adopted tasks.
    virtual void AdoptTask(TTask* task) = 0;

    virtual void GetDisplay(unsigned* width, unsigned* height, bool* fullscreen) const = 0;
    virtual bool GetDisplayReady() const = 0;
    // The game's own cursor (drawn by the game while shown).
    virtual void ShowCursor(bool show) = 0;
    // The system's pointer alone, the game's cursor left as it is: shown it shows everywhere;
    // hidden it goes only from where the game draws its own.
    virtual void ShowSystemCursor(bool show) = 0;
    virtual bool StringToClipboard(str const& text) = 0;
    virtual str StringFromClipboard() = 0;

protected:
    TPlatformBase() = default;
    TPlatformBase(TPlatformBase const&) = delete;
    TPlatformBase& operator=(TPlatformBase const&) = delete;

    static TPlatformBase* mInstance;
};
