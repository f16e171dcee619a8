// tGamestate: variables, scenes, the held item and the saved game in the preference store.
#include "world/tgamestate.h"

#include "audio/gameclock.h"
#include "files/prefs.h"
#include "gfx/cursormanager.h"
#include "online/qmhiscores.h"
#include "settings/awardsmanager.h"
#include "settings/metrics.h"
#include "settings/settings.h"
#include "util/zrlog.h"

// Holds a game's state: named integers and strings, the current and last scene, one inventory, and
// the item in use as a key plus a bag. Saving takes two steps: TakeSavedGame gathers the state
// into a record, and WriteSavedGame writes that record to a preference store under keys built from
// slot and index. LoadGame clears the object and reads the same keys back. The free lf_ functions
// tie this to gGamestate, the settings' store, slot 0 and the current player. The three globals
// here travel with a saved game too.
bool g_DiaryEnabled = true;
bool g_HUDEnabled = true;
str g_DefaultInventoryWindowText;

tGamestate gGamestate;

namespace {
constexpr int kDefaultSlot = 0;
constexpr int kGlobalUser = -1;

str WithField(str const& prefix, char const* field) { return prefix + field; }
}  // namespace

str GS_FormatSlot(int slot) { return str::getFormatted("S%d:", slot); }
// Slot 0, index 2 gives "V:S0:I2:", to which WithField adds "key" or "value". The leading V or S
// keeps the integer and string lists apart, so both can count from 0.
str GS_FormatValue(int slot, int index) { return str::getFormatted("V:S%d:I%d:", slot, index); }
str GS_FormatString(int slot, int index) { return str::getFormatted("S:S%d:I%d:", slot, index); }
str GS_FormatInventory(int slot, int index, char const* bagName) {
    return str::getFormatted("I:S%d:I%d:B[%s]", slot, index, bagName ? bagName : "");
}

tGamestate::tGamestate() { m_classInfo = &civ; }

tGamestate::~tGamestate() = default;

baseObj* tGamestate::Factory() { return new tGamestate(); }

// ---- variables ----

void tGamestate::Set(char const* name, int value) { m_Values[str(name)] = value; }

// A name that was never set reads as 0, the same as one set to 0. The lookup uses find because
// operator[] would add the name to the map, and so to the next save.
int tGamestate::Get(char const* name) const {
    auto found = m_Values.find(str(name));
    return found == m_Values.end() ? 0 : found->second;
}

void tGamestate::SetString(char const* name, char const* value) {
    // A null value removes the variable, while an empty one stays in the map and is saved.
    if (!value) {
        ZapString(name);
        return;
    }
    m_Strings[str(name)] = str(value);
}

void tGamestate::ZapString(char const* name) { m_Strings.erase(str(name)); }

str tGamestate::GetString(char const* name) const {
    auto found = m_Strings.find(str(name));
    if (found == m_Strings.end()) return str();
    LOGIT("GAMESTATE:GetString(%s) = %s\n", name ? name : "", found->second.c_str());
    return found->second;
}

// The scenes and the three globals are left as they are; LoadGame replaces them itself, after the
// inventory has loaded.
void tGamestate::clear() {
    m_Values.clear();
    m_Strings.clear();
    m_Inventory.clear();
    m_InvUseKey = str();
    m_InvUseBag = BAG_NONE;
}

// ---- scenes ----

void tGamestate::SetScene(str name, bool push) {
    LOGIT("tGamestate::SetScene(%s, pushes %s)\n", name.c_str(), m_CurrentScene.c_str());
    // This has to come before the current scene is overwritten. Without push the older return
    // point survives: in A, a pushed move to B and then an unpushed one to C leave A as the last
    // scene.
    if (push) m_LastScene = m_CurrentScene;
    m_CurrentScene = name;
}

void tGamestate::SetReturnFromScene(str name) {
    // Both are ordinary variables, so they are saved with the game and wiped by clear().
    Set("canreturnfromscene", 1);
    SetString("returnfromscene", name.c_str());
}

// ---- item in use ----

tInventory* tGamestate::GetInventory(BAG bag) { return bag == BAG_INV ? &m_Inventory : nullptr; }

