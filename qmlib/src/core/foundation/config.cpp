// TConfig: storage of the configuration map and its hooks.
#include "foundation/config.h"

#include "files/encrypt.h"

namespace {

str DecryptWithGameKey(str const& key, str const& cheatCode) {
    TEncrypt cipher(key);
    return cipher.DecryptStr(cheatCode);
}

TConfig::TCheatDecoder gCheatDecoder = DecryptWithGameKey;

}  // namespace

bool TConfig::mLegacyLineWrap = false;

TConfig::TMap& TConfig::mConfigMap() {
    static TMap map;
    return map;
}

void TConfig::SetCheatDecoder(TCheatDecoder decoder) {
    gCheatDecoder = decoder ? decoder : DecryptWithGameKey;
}

TConfig::TCheatDecoder TConfig::GetCheatDecoder() { return gCheatDecoder; }
