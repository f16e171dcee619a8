// TConfig: storage of the configuration map and its hooks.
#include "config.h"

namespace {
TConfig::TCheatDecoder gCheatDecoder = nullptr;
}

bool TConfig::mLegacyLineWrap = false;

TConfig::TMap& TConfig::mConfigMap() {
    static TMap map;
    return map;
}

void TConfig::SetCheatDecoder(TCheatDecoder decoder) { gCheatDecoder = decoder; }

TConfig::TCheatDecoder TConfig::GetCheatDecoder() { return gCheatDecoder; }
