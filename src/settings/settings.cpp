// TSettings: lifetime, players, display, sound, speeds, game modes, medals and menus.
#include "settings/settings.h"

#include <algorithm>
#include <string>

#include "binding/zrenums.h"
#include "binding/zrlua.h"
#include "engine/gamestate.h"
#include "engine/platform.h"
#include "files/encryptionkey.h"
#include "files/file.h"
#include "files/prefs.h"
#include "files/stringtable.h"
#include "foundation/debug.h"
#include "lua/luabind.h"
#include "online/qmhiscores.h"
#include "settings/awardsmanager.h"
#include "settings/gameproduct.h"
#include "settings/playername.h"
#include "settings/metrics.h"
#include "settings/soundgroups.h"
#include "sound/soundmanager.h"
#include "util/zrlog.h"
#include "windows/modalwindow.h"
#include "windows/windowmanager.h"
#include "windows/windowscriptlink.h"

// Keeps the stored preferences and the running game in step: values go into the preference store,
// and the sound groups, mute state, hiscore properties and movie volume file are set from it.
// Start-up, creating a player and deleting one end in SetCurrentUser, which stores the index and
// then reapplies that player's sound. The single instance behind gSettings is shared with the free
// volume functions and the Lua globals, which check it for null when they run. CreateSettings has
// to come before InitGameToSettings, because the constructor makes the two stores the other
// methods use.
TSettings* gSettings = nullptr;

namespace {

// The slot for values that belong to no player, such as "fullscreen" and "curuser". The same
// number stands for no current player, so a player key read while "curuser" is -1 is looked up in
// this slot.
constexpr int kGlobalSlot = -1;
constexpr int kDefaultLevel = 750;
constexpr int kMaxLevel = 1000;

char const* const kFlashVolumeFile = "common:flashvolume.xml";
char const* const kFlashRow =
    "<Row>\n<Cell ss:StyleID=\"s21\"><Data ss:Type=\"String\">%s</Data></Cell>\n"
    "<Cell ss:StyleID=\"s21\"><Data ss:Type=\"String\">%d</Data></Cell>\n</Row>\n";

// The factors last applied, with -1 for none yet, so a first factor of 0 or more gets past the
// repeat checks. They live outside TSettings and keep their values when the settings object is
// replaced.
float gLastBGVoxFactor = -1.0f;
float gLastMusicFactor = -1.0f;
tStartModeHandlers gStartModes;

TSoundManager* SoundManager() { return TSoundManager::GetInstance(); }

// True when the file already holds exactly this text.
bool FileHoldsText(char const* name, str const& text) {
    TFile file;
    // The size is compared first, so a text of another length is settled without reading. A file
    // that cannot be opened or read in full counts as different, which makes the caller write it
    // again.
    if (!file.Open(name, kFileRead) || file.Size() != text.length()) return false;
    std::string held(text.length(), '\0');
    return file.Read(held.data(), held.size()) == held.size() && held == text.c_str();
}

void SetGroupVolume(int group, float volume) {
    if (TSoundManager* sound = SoundManager()) sound->SetTypeVolume(group, volume);
}

TGameState* GameState() { return TGameState::GetInstance(); }

// Without a game state the game counts as not muted.
bool IsGameMuted() {
    TGameState* state = GameState();
    return state && state->QueryMuteGame();
}

void SetMuteState(int muted) {
    if (TGameState* state = GameState()) state->SetState(TGameState::kMute, muted);
}

// 100 x (level / 1000) cubed, in single precision, truncated.
int FlashVolume(int level) {
    // Level 1000 gives 100, level 750 gives 42 (from 42.19) and level 500 gives 12 (from 12.5).
    float fraction = static_cast<float>(level) / 1000.0f;
    return static_cast<int>(100.0f * fraction * fraction * fraction);
}

void MET_CountGlobal(str name) { MET_Count(name); }

}  // namespace

// --- lifetime ---

void TSettings::CreateSettings() {
    DeleteSettings();
    // gSettings is still null while the constructor runs, so the AdjustBGVoxVolume call reached
    // through SetCurrentUser does nothing there. The background voice group gets its volume from a
    // later call, such as the one InitGameToSettings leads to.
    gSettings = new TSettings();
}

