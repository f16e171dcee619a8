// tGamestate: variables, scenes, the held item and the saved game in the preference store.
#include "world/tgamestate.h"

#include "framework/awardsmanager.h"
#include "framework/cursormanager.h"
#include "framework/gameclock.h"
#include "framework/metrics.h"
#include "files/prefs.h"
#include "online/qmhiscores.h"
#include "framework/settings.h"
#include "framework/zrlog.h"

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

int tGamestate::Get(char const* name) const {
    auto found = m_Values.find(str(name));
    return found == m_Values.end() ? 0 : found->second;
}

void tGamestate::SetString(char const* name, char const* value) {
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

void tGamestate::clear() {
    m_Values.clear();
    m_Strings.clear();
    // The inventory bag is emptied here once it exists (tInventory::clear).
    m_InvUseKey = str();
    m_InvUseBag = BAG_NONE;
}

// ---- scenes ----

void tGamestate::SetScene(str name, bool push) {
    LOGIT("tGamestate::SetScene(%s, pushes %s)\n", name.c_str(), m_CurrentScene.c_str());
    if (push) m_LastScene = m_CurrentScene;
    m_CurrentScene = name;
}

void tGamestate::SetReturnFromScene(str name) {
    Set("canreturnfromscene", 1);
    SetString("returnfromscene", name.c_str());
}

// ---- item in use ----

str tGamestate::InventoryKeyAt(BAG /*bag*/, int /*index*/) const {
    // The bag's key at that position in key order (tInventory::GetInventoryKeyAbs) goes here
    // once the inventory exists; until then every position is past the end.
    return str();
}

void tGamestate::UseInventory(BAG bag, int index) {
    LOGIT("tGamestate::UseInventory(%s, %d)\n", BAG_NAME(bag), index);
    if (bag == m_InvUseBag) {
        ClearInvUsage();
        return;
    }
    m_InvUseKey = InventoryKeyAt(bag, index);
    LOGIT("tGamestate::UseInventory(%d, %s)\n", static_cast<int>(bag), m_InvUseKey.c_str());
    m_InvUseBag = bag;
    // Once the inventory exists: look the entry up (GetInventoryEntry(key, bag)); when there is
    // one and gCursorManager.HasCursorDef(key) is false, AddCursorDef(key, entry anim, entry
    // cursor, entry cursor hot spot), so the scene's cursor shows the held item.
}

bool tGamestate::CanUseInventory(BAG bag, int index) {
    LOGIT("tGamestate::CanUseInventory(%s, %d)\n", BAG_NAME(bag), index);
    str key = InventoryKeyAt(bag, index);
    // The answer is the bag's tInventory::IsVisible(key) once the inventory exists.
    (void)key;
    return false;
}

void tGamestate::ClearInvUsage() {
    if (!m_InvUseKey.empty()) {
        LOGIT("tGamestate::ClearInvUsage(%s)\n", m_InvUseKey.c_str());
        m_InvUseKey = str();
    }
    m_InvUseBag = BAG_NONE;
}

str tGamestate::GetInvUsage_CantUse() const {
    // The "cantuse" text of the held item's tInventoryEntry once the inventory exists.
    return str();
}

void ReleaseInventory() { gGamestate.ClearInvUsage(); }

// ---- saved games ----

void tGamestate::SaveValues(TPrefs* prefs, int slot, int user) const {
    int index = 0;
    for (auto const& [name, value] : m_Values) {
        // An empty name would be read back as the end of the list and hide every variable
        // after it, so it is not saved.
        if (name.empty()) {
            LOGIT("tGamestate::SaveGame skips an integer variable with an empty name\n");
            continue;
        }
        str prefix = GS_FormatValue(slot, index++);
        prefs->SetStr(WithField(prefix, "key"), name, user, false);
        prefs->SetInt(WithField(prefix, "value"), value, user, false);
    }
    prefs->SetStr(WithField(GS_FormatValue(slot, index), "key"), str(), user, false);
}

void tGamestate::SaveStrings(TPrefs* prefs, int slot, int user) const {
    int index = 0;
    for (auto const& [name, value] : m_Strings) {
        if (name.empty()) {
            LOGIT("tGamestate::SaveGame skips a string variable with an empty name\n");
            continue;
        }
        str prefix = GS_FormatString(slot, index++);
        prefs->SetStr(WithField(prefix, "key"), name, user, false);
        prefs->SetStr(WithField(prefix, "value"), value, user, false);
    }
    prefs->SetStr(WithField(GS_FormatString(slot, index), "key"), str(), user, false);
}

bool tGamestate::SaveGame(TPrefs* prefs, int slot, int user) {
    LOGIT("tGamestate::SaveGame(S%d, U%d)\n", slot, user);
    if (!prefs) {
        LOGIT("tGamestate::SaveGame has no preference store; nothing saved\n");
        return false;
    }
    SaveValues(prefs, slot, user);
    SaveStrings(prefs, slot, user);
    // The bag's items go here: tInventory::SaveGame(prefs, slot, user).
    str slotPrefix = GS_FormatSlot(slot);
    prefs->SetStr(WithField(slotPrefix, "IUSE"), m_InvUseKey, user, false);
    prefs->SetStr(WithField(slotPrefix, "SCENE"), m_CurrentScene, user, false);
    prefs->SetStr(WithField(slotPrefix, "LASTSCENE"), m_LastScene, user, false);
    prefs->SetInt("DIARY", g_DiaryEnabled ? 1 : 0, user, false);
    prefs->SetStr("DINVTEXT", g_DefaultInventoryWindowText, user, false);
    prefs->SetInt("HUDENABLED", g_HUDEnabled ? 1 : 0, user, false);
    prefs->SavePrefs();
    LOGIT("SAVED GAME IN SCENE ( %s ) LASTSCENE ( %s )\n", m_CurrentScene.c_str(), m_LastScene.c_str());
    return true;
}

void tGamestate::LoadValues(TPrefs* prefs, int slot, int user) {
    for (int index = 0;; ++index) {
        str prefix = GS_FormatValue(slot, index);
        str name = prefs->GetStr(WithField(prefix, "key"), str(), user);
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
        LOGIT("tGamestate::LoadGame has no preference store; the game starts empty\n");
        return false;
    }
    LoadValues(prefs, slot, user);
    LoadStrings(prefs, slot, user);
    // The bag's items come here: when tInventory::LoadGame(prefs, slot, user) fails, return
    // false and read nothing more.
    str slotPrefix = GS_FormatSlot(slot);
    m_InvUseKey = prefs->GetStr(WithField(slotPrefix, "IUSE"), str(), user);
    m_CurrentScene = prefs->GetStr(WithField(slotPrefix, "SCENE"), str(), user);
    m_LastScene = prefs->GetStr(WithField(slotPrefix, "LASTSCENE"), str(), user);
    g_DiaryEnabled = prefs->GetInt("DIARY", 1, user) != 0;
    g_DefaultInventoryWindowText = prefs->GetStr("DINVTEXT", str(), user);
    g_HUDEnabled = prefs->GetInt("HUDENABLED", 1, user) != 0;
    return true;
}

bool tGamestate::IsSavedGamePresent(TPrefs* prefs, int slot, int user) {
    if (!prefs) return false;
    return !prefs->GetStr(WithField(GS_FormatSlot(slot), "SCENE"), str(), user).empty();
}

void tGamestate::ClearGame() {
    m_CurrentScene = str();
    lf_SaveGame();
}

namespace {
TPrefs* SettingsPrefs() {
    TSettings* settings = TSettings::GetInstance();
    return settings ? settings->GetPrefs() : nullptr;
}

int CurrentPlayer(TPrefs* prefs) { return prefs ? prefs->GetInt("curuser", -1, kGlobalUser) : kGlobalUser; }
}  // namespace

bool lf_SaveGame() {
    TPrefs* prefs = SettingsPrefs();
    return gGamestate.SaveGame(prefs, kDefaultSlot, CurrentPlayer(prefs));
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
    if (TQmHiscores* hiscores = GetHiscores()) hiscores->LogScore(score, true, nullptr, nullptr);
    if (TSettings* settings = TSettings::GetInstance()) settings->LogHighScore();
}
