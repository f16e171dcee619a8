// TGameState: the states, counters, the mute switch and the Lua globals.
#include "engine/gamestate.h"

#include <map>

#include "lua/luabind.h"
#include "engine/platform.h"
#include "sound/soundmanager.h"
#include "windows/windowmanager.h"
#include "windows/windowscriptlink.h"

// Keeps state values as text in a map and ties one of them to the sound volume. The data object
// holds the map and the volume saved while muted, and its static pointer names the current
// instance. The Lua getters use that pointer without creating an instance, while the free SetState
// goes through GetInstance and may create one. Text and integer writes both end in SetState(str,
// str), which resolves the counter prefix before it looks for a mute change.
class TGameStateData {
public:
    static TGameState* mGameState;
    std::map<str, str> mStates;
    float mSavedVolume = 0;
};

TGameState* TGameStateData::mGameState = nullptr;

char const* const TGameState::kMute = "mute";

namespace {

TGameState* Instance() { return TGameStateData::mGameState; }

str LuaGetState(str key) { return Instance() ? Instance()->GetState(key) : str(); }
bool LuaQueryMuteGame() { return Instance() && Instance()->QueryMuteGame(); }
bool LuaQueryRestartMode() { return false; }
bool LuaQueryJumpToMenu() { return false; }

}  // namespace

TGameState::TGameState() : mData(new TGameStateData) {
    TGameStateData::mGameState = this;
    RegisterGlobals();
}

TGameState::~TGameState() {
    delete mData;
    // A later constructor call may have put another instance in the pointer, so it is cleared only
    // while it still names this object.
    if (TGameStateData::mGameState == this) TGameStateData::mGameState = nullptr;
}

TGameState* TGameState::GetInstance() {
    // The constructor stores the new object in the static pointer, so the result of new needs no
    // assignment.
    if (TPlatform::GetInstance() && !TGameStateData::mGameState) new TGameState();
    return TGameStateData::mGameState;
}

// The globals call the instance that is current when they run, so they never reach a store
// that has been deleted.
void TGameState::RegisterGlobals() {
    TWindowManager* manager = TWindowManager::GetInstance();
    TWindowScriptLink* script = manager ? manager->GetScript() : nullptr;
    lua_State* L = script ? script->GetLuaState() : nullptr;
    if (!L) return;
    LPCD::RegisterFunction(L, "GetState", &LuaGetState);
    LPCD::RegisterFunction(L, "_SetState", static_cast<void (*)(str, str)>(&::SetState));
    LPCD::RegisterFunction(L, "QueryMuteGame", &LuaQueryMuteGame);
    LPCD::RegisterFunction(L, "QueryRestartMode", &LuaQueryRestartMode);
    LPCD::RegisterFunction(L, "QueryJumpToMenu", &LuaQueryJumpToMenu);
}

str TGameState::GetState(str key) { return mData->mStates[key]; }

void TGameState::SetState(str key, str value) {
    if (key.length() >= 2 && key[0] == '+' && key[1] == '+') {
        key = key.substr(2);
        // With "score" at "4", the key "++score" stores "5" and the passed value is ignored.
        value = str::getFormatted("%d", mData->mStates[key].to_int() + 1);
    }
    // Must be read before the write below, which replaces the old mute value.
    bool wasMuted = QueryMuteGame();
    mData->mStates[key] = value;
    if (key == kMute) ApplyMute(wasMuted, value.to_int() != 0);
}

void TGameState::SetState(str key, int value) { SetState(key, str::getFormatted("%d", value)); }

bool TGameState::QueryMuteGame() {
    auto it = mData->mStates.find(kMute);
    return it != mData->mStates.end() && it->second.to_int() != 0;
}

// Acts only on a change: muting twice would otherwise save the volume 0 already in force and lose
// the level to restore.
void TGameState::ApplyMute(bool wasMuted, bool muted) {
    TSoundManager* sound = TSoundManager::GetInstance();
    if (!sound) return;
    if (!muted && wasMuted) {
        sound->SetVolume(mData->mSavedVolume);
        mData->mSavedVolume = 0;
    } else if (muted && !wasMuted) {
        mData->mSavedVolume = sound->GetVolume(-1);
        sound->SetVolume(0);
    }
}

void SetState(str key, str value) {
    if (TPlatform::GetInstance()) {
        if (TGameState* state = TGameState::GetInstance()) state->SetState(key, value);
    }
}