void TSettings::DeleteSettings() {
    delete gSettings;
    gSettings = nullptr;
}

TSettings* TSettings::GetInstance() { return gSettings; }

TQmHiscores* GetHiscores() { return gSettings ? gSettings->GetHiscores() : nullptr; }

TSettings::TSettings() {
    TWindowManager* manager = TWindowManager::GetInstance();
    TWindowScriptLink* script = manager ? manager->GetScript() : nullptr;
    lua_State* L = script ? script->GetLuaState() : nullptr;
    // With no window manager or script, L is null and registration is skipped, but the settings
    // still come up. The globals can go in before the stores exist because each one looks up
    // gSettings only when it is called.
    RegisterLuaGlobals(L);
    if (L) {
        zrLua lua(L);
        AddSTARTMODEToLua(lua);
    }
    TPlatform::SetConfig(TPlatform::kEncryptionKey, BuildEncryptionKey());
    m_pPrefs = new TPrefs(true);
    m_pHiscores = new TQmHiscores(true);
    // Both stores have to exist by now: SetCurrentGameMode writes to the hiscores, and
    // SetCurrentUser uses the preferences as well.
    SetCurrentGameMode(0);
    SetCurrentUser(SavedCurrentUserWithinThePlayers());
}

// The saved current player, within the players there are: a damaged preferences file can come
// back with fewer players than the index counted, and an index past them would select nobody.
int TSettings::SavedCurrentUserWithinThePlayers() {
    int saved = GetCurrentUser();
    // A saved index of 3 with two players left becomes 1. With no players both bounds are -1, so
    // nobody is selected.
    int kept = std::clamp(saved, -1, GetNumUsers() - 1);
    if (kept != saved)
        LOGFAIL("The saved current player %d is missing from the %d player(s) kept; player %d is selected\n", saved,
                GetNumUsers(), kept);
    return kept;
}

TSettings::~TSettings() {
    delete m_pPrefs;
    m_pPrefs = nullptr;
    delete m_pHiscores;
    m_pHiscores = nullptr;
}

void TSettings::InitGameToSettings() {
    if (TPlatform* platform = TPlatform::GetInstance()) {
        // When no mode has been stored the default of 1 applies, so a first start is full screen.
        platform->SetDisplay(800, 600, m_pPrefs->GetInt("fullscreen", 1, kGlobalSlot) == 1);
    }
    SetSoundForCurrentUser();
}

// --- players ---

int TSettings::GetNumUsers() { return m_pPrefs->GetNumUsers(); }

int TSettings::GetCurrentUser() { return m_pPrefs->GetInt("curuser", -1, kGlobalSlot); }

void TSettings::SetCurrentUser(int i) {
    if (i < -1 || i >= GetNumUsers()) {
        LOGFAIL("SetCurrentUser(%d): no such player\n", i);
        return;
    }
    // Stored before the sound is applied, because SetSoundForCurrentUser reads the current player
    // back from the store.
    m_pPrefs->SetInt("curuser", i, kGlobalSlot, true);
    // With no player there is no name to give the hiscores, and the volumes stay as they were.
    if (i < 0) return;
    m_pHiscores->SetProperty(TQmHiscores::kPlayerName, GetUserName(i));
    SetSoundForCurrentUser();
}

str TSettings::GetCurrentUserName() { return GetUserName(m_pPrefs->GetInt("curuser", 0, kGlobalSlot)); }

void TSettings::ChangeCurrentUserName(str name) {
    if (::IsBlankName(name)) {
        LOGFAIL("ChangeCurrentUserName: a blank name is not taken\n");
        return;
    }
    m_pPrefs->SetStr("name", name, m_pPrefs->GetInt("curuser", 0, kGlobalSlot), true);
}

str TSettings::GetUserName(int i) { return m_pPrefs->GetStr("name", "", i); }

