// TPlatformBase's configuration side: the key constants, the configuration map's reads and
// writes with their two side effects (the cheat-mode test and the legacy line-wrap switch), the
// command-line options, and the one platform's pointer.
#include <cstring>

#include "foundation/config.h"
#include "foundation/platformbase.h"

// Keeps settings in TConfig's shared map and funnels the command-line options into it through
// SetConfig. SetConfig stores the value first and then reacts to a few keys: the cheat code or the
// encryption key reruns the cheat test, which reads its inputs back from the map. The functions
// are static and need no platform object.
TPlatformBase* TPlatformBase::mInstance = nullptr;

char const* const TPlatformBase::kSoftwareTextureCulling = "softwaretextureculling";
char const* const TPlatformBase::kKeepOGGUncompressed = "keepogguncompressed";
char const* const TPlatformBase::kQMGameMedalName = "qmgamemedalname";
char const* const TPlatformBase::kQMGameModeName = "qmgamemodename";
char const* const TPlatformBase::kQMGameHandle = "qmgamehandle";
char const* const TPlatformBase::kVerboseDebug = "verbosedebug";
char const* const TPlatformBase::kOverlayWindowMouseEvents = "overlaymouse";
char const* const TPlatformBase::kAutoMergeMask = "automergemask";
char const* const TPlatformBase::kUTF8Mode = "utf8mode";
char const* const TPlatformBase::kTextGraphicSpriteRender = "textspriterender";
char const* const TPlatformBase::kAdjustAnimatedParticles = "animatedparticles";
char const* const TPlatformBase::kFixButtonMaskScaling = "fixbuttonmask";
char const* const TPlatformBase::kSpriteAlwaysTestChildren = "hittestchildren";
char const* const TPlatformBase::kHiscoreAnonymous = "hiscoreanon";
char const* const TPlatformBase::kHiscoreLocalOnly = "hiscorelocal";
char const* const TPlatformBase::kEncryptionKey = "encryptionkey";
char const* const TPlatformBase::kGameVersion = "version";
char const* const TPlatformBase::kPublisherName = "publisher";
char const* const TPlatformBase::kGameName = "gamename";
char const* const TPlatformBase::kInstallKey = "installkey";
char const* const TPlatformBase::kEarlyView = "earlyview";
char const* const TPlatformBase::kComputerId = "computerid";
char const* const TPlatformBase::kDownloadURL = "downloadurl";
char const* const TPlatformBase::kCheatMode = "cheatmode";
char const* const TPlatformBase::kCheatCode = "cheatcode";
char const* const TPlatformBase::kResourceFolder = "resourcefolder";

namespace {

char const kLegacyLineWrapKey[] = "legacylinewrap";
char const kStringTestKey[] = "stringtest";
char const kUrlOption[] = "-url=";
char const kStringTestOption[] = "--stringtest";
char const kCheatOption[] = "--cheat";

// Reads a key for the cheat-mode test; like the map's index operator, a missing key is entered
// with an empty value.
str const& Entry(char const* key) { return TConfig::mConfigMap()[str(key)]; }

// Runs only when the code or the key is written, so the computer identifier must already be in the
// map by the later of those two writes.
void UpdateCheatMode() {
    str cheatCode = Entry(TPlatformBase::kCheatCode);
    str key = Entry(TPlatformBase::kEncryptionKey);
    // With either value empty, an earlier cheat-mode result stays as it was.
    if (cheatCode.empty() || key.empty()) return;
    TConfig::TCheatDecoder decode = TConfig::GetCheatDecoder();
    bool match = decode && decode(key, cheatCode) == Entry(TPlatformBase::kComputerId);
    TConfig::mConfigMap()[str(TPlatformBase::kCheatMode)] = match ? "1" : "0";
}

}  // namespace

// The default serves only a missing key. A key that Entry has added counts as present, so its
// empty value is returned instead.
str TPlatformBase::GetConfig(str const& key, str const& defaultValue) {
    TConfig::TMap const& map = TConfig::mConfigMap();
    auto it = map.find(key);
    return it == map.end() ? defaultValue : it->second;
}

void TPlatformBase::SetConfig(str const& key, str const& value) {
    TConfig::mConfigMap()[key] = value;
    if (key == kEncryptionKey || key == kCheatCode) UpdateCheatMode();
    // The value is not looked at: writing even "0" switches the flag on, and ClearConfig does not
    // switch it off.
    if (key == kLegacyLineWrapKey) TConfig::mLegacyLineWrap = true;
}

// Reads through GetConfig, so asking about a missing key does not add it to the map.
bool TPlatformBase::IsEnabled(str const& key) { return GetConfig(key, str()).to_int() != 0; }

void TPlatformBase::ClearConfig() { TConfig::mConfigMap().clear(); }

str TPlatformBase::BuildCommandLine(int argc, char const* const* argv) {
    str line;
    for (int i = 1; i < argc; ++i) {
        line += argv[i];
        line += ' ';
    }
    return line;
}

void TPlatformBase::ApplyCommandLineOptions(str const& commandLine) {
    unsigned int url = commandLine.find(str(kUrlOption));
    if (url != str::npos) {
        // In "-url=abc --stringtest ", url is 0, start is 5 and end is 8, so three characters,
        // "abc", are stored.
        unsigned int start = url + (sizeof kUrlOption - 1);
        unsigned int end = commandLine.find(' ', 0, start);
        int count = end == str::npos ? -1 : int(end - start);
        SetConfig(kDownloadURL, commandLine.substr(start, count));
    }
    if (commandLine.find(str(kStringTestOption)) != str::npos) SetConfig(kStringTestKey, "1");
}

void TPlatformBase::ApplyCheatArguments(int argc, char const* const* argv) {
    for (int i = 1; i < argc; ++i) {
        char const* option = strstr(argv[i], kCheatOption);
        if (!option) continue;
        // The code follows the option and one separator character, as in --cheat=CODE.
        size_t skip = sizeof kCheatOption;
        // The size of kCheatOption counts its final NUL, so skip is 8: seven characters of option
        // plus one separator. "--cheat=CODE" has 12 characters and yields "CODE"; "--cheat" and
        // "--cheat=" are not longer than 8 and store an empty code.
        SetConfig(kCheatCode, strlen(option) > skip ? option + skip : "");
    }
}
