// TConfig: storage of the configuration map and its hooks.
#include "foundation/config.h"

namespace {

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