void TSettings::CreateNewUser(str name) {
    if (::IsBlankName(name)) {
        LOGFAIL("CreateNewUser: a blank name makes no player\n");
        return;
    }
    // The count before the name is stored is the new player's index: with players 0 to 2 it is 3.
    int slot = GetNumUsers();
    // This may be -1; the sound values are then read from the global slot, with the defaults for
    // whatever is not there.
    int from = GetCurrentUser();
    m_pPrefs->SetStr("name", name, slot, true);
    for (char const* key : {"soundlevel", "musiclevel", "voxlevel"}) {
        m_pPrefs->SetInt(key, m_pPrefs->GetInt(key, kDefaultLevel, from), slot, true);
    }
    int soundOff = m_pPrefs->GetInt("soundoff", 0, from);
    m_pPrefs->SetInt("soundoff", soundOff, slot, true);
    SetMuteState(soundOff);
    // This has to come last. SetCurrentUser refuses an index that GetNumUsers does not cover, so
    // the name must be stored first, and it applies the new player's levels, so they must have
    // been copied.
    SetCurrentUser(slot);
}

void TSettings::DeleteUser(int i) {
    if (i < 0 || i >= GetNumUsers()) {
        LOGFAIL("DeleteUser(%d): no such player\n", i);
        return;
    }
    m_pPrefs->DeleteUser(static_cast<unsigned>(i));
    // The player before the deleted one is selected, whoever was current. Of players 0 to 2,
    // deleting 2 selects 1. Deleting 0 selects the last one left, and the count is read after the
    // deletion, so that is 1; deleting the only player gives -1.
    SetCurrentUser(i - 1 >= 0 ? i - 1 : GetNumUsers() - 1);
}

// The leading :: picks the free function; without it this member would call itself without end.
bool TSettings::IsBlankName(str name) { return ::IsBlankName(name); }

// CreateNewUser and ChangeCurrentUserName do not make this check, so a caller that wants unique
// names has to ask first.
bool TSettings::IsNameInUse(str name) {
    int count = GetNumUsers();
    for (int i = 0; i < count; ++i) {
        if (GetUserName(i).compare(name) == 0) return true;
    }
    return false;
}

// --- display ---

bool TSettings::IsFullScreen() {
    TPlatform* platform = TPlatform::GetInstance();
    return platform && platform->IsFullscreen();
}

bool TSettings::ToggleFullScreen() {
    TPlatform* platform = TPlatform::GetInstance();
    if (!platform) return false;
    bool fullscreen = !platform->IsFullscreen();
    if (!platform->SetFullscreen(fullscreen)) return false;
    m_pPrefs->SetInt("fullscreen", fullscreen ? 1 : 0, kGlobalSlot, true);
    return true;
}

// Copies the platform's actual mode into the store, for a switch not made through
// ToggleFullScreen; the main loop calls it on a full-screen toggle event. Without a platform it
// stores 0.
void TSettings::UpdateFullScreen() { m_pPrefs->SetInt("fullscreen", IsFullScreen() ? 1 : 0, kGlobalSlot, true); }

// --- sound ---

// A level of the current player, held to 0 to 1000 so that a damaged profile cannot set a
// volume outside the sound manager's range.
int TSettings::GetLevel(char const* key) {
    return std::clamp(m_pPrefs->GetInt(key, kDefaultLevel, GetCurrentUser()), 0, kMaxLevel);
}

void TSettings::SetMasterVolume(float volume) {
    if (TSoundManager* sound = SoundManager()) sound->SetVolume(volume);
}

void TSettings::SetSoundForCurrentUser() {
    float sound = GetLevel("soundlevel") / 1000.0f;
    SetGroupVolume(kEffectsGroup, sound);
    SetGroupVolume(kVoxGroup, GetLevel("voxlevel") / 1000.0f);
    SetGroupVolume(kMusicGroup, GetLevel("musiclevel") / 1000.0f);
    // Sounds without a group follow the effects level, as they have no setting of their own.
    SetGroupVolume(kUngroupedSounds, sound);
    // The negative factor keeps the background fraction in force and applies it to this player's
    // voice level.
    AdjustBGVoxVolume(-1);
    int soundOff = m_pPrefs->GetInt("soundoff", 0, GetCurrentUser());
    // Muting only takes the master volume to zero. The groups keep the player's levels, so
    // unmuting needs no recalculation.
    SetMasterVolume(soundOff ? 0.0f : 1.0f);
    SetMuteState(soundOff);
    // Comes after SetMuteState, because the movie volumes are written as 0 or as real levels
    // according to the game's mute state.
    UpdateFlashVolume();
}

