// TPlatform: the engine's facade to the operating system. This part holds the process-wide
// configuration: the key constants, reading and writing the configuration map, and the
// command-line options the engine takes from it.
#pragma once

#include "str.h"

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
};
