// The configuration side of TPlatform: the key constants, the configuration map's reads and
// writes with their two side effects (the cheat-mode test and the legacy line-wrap switch), and
// the command-line options.
#include <cstring>

#include "foundation/config.h"
#include "foundation/platform.h"

// Keeps the engine's settings as text in the one map that TConfig holds, so these static methods
// work before a platform object exists. The command-line methods write through SetConfig and not
// into the map directly, which gives an option the same follow-up work as a call from the game.
// IsEnabled reads through GetConfig and adds a number test. The cheat-mode result depends on three
// entries, so the order in which they are set matters.
char const* const TPlatform::kSoftwareTextureCulling = "softwaretextureculling";
char const* const TPlatform::kKeepOGGUncompressed = "keepogguncompressed";
char const* const TPlatform::kQMGameMedalName = "qmgamemedalname";
char const* const TPlatform::kQMGameModeName = "qmgamemodename";
char const* const TPlatform::kQMGameHandle = "qmgamehandle";
char const* const TPlatform::kVerboseDebug = "verbosedebug";
char const* const TPlatform::kOverlayWindowMouseEvents = "overlaymouse";
char const* const TPlatform::kAutoMergeMask = "automergemask";
char const* const TPlatform::kUTF8Mode = "utf8mode";
char const* const TPlatform::kTextGraphicSpriteRender = "textspriterender";
char const* const TPlatform::kAdjustAnimatedParticles = "animatedparticles";
char const* const TPlatform::kFixButtonMaskScaling = "fixbuttonmask";
char const* const TPlatform::kSpriteAlwaysTestChildren = "hittestchildren";
char const* const TPlatform::kHiscoreAnonymous = "hiscoreanon";
char const* const TPlatform::kHiscoreLocalOnly = "hiscorelocal";
char const* const TPlatform::kEncryptionKey = "encryptionkey";
char const* const TPlatform::kGameVersion = "version";
char const* const TPlatform::kPublisherName = "publisher";
char const* const TPlatform::kGameName = "gamename";
char const* const TPlatform::kInstallKey = "installkey";
char const* const TPlatform::kEarlyView = "earlyview";
char const* const TPlatform::kResourceFolder = "resourcefolder";
char const* const TPlatform::kComputerId = "computerid";
char const* const TPlatform::kDownloadURL = "downloadurl";
char const* const TPlatform::kCheatMode = "cheatmode";
char const* const TPlatform::kCheatCode = "cheatcode";

namespace {

char const kLegacyLineWrapKey[] = "legacylinewrap";
char const kStringTestKey[] = "stringtest";
char const kUrlOption[] = "-url=";
char const kStringTestOption[] = "--stringtest";
char const kCheatOption[] = "--cheat";

// Reads a key for the cheat-mode test; like the map's index operator, a missing key is entered
// with an empty value.
str const& Entry(char const* key) { return TConfig::mConfigMap()[str(key)]; }

// Runs after a write to the code or the encryption key, so the later of the two completes the
// pair. The computer id triggers no test of its own and has to be stored before that write;
// otherwise the decoded text is compared with whatever the entry held then.
void UpdateCheatMode() {
    str cheatCode = Entry(TPlatform::kCheatCode);
    str key = Entry(TPlatform::kEncryptionKey);
    if (cheatCode.empty() || key.empty()) return;
    TConfig::TCheatDecoder decode = TConfig::GetCheatDecoder();
    bool match = decode && decode(key, cheatCode) == Entry(TPlatform::kComputerId);
    TConfig::mConfigMap()[str(TPlatform::kCheatMode)] = match ? "1" : "0";
}

}  // namespace

str TPlatform::GetConfig(str const& key, str const& defaultValue) {
    TConfig::TMap const& map = TConfig::mConfigMap();
    auto it = map.find(key);
    // A stored empty value is returned as it is; the default serves only missing keys. Entry can
    // create such values: setting the encryption key first enters an empty "cheatcode".
    return it == map.end() ? defaultValue : it->second;
}

void TPlatform::SetConfig(str const& key, str const& value) {
    // Stored first, because UpdateCheatMode reads the new value back from the map.
    TConfig::mConfigMap()[key] = value;
    if (key == kEncryptionKey || key == kCheatCode) UpdateCheatMode();
    if (key == kLegacyLineWrapKey) TConfig::mLegacyLineWrap = true;
}

// Text without a leading number counts as 0: "1" enables, "true" and a missing key do not.
bool TPlatform::IsEnabled(str const& key) { return GetConfig(key, str()).to_int() != 0; }

void TPlatform::ClearConfig() { TConfig::mConfigMap().clear(); }

str TPlatform::BuildCommandLine(int argc, char const* const* argv) {
    str line;
    for (int i = 1; i < argc; ++i) {
        line += argv[i];
        line += ' ';
    }
    return line;
}

void TPlatform::ApplyCommandLineOptions(str const& commandLine) {
    unsigned int url = commandLine.find(str(kUrlOption));
    if (url != str::npos) {
        unsigned int start = url + (sizeof kUrlOption - 1);
        unsigned int end = commandLine.find(' ', 0, start);
        // For "-url=x --stringtest " start is 5 and end is 6, giving "x". The count -1 takes the
        // rest when no blank follows.
        int count = end == str::npos ? -1 : int(end - start);
        SetConfig(kDownloadURL, commandLine.substr(start, count));
    }
    if (commandLine.find(str(kStringTestOption)) != str::npos) SetConfig(kStringTestKey, "1");
}

void TPlatform::ApplyCheatArguments(int argc, char const* const* argv) {
    for (int i = 1; i < argc; ++i) {
        char const* option = strstr(argv[i], kCheatOption);
        if (!option) continue;
        // The code follows the option and one separator character, as in --cheat=CODE.
        size_t skip = sizeof kCheatOption;
        // The array size counts the NUL, so skip is 8: the seven characters of "--cheat" and the
        // separator. A bare "--cheat" or "--cheat=" stores an empty code.
        SetConfig(kCheatCode, strlen(option) > skip ? option + skip : "");
    }
}