void TSettings::ToggleSoundMute() {
    int user = GetCurrentUser();
    int soundOff = (m_pPrefs->GetInt("soundoff", 0, user) + 1) % 2;
    // Set before the two steps below, since both ask IsGameMuted and not soundOff. With the old
    // state still in place they would apply the opposite of what was just chosen.
    SetMuteState(soundOff);
    m_pPrefs->SetInt("soundoff", soundOff, user, true);
    SetMasterVolume(IsGameMuted() ? 0.0f : 1.0f);
    UpdateFlashVolume();
}

void TSettings::UpdateFlashVolume() {
    bool muted = IsGameMuted();
    // A muted game writes 0 in each row, while the stored levels stay untouched for the next
    // unmute.
    str text = str::getFormatted(kFlashRow, "FLASH_musicvolume", muted ? 0 : FlashVolume(GetLevel("musiclevel")));
    text = text + str::getFormatted(kFlashRow, "FLASH_sfxvolume", muted ? 0 : FlashVolume(GetLevel("soundlevel")));
    text = text + str::getFormatted(kFlashRow, "FLASH_voxvolume", muted ? 0 : FlashVolume(GetLevel("voxlevel")));
    // Every start applies the player's sound settings twice: a file that holds these volumes
    // already is not written again, which would cost synced writes of the same bytes.
    if (!FileHoldsText(kFlashVolumeFile, text)) {
        TFile file;
        if (!file.Open(kFlashVolumeFile, kFileWrite) || file.Write(text.c_str(), text.length()) != text.length()) {
            WriteDbg("UpdateFlashVolume: could not write %s\n", kFlashVolumeFile);
            return;
        }
        // The file is closed before the merge below is given the same file by name.
        file.Close();
    }
    TPlatform* platform = TPlatform::GetInstance();
    // Merged even when the file was left alone: it may match from an earlier run while this run's
    // string table has not taken it in yet. After a failed write this is not reached, and the
    // table keeps the values it had.
    if (TStringTable* strings = platform ? platform->GetStringTable() : nullptr) strings->MergeStringTable(kFlashVolumeFile);
}

void AdjustBGVoxVolume(float factor) {
    // Returning before the factor is remembered means that the same factor still takes effect once
    // settings exist.
    if (!gSettings) return;
    if (factor >= 0) {
        if (factor == gLastBGVoxFactor) return;
        gLastBGVoxFactor = factor;
    } else {
        factor = gLastBGVoxFactor >= 0 ? gLastBGVoxFactor : 1.0f;
    }
    // A voice level of 750 at factor 0.5 gives 0.375; the division is in floating point, so no
    // fraction is lost.
    SetGroupVolume(kBGVoxGroup,
                   gSettings->GetPrefs()->GetInt("voxlevel", kDefaultLevel, gSettings->GetCurrentUser()) /
                       1000.0f * factor);
}

void AdjustMusicVolume(float factor) {
    if (!gSettings || factor == gLastMusicFactor) return;
    gLastMusicFactor = factor;
    SetGroupVolume(kMusicGroup,
                   gSettings->GetPrefs()->GetInt("musiclevel", kDefaultLevel, gSettings->GetCurrentUser()) /
                       1000.0f * factor);
}

// --- speeds ---

// Every walker reads the walk speed every step: it is read from the store again only when the
// store has changed since (a value set, a player added, switched or deleted, the file read).
float TSettings::GetWalkSpeed() {
    uint64_t changes = m_pPrefs->GetChangeCount();
    if (changes != m_walkSpeedAt) {
        m_walkSpeed = m_pPrefs->GetInt("walkspeed", 0, GetCurrentUser()) / 1000.0f;
        m_walkSpeedAt = changes;
    }
    return m_walkSpeed;
}