tInventoryEntry* tGamestate::GetInventoryEntry(str key, BAG bag) {
    tInventory* inventory = GetInventory(bag);
    return inventory ? inventory->GetInventoryEntry(key) : nullptr;
}

tInventoryEntry const* tGamestate::GetInventoryEntryInUse() const {
    // The key alone is not enough: with BAG_NONE in use or a key the bag lacks, callers must be
    // ready for null.
    return m_InvUseBag == m_Inventory.GetBag() ? m_Inventory.GetInventoryEntry(m_InvUseKey) : nullptr;
}

str tGamestate::InventoryKeyAt(BAG bag, int index) {
    tInventory* inventory = GetInventory(bag);
    return inventory ? inventory->GetInventoryKeyAbs(index) : str();
}

void tGamestate::DefineCursorForItem(str const& key, BAG bag) {
    tInventoryEntry* entry = GetInventoryEntry(key, bag);
    if (!entry) return;
    // The item's key doubles as the cursor's name. An existing definition is kept, so using the
    // same item again adds nothing.
    if (!gCursorManager.HasCursorDef(key)) gCursorManager.AddCursorDef(key, entry->anim, entry->cursor, entry->cursorHot);
}

void tGamestate::UseInventory(BAG bag, int index) {
    LOGIT("tGamestate::UseInventory(%s, %d)\n", BAG_NAME(bag), index);
    // Only the bag is compared, not the index: while an item of this bag is in use, a second call
    // puts it down even if it points at another item. Switching items therefore takes two calls.
    if (bag == m_InvUseBag) {
        ClearInvUsage();
        return;
    }
    m_InvUseKey = InventoryKeyAt(bag, index);
    LOGIT("tGamestate::UseInventory(%d, %s)\n", static_cast<int>(bag), m_InvUseKey.c_str());
    m_InvUseBag = bag;
    DefineCursorForItem(m_InvUseKey, bag);
}

bool tGamestate::CanUseInventory(BAG bag, int index) {
    LOGIT("tGamestate::CanUseInventory(%s, %d)\n", BAG_NAME(bag), index);
    tInventory* inventory = GetInventory(bag);
    // An unknown bag stops at the null test; otherwise the index is turned into a key first, since
    // visibility is asked by key.
    return inventory && inventory->IsVisible(InventoryKeyAt(bag, index).c_str());
}

void tGamestate::ClearInvUsage() {
    if (!m_InvUseKey.empty()) {
        LOGIT("tGamestate::ClearInvUsage(%s)\n", m_InvUseKey.c_str());
        m_InvUseKey = str();
    }
    m_InvUseBag = BAG_NONE;
}

str tGamestate::GetInvUsage_CantUse() const {
    tInventoryEntry const* entry = GetInventoryEntryInUse();
    return entry ? entry->cantuse : str();
}

void tGamestate::RestoreInvUsage(str const& key) {
    // Clearing first means both early returns below leave no item in use. The inventory must
    // already be loaded, as the key is checked against it.
    ClearInvUsage();
    if (key.empty()) return;
    // A saved game names only the key; the one bag that can own it is BAG_INV.
    if (!m_Inventory.CheckInventory(key.c_str())) {
        LOGFAIL("tGamestate::LoadGame drops the item in use %s: the bag does not hold it\n", key.c_str());
        return;
    }
    m_InvUseKey = key;
    m_InvUseBag = BAG_INV;
    DefineCursorForItem(key, BAG_INV);
}

void ReleaseInventory() { gGamestate.ClearInvUsage(); }

// ---- saved games ----

