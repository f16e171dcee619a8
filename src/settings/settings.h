// TSettings: the game's settings and player profiles. It owns the preference store (players
// are its user slots) and the hiscore service, and keeps the current player, the display mode,
// the effects, music and voice volumes, the walk and talk speeds and the current game mode.
// It also writes the current player's volumes for the movies into "common:flashvolume.xml".
// The front-end scripts reach it through the Lua globals it registers.
#pragma once

#include <cstdint>

#include "foundation/str.h"

class TPrefs;
class TQmHiscores;
struct lua_State;

class TSettings {
public:
    static void CreateSettings();
    static void DeleteSettings();
    static TSettings* GetInstance();

    TPrefs* GetPrefs() const { return m_pPrefs; }
    TQmHiscores* GetHiscores() const { return m_pHiscores; }

    // The saved display mode, then the current player's sound settings.
    void InitGameToSettings();

    // Players.
    int GetNumUsers();
    int GetCurrentUser();
    // Accepts -1 (no player) and the existing players; other indices are ignored.
    void SetCurrentUser(int i);
    str GetCurrentUserName();
    void ChangeCurrentUserName(str name);
    str GetUserName(int i);
    // The new player takes the current player's sound settings and becomes current.
    void CreateNewUser(str name);
    void DeleteUser(int i);
    bool IsNameInUse(str name);
    // True for a name with no visible character (see settings/playername.h).
    bool IsBlankName(str name);

    // Display.
    bool IsFullScreen();
    // False, with the stored mode kept, when the platform could not switch.
    bool ToggleFullScreen();
    void UpdateFullScreen();

    // Sound.
    void SetSoundForCurrentUser();
    void ToggleSoundMute();
    void UpdateFlashVolume();

    // Speeds: the player's settings 0 to 1000 as 0 to 1; the walk speed as a factor 1 to 3.
    float GetWalkSpeed();
    float GetTalkSpeed();
    float GetRangedWalkSpeed();

    // Game modes and medals.
    void SetCurrentGameMode(int mode);
    int GetCurrentGameMode() const { return m_GameMode; }
    str GetQMGameModeName(int mode);
    str GetQMMedalName(int i);
    int NumMedalsToSubmit();
    int NumEarnedMedals();
    str GetMedalName(int i);
    int GetMedalType(int i);
    str GetMedalGameMode(int i);
    str GetMedalGameData(int i);
    void LogHighScore();

    // Menus: pop modal windows down to the bottom one, or until "gametop" has been popped.
    void QuitToMainMenu();
    void QuitToLastMenu();

    // The settings' script globals in the given state; they call the current instance.
    static void RegisterLuaGlobals(lua_State* L);

private:
    TSettings();
    ~TSettings();
    TSettings(TSettings const&) = delete;
    TSettings& operator=(TSettings const&) = delete;

    int SavedCurrentUserWithinThePlayers();
    int GetLevel(char const* key);
    void SetMasterVolume(float volume);
    void PopModalsUntil(char const* stopAfterName);

    TPrefs* m_pPrefs = nullptr;
    TQmHiscores* m_pHiscores = nullptr;
    int m_GameMode = 0;
    // The walk speed as read at the store's change count m_walkSpeedAt (0: not read yet).
    float m_walkSpeed = 0.0f;
    uint64_t m_walkSpeedAt = 0;
};

extern TSettings* gSettings;

// The settings' hiscore service, null without settings.
TQmHiscores* GetHiscores();

// Background voice-over and music at a fraction of the player's level; a repeated factor does
// nothing. A negative background factor re-applies the last one (1 when none was applied).
void AdjustBGVoxVolume(float factor);
void AdjustMusicVolume(float factor);

// The start modes of the front end: 1 new game, 2 and 3 continue, 4 activity mode.
bool SetStartMode(int mode);
bool IsSavedGamePresent();

// The game's start modes and saved-game check, installed by the scene list and the game state.
// Until they are, every start mode and the check report false.
struct tStartModeHandlers {
    bool (*startNewGame)() = nullptr;
    bool (*loadDefaultGame)() = nullptr;
    bool (*startActivityMode)() = nullptr;
    bool (*isSavedGamePresent)() = nullptr;
};
void SetStartModeHandlers(tStartModeHandlers const& handlers);