float TSettings::GetTalkSpeed() { return m_pPrefs->GetInt("talkspeed", 0, GetCurrentUser()) / 1000.0f; }
// Stored speeds of 0, 500 and 1000 give factors 1, 2 and 3, so a player with no stored speed still
// gets 1.
float TSettings::GetRangedWalkSpeed() { return 2 * GetWalkSpeed() + 1; }

// --- game modes and medals ---

void TSettings::SetCurrentGameMode(int mode) {
    // The check keeps the name table index in range. A refused mode leaves both m_GameMode and the
    // hiscore property as they were, so the two stay in agreement.
    if (mode < 0 || mode >= kNumGameModes) return;
    m_GameMode = mode;
    m_pHiscores->SetProperty(TQmHiscores::kGameMode, QMGAMEMODENAMES[mode]);
}

str TSettings::GetQMGameModeName(int mode) {
    if (mode < 0 || mode >= kNumGameModes) return str();
    return QMGAMEMODENAMES[mode];
}

str TSettings::GetQMMedalName(int i) {
    tAwardDef const* def = gAwardsManager.GetAwardDef(i);
    if (!def) {
        LOGFAIL("GetQMMedalName(%d) returns [NULL]\n", i);
        return str();
    }
    LOGIT("GetQMMedalName(%d) returns [%s]\n", i, def->name.c_str());
    return def->name;
}

int TSettings::NumMedalsToSubmit() { return m_pHiscores->GetNumMedalsToSubmit(); }
int TSettings::NumEarnedMedals() { return m_pHiscores->GetNumMedalsEarned(); }

// This and the three getters below each ask GetEarnedMedalInfo for one field and pass null for the
// others. A failed lookup gives an empty string, or 0 for the type.
str TSettings::GetMedalName(int i) {
    str name;
    return m_pHiscores->GetEarnedMedalInfo(i, &name, nullptr, nullptr, nullptr) ? name : str();
}

int TSettings::GetMedalType(int i) {
    TQmHiscores::EMedalType type = TQmHiscores::kMedalPerGame;
    return m_pHiscores->GetEarnedMedalInfo(i, nullptr, &type, nullptr, nullptr) ? static_cast<int>(type) : 0;
}

str TSettings::GetMedalGameMode(int i) {
    str mode;
    return m_pHiscores->GetEarnedMedalInfo(i, nullptr, nullptr, &mode, nullptr) ? mode : str();
}

str TSettings::GetMedalGameData(int i) {
    str data;
    return m_pHiscores->GetEarnedMedalInfo(i, nullptr, nullptr, nullptr, &data) ? data : str();
}

void TSettings::LogHighScore() { LOGIT("TSettings::LogHighScore()\n"); }

// --- menus ---

// Stops when a pop leaves the same window on top, so a modal that cannot be popped never
// holds the loop.
void TSettings::PopModalsUntil(char const* stopAfterName) {
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!manager) return;
    while (TModalWindow* top = manager->GetTopModalWindow()) {
        // The modal without a parent is the bottom one and stays in place.
        if (!top->GetParent()) break;
        // The name is compared before the pop, because the window may be gone afterwards. From
        // then on only the pointer's value is compared, and the window itself is not touched.
        bool last = stopAfterName && top->GetName() == stopAfterName;
        manager->PopModal(top->GetIdString());
        if (last || manager->GetTopModalWindow() == top) break;
    }
}

void TSettings::QuitToMainMenu() { PopModalsUntil(nullptr); }
void TSettings::QuitToLastMenu() { PopModalsUntil("gametop"); }

// --- start modes ---

void SetStartModeHandlers(tStartModeHandlers const& handlers) { gStartModes = handlers; }

namespace {
bool Call(bool (*handler)()) { return handler && handler(); }
}  // namespace

bool SetStartMode(int mode) {
    switch (mode) {
    case 1:
        return Call(gStartModes.startNewGame);
    case 2:
    case 3:
        return Call(gStartModes.loadDefaultGame);
    case 4:
        return Call(gStartModes.startActivityMode);
    default:
        LOGFAIL("Bad STARTMODE %d\n", mode);
        return false;
    }
}