namespace {
void SaveValues(std::map<str, int> const& values, TPrefs* prefs, int slot, int user) {
    int index = 0;
    for (auto const& [name, value] : values) {
        // An empty name would be read back as the end of the list and hide every variable
        // after it, so it is not saved.
        if (name.empty()) {
            LOGFAIL("tGamestate::SaveGame skips an integer variable with an empty name\n");
            continue;
        }
        // The index advances only for names that are written, so the numbering has no gaps. With
        // the names "", "a" and "b", "a" gets I0 and "b" gets I1.
        str prefix = GS_FormatValue(slot, index++);
        prefs->SetStr(WithField(prefix, "key"), name, user, false);
        prefs->SetInt(WithField(prefix, "value"), value, user, false);
    }
    // The empty key ends the list for LoadValues. It also cuts off leftovers of a longer earlier
    // save: if five variables were stored and now two are, the blank at I2 keeps the old I3 and I4
    // from being read.
    prefs->SetStr(WithField(GS_FormatValue(slot, index), "key"), str(), user, false);
}

void SaveStrings(std::map<str, str> const& strings, TPrefs* prefs, int slot, int user) {
    int index = 0;
    for (auto const& [name, value] : strings) {
        if (name.empty()) {
            LOGFAIL("tGamestate::SaveGame skips a string variable with an empty name\n");
            continue;
        }
        str prefix = GS_FormatString(slot, index++);
        prefs->SetStr(WithField(prefix, "key"), name, user, false);
        prefs->SetStr(WithField(prefix, "value"), value, user, false);
    }
    // The same end mark as in SaveValues, here for LoadStrings.
    prefs->SetStr(WithField(GS_FormatString(slot, index), "key"), str(), user, false);
}
}  // namespace

// The record carries all that WriteSavedGame needs, globals included, so the writing step reads
// nothing from the live game.
tSavedGame tGamestate::TakeSavedGame() const {
    tSavedGame game;
    game.currentScene = m_CurrentScene;
    game.lastScene = m_LastScene;
    game.values = m_Values;
    game.strings = m_Strings;
    game.bagName = m_Inventory.GetName();
    game.items = m_Inventory.GetItems();
    game.invUseKey = m_InvUseKey;
    game.diaryEnabled = g_DiaryEnabled;
    game.hudEnabled = g_HUDEnabled;
    game.defaultInventoryText = g_DefaultInventoryWindowText;
    return game;
}

bool tGamestate::SaveGame(TPrefs* prefs, int slot, int user) {
    return WriteSavedGame(TakeSavedGame(), prefs, slot, user);
}

bool tGamestate::WriteSavedGame(tSavedGame const& game, TPrefs* prefs, int slot, int user) {
    LOGIT("tGamestate::SaveGame(S%d, U%d)\n", slot, user);
    if (!prefs) {
        LOGFAIL("tGamestate::SaveGame has no preference store; nothing saved\n");
        return false;
    }
    SaveValues(game.values, prefs, slot, user);
    SaveStrings(game.strings, prefs, slot, user);
    tInventory::SaveItems(game.items, game.bagName, prefs, slot, user);
    str slotPrefix = GS_FormatSlot(slot);
    prefs->SetStr(WithField(slotPrefix, "IUSE"), game.invUseKey, user, false);
    prefs->SetStr(WithField(slotPrefix, "SCENE"), game.currentScene, user, false);
    prefs->SetStr(WithField(slotPrefix, "LASTSCENE"), game.lastScene, user, false);
    // This key, DINVTEXT and HUDENABLED carry no slot prefix, so all slots of one user share them
    // and the latest save wins.
    prefs->SetInt("DIARY", game.diaryEnabled ? 1 : 0, user, false);
    prefs->SetStr("DINVTEXT", game.defaultInventoryText, user, false);
    prefs->SetInt("HUDENABLED", game.hudEnabled ? 1 : 0, user, false);
    // Called once, after every key has been set, so the lists and their end marks go out together.
    prefs->SavePrefs();
    LOGIT("SAVED GAME IN SCENE ( %s ) LASTSCENE ( %s )\n", game.currentScene.c_str(), game.lastScene.c_str());
    return true;
}

void tGamestate::LoadValues(TPrefs* prefs, int slot, int user) {
    for (int index = 0;; ++index) {
        str prefix = GS_FormatValue(slot, index);
        str name = prefs->GetStr(WithField(prefix, "key"), str(), user);
        // The first missing or empty key ends the list, which is why the saving side must number
        // without gaps. Names read here are added to the map, so LoadGame empties it beforehand.
        if (name.empty()) break;
        m_Values[name] = prefs->GetInt(WithField(prefix, "value"), 0, user);
    }
}

void tGamestate::LoadStrings(TPrefs* prefs, int slot, int user) {
    for (int index = 0;; ++index) {
        str prefix = GS_FormatString(slot, index);
        str name = prefs->GetStr(WithField(prefix, "key"), str(), user);
        if (name.empty()) break;
        m_Strings[name] = prefs->GetStr(WithField(prefix, "value"), str(), user);
    }
}

