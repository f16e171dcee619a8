// TConfig: the process-wide map of named settings (text keys to text values) behind
// TPlatform::GetConfig and SetConfig. It exists before any platform object, so the game's
// start-up code and static initialisers may write to it.
#pragma once

#include <map>

#include "foundation/str.h"

class TConfig {
public:
    using TMap = std::map<str, str>;

    // The map itself, built on first use so it is valid during static initialisation.
    static TMap& mConfigMap();

    // Deciphers a cheat code with the game's key; the cheat-mode test compares the result with
    // the machine identifier. The default is DecryptWithGameKey; tests may put their own in its
    // place (null restores the default).
    using TCheatDecoder = str (*)(str const& key, str const& cheatCode);
    static void SetCheatDecoder(TCheatDecoder decoder);
    static TCheatDecoder GetCheatDecoder();

    // Switched on for good by the first write of "legacylinewrap"; read by the text layout.
    static bool mLegacyLineWrap;
};

// The default cheat decoder: TEncrypt under the key. The cipher belongs to the file layer, which
// stands above foundation, so it is only declared here and defined in files/encrypt.cpp.
str DecryptWithGameKey(str const& key, str const& cheatCode);