bool IsSavedGamePresent() { return Call(gStartModes.isSavedGamePresent); }

// --- script globals ---

namespace {

// A global calls whichever settings object exists when it runs, so a script that runs after
// the settings were deleted reaches nothing instead of a deleted object.
template <auto Member>
struct tForward;

// Takes the return and parameter types from the member pointer and makes a plain static function
// of the same shape, which can be registered: DeleteUser becomes void(int). The pattern does not
// match const members, so one of those would need a specialization of its own.
template <typename R, typename... A, R (TSettings::*Member)(A...)>
struct tForward<Member> {
    static R Call(A... args) {
        // R() is false, 0 or an empty string according to the member's return type, and it is also
        // valid when R is void.
        if (!gSettings) return R();
        return (gSettings->*Member)(args...);
    }
};

}  // namespace

void TSettings::RegisterLuaGlobals(lua_State* L) {
    if (!L) return;
    LPCD::RegisterFunction(L, "ToggleFullScreen", &tForward<&TSettings::ToggleFullScreen>::Call);
    LPCD::RegisterFunction(L, "ToggleSoundMute", &tForward<&TSettings::ToggleSoundMute>::Call);
    LPCD::RegisterFunction(L, "SetCurrentGameMode", &tForward<&TSettings::SetCurrentGameMode>::Call);
    LPCD::RegisterFunction(L, "GetNumUsers", &tForward<&TSettings::GetNumUsers>::Call);
    LPCD::RegisterFunction(L, "CreateNewUser", &tForward<&TSettings::CreateNewUser>::Call);
    LPCD::RegisterFunction(L, "SetCurrentUser", &tForward<&TSettings::SetCurrentUser>::Call);
    LPCD::RegisterFunction(L, "ChangeCurrentUserName", &tForward<&TSettings::ChangeCurrentUserName>::Call);
    LPCD::RegisterFunction(L, "DeleteUser", &tForward<&TSettings::DeleteUser>::Call);
    LPCD::RegisterFunction(L, "IsNameInUse", &tForward<&TSettings::IsNameInUse>::Call);
    LPCD::RegisterFunction(L, "IsBlankName", &tForward<&TSettings::IsBlankName>::Call);
    LPCD::RegisterFunction(L, "QuitToMainMenu", &tForward<&TSettings::QuitToMainMenu>::Call);
    LPCD::RegisterFunction(L, "LogHighScore", &tForward<&TSettings::LogHighScore>::Call);
    LPCD::RegisterFunction(L, "NumMedalsToSubmit", &tForward<&TSettings::NumMedalsToSubmit>::Call);
    LPCD::RegisterFunction(L, "NumEarnedMedals", &tForward<&TSettings::NumEarnedMedals>::Call);
    LPCD::RegisterFunction(L, "GetMedalName", &tForward<&TSettings::GetMedalName>::Call);
    LPCD::RegisterFunction(L, "GetMedalType", &tForward<&TSettings::GetMedalType>::Call);
    LPCD::RegisterFunction(L, "GetMedalGameMode", &tForward<&TSettings::GetMedalGameMode>::Call);
    LPCD::RegisterFunction(L, "GetMedalGameData", &tForward<&TSettings::GetMedalGameData>::Call);
    LPCD::RegisterFunction(L, "GetQMGameModeName", &tForward<&TSettings::GetQMGameModeName>::Call);
    LPCD::RegisterFunction(L, "GetQMMedalName", &tForward<&TSettings::GetQMMedalName>::Call);
    // The functions from here on are free functions that need no settings object, so they are
    // registered without tForward.
    LPCD::RegisterFunction(L, "SetStartMode", &SetStartMode);
    LPCD::RegisterFunction(L, "IsSavedGamePresent", &IsSavedGamePresent);
    LPCD::RegisterFunction(L, "MET_Count", &MET_CountGlobal);
    LPCD::RegisterFunction(L, "MET_BeginHelp", &MET_BeginHelp);
    LPCD::RegisterFunction(L, "MET_EndHelp", &MET_EndHelp);
}