bool tGamestate::LoadGame(TPrefs* prefs, int slot, int user) {
    clear();
    if (!prefs) {
        LOGFAIL("tGamestate::LoadGame has no preference store; the game starts empty\n");
        return false;
    }
    LoadValues(prefs, slot, user);
    LoadStrings(prefs, slot, user);
    // A failure here leaves a half-loaded state: the variables are already the saved ones, while
    // the scenes and the three globals keep their former values.
    if (!m_Inventory.LoadGame(prefs, slot, user)) return false;
    str slotPrefix = GS_FormatSlot(slot);
    // Must follow the inventory's load, because RestoreInvUsage drops a key the bag does not hold.
    RestoreInvUsage(prefs->GetStr(WithField(slotPrefix, "IUSE"), str(), user));
    m_CurrentScene = prefs->GetStr(WithField(slotPrefix, "SCENE"), str(), user);
    m_LastScene = prefs->GetStr(WithField(slotPrefix, "LASTSCENE"), str(), user);
    // A store without this key counts as enabled, as does one without HUDENABLED.
    g_DiaryEnabled = prefs->GetInt("DIARY", 1, user) != 0;
    g_DefaultInventoryWindowText = prefs->GetStr("DINVTEXT", str(), user);
    g_HUDEnabled = prefs->GetInt("HUDENABLED", 1, user) != 0;
    return true;
}

bool tGamestate::IsSavedGamePresent(TPrefs* prefs, int slot, int user) {
    if (!prefs) return false;
    // The scene name serves as the mark of a saved game, so a game saved with an empty current
    // scene counts as absent.
    return !prefs->GetStr(WithField(GS_FormatSlot(slot), "SCENE"), str(), user).empty();
}

void tGamestate::ClearGame() {
    // Saving with a blank scene is what makes IsSavedGamePresent answer false afterwards. The
    // variables and the inventory are not cleared here.
    m_CurrentScene = str();
    lf_SaveGame();
}

namespace {
TPrefs* SettingsPrefs() {
    TSettings* settings = TSettings::GetInstance();
    return settings ? settings->GetPrefs() : nullptr;
}

// The player's number is itself a preference, stored under the global user -1. With no store or no
// number set, the result is -1 as well, so the game is then kept under the global user.
int CurrentPlayer(TPrefs* prefs) { return prefs ? prefs->GetInt("curuser", -1, kGlobalUser) : kGlobalUser; }
}  // namespace

bool lf_SaveGame() { return lf_SaveGame(gGamestate.TakeSavedGame()); }

// Takes a record instead of reading gGamestate, so a caller can write a state gathered earlier.
bool lf_SaveGame(tSavedGame const& game) {
    TPrefs* prefs = SettingsPrefs();
    return tGamestate::WriteSavedGame(game, prefs, kDefaultSlot, CurrentPlayer(prefs));
}

bool lf_LoadGame() {
    TPrefs* prefs = SettingsPrefs();
    return gGamestate.LoadGame(prefs, kDefaultSlot, CurrentPlayer(prefs));
}

bool lf_IsSavedGamePresent() {
    TPrefs* prefs = SettingsPrefs();
    return gGamestate.IsSavedGamePresent(prefs, kDefaultSlot, CurrentPlayer(prefs));
}

// ---- awards, tasks, time and score ----

void tGamestate::EarnAward(char const* name) { gAwardsManager.EarnAward(str(name)); }

bool tGamestate::HasAward(char const* name) { return gAwardsManager.HasAward(str(name)); }

void tGamestate::TaskComplete(char const* name) { MET_TaskEvent("scripted-task", str(name), ""); }

int tGamestate::GetTime() { return static_cast<int>(GameClock()->GetTime()); }

void tGamestate::SetScore(int score) {
    // The score table and the settings are each optional, and a missing one does not stop the
    // other from being told.
    if (TQmHiscores* hiscores = GetHiscores()) hiscores->LogScore(score, true, nullptr, nullptr);
    if (TSettings* settings = TSettings::GetInstance()) settings->LogHighScore();
}
