// tGamestate: the player's progress (named integer and string variables, the current and the
// last scene, the item held on the cursor) and its saved game in the preference store. One
// instance, gGamestate, lives for the whole run; scripts see it as the Lua global "game".
//
// Not to be confused with the engine's TGameState (engine/gamestate.h): that is the engine's
// key-value store of run-time text values, never saved; tGamestate is the game's saved-game
// state, kept per player in slots of the preference store.
#pragma once

#include <map>

#include "binding/baseobj.h"
#include "binding/zrenums.h"
#include "foundation/str.h"
#include "world/inventory.h"

class TPrefs;


// The saved-game keys of one slot (and the index of a variable or item).
str GS_FormatSlot(int slot);
str GS_FormatValue(int slot, int index);
str GS_FormatString(int slot, int index);
str GS_FormatInventory(int slot, int index, char const* bagName);

// Owned by the in-game window, but part of the saved game.
extern bool g_DiaryEnabled;
extern bool g_HUDEnabled;
extern str g_DefaultInventoryWindowText;

// A saved game taken from the game state at one moment, written later: chaining to a scene
// saves the state from before the new scene's scripts ran, once that scene has loaded.
struct tSavedGame {
    str currentScene;
    str lastScene;
    std::map<str, int> values;
    std::map<str, str> strings;
    str bagName;
    tInventory::tInventoryset items;
    str invUseKey;
    bool diaryEnabled = true;
    bool hudEnabled = true;
    str defaultInventoryText;
};

class tGamestate : public baseObj {
public:
    static tClassInfo civ;
    static baseObj* Factory();
    static void LuaAdd(zrLua& L);

    tGamestate();
    ~tGamestate() override;

    void Set(char const* name, int value);
    int Get(char const* name) const;
    // A null value erases the variable.
    void SetString(char const* name, char const* value);
    void ZapString(char const* name);
    str GetString(char const* name) const;
    // Empties the variables, the bag and the item in use; the scenes stay.
    void clear();

    void SetScene(str name, bool push);
    str GetCurrentScene() const { return m_CurrentScene; }
    str GetLastScene() const { return m_LastScene; }
    void SetReturnFromScene(str name);

    void UseInventory(BAG bag, int index);
    bool CanUseInventory(BAG bag, int index);
    void ClearInvUsage();
    str GetInvUsage() const { return m_InvUseKey; }
    str GetInvUsage_Raw() const { return m_InvUseKey; }
    str GetInvUsage_CantUse() const;
    BAG GetInvUsageBag() const { return m_InvUseBag; }
    // The bag's entry; null for an unknown key or a bag number that is no bag (BAG_NONE).
    tInventoryEntry* GetInventoryEntry(str key, BAG bag);
    // The entry of the item in use; null when nothing is held.
    tInventoryEntry const* GetInventoryEntryInUse() const;
    // The bag of that number; null when the number is no bag.
    tInventory* GetInventory(BAG bag);

    bool SaveGame(TPrefs* prefs, int slot, int user);
    // What SaveGame would write now.
    tSavedGame TakeSavedGame() const;
    static bool WriteSavedGame(tSavedGame const& game, TPrefs* prefs, int slot, int user);
    bool LoadGame(TPrefs* prefs, int slot, int user);
    bool IsSavedGamePresent(TPrefs* prefs, int slot, int user);
    // Sets the current scene to "" and saves, so that no saved game is present afterwards.
    void ClearGame();

    void EarnAward(char const* name);
    bool HasAward(char const* name);
    void TaskComplete(char const* name);
    int GetTime();
    void SetScore(int score);

    // Makes script tables in L for this object (the global "game") and the bag ("BAG_INV").
    void AddInstanceToLua(zrLua& L);

    int NumValues() const { return static_cast<int>(m_Values.size()); }
    int NumStrings() const { return static_cast<int>(m_Strings.size()); }

private:
    // The script's "SaveGame" and "LoadGame": slot 0 of the current player.
    bool ScriptSave();
    bool ScriptLoad();
    void LoadValues(TPrefs* prefs, int slot, int user);
    void LoadStrings(TPrefs* prefs, int slot, int user);
    str InventoryKeyAt(BAG bag, int index);
    // Gives the cursor manager a definition for the held item when it has none.
    void DefineCursorForItem(str const& key, BAG bag);
    // After loading: the saved item in use is held again when the bag owns it, else cleared.
    void RestoreInvUsage(str const& key);

    str m_CurrentScene;
    str m_LastScene;
    std::map<str, int> m_Values;
    std::map<str, str> m_Strings;
    tInventory m_Inventory{"BAG_INV", BAG_INV};
    BAG m_InvUseBag = BAG_NONE;
    str m_InvUseKey;
};

extern tGamestate gGamestate;

// Puts the held item away (the interceptor windows call it).
void ReleaseInventory();

// Slot 0 of the current player ("curuser"), in the settings object's store.
bool lf_SaveGame();
// Writes a saved game taken earlier to slot 0 of the current player.
bool lf_SaveGame(tSavedGame const& game);
bool lf_LoadGame();
bool lf_IsSavedGamePresent();
