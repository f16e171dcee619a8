// tInventory: the bag's items in key order, the scroll state of the strip that shows them and
// the bag's part of the saved game.
#include "world/inventory.h"

#include <cmath>
#include <cstring>

#include "files/prefs.h"
#include "settings/metrics.h"
#include "util/zrlog.h"
#include "world/tgamestate.h"

namespace {
// The strip slides at most this many icons per game step.
constexpr float kScrollStep = 0.1f;
// Where GetInventoryLocation points without an owned item or a strip: the bottom centre.
constexpr tVector2<float> kNoLocation(400, 600);

// Limits of what a saved game may hold for one item; anything beyond them is damage.
constexpr size_t kMaxSavedKeyLength = 256;
constexpr size_t kMaxSavedTextLength = 4096;
constexpr int kMaxSavedHotSpot = 4096;
// More items than any bag holds: a store that never ends its list is damaged.
constexpr int kMaxSavedItems = 10000;
constexpr unsigned kColourBytes = sizeof(float) * 4;

str Field(str const& prefix, char const* name) { return prefix + name; }

bool HasControlCharacters(str const& text) {
    char const* chars = text.c_str();
    for (size_t i = 0; i < text.length(); ++i)
        if (static_cast<unsigned char>(chars[i]) < 0x20) return true;
    return false;
}

tInventoryListener* gInventoryListener = nullptr;

// Tells the HUD about a newly owned item.
void NotifySceneOfNewItem(str const& key, BAG bag) {
    LOGIT("tInventory: %s added to %s\n", key.c_str(), BAG_NAME(bag) ? BAG_NAME(bag) : "?");
    if (gInventoryListener) gInventoryListener->OnItemAdded(key, bag);
}
}  // namespace

void SetInventoryListener(tInventoryListener* listener) { gInventoryListener = listener; }

tInventoryListener* GetInventoryListener() { return gInventoryListener; }

TColor color_in{0, 1, 0, 1};
TColor color_edge{1, 0, 0, 1};

void SetCaptionColorIn(TColor colour) { color_in = colour; }
void SetCaptionColorEdge(TColor colour) { color_edge = colour; }

tInventory::tInventory(str name, BAG bag) : m_Name(std::move(name)), m_Bag(bag) { m_classInfo = &civ; }

tInventory::~tInventory() = default;

baseObj* tInventory::Factory() { return new tInventory(); }

// ---- items ----

void tInventory::AddInventory(char const* key, tInventoryEntry const& entry, bool notify) {
    str name(key ? key : "");
    MET_Event("ItemPickUp", name, "");
    bool owned = CheckInventory(name.c_str());
    m_Items[name] = entry;
    PositionInventoryForVisibility(name.c_str());
    if (notify && !owned) NotifySceneOfNewItem(name, m_Bag);
}

void tInventory::RemoveInventory(char const* key) {
    str name(key ? key : "");
    if (gGamestate.GetInvUsage() == name) gGamestate.ClearInvUsage();
    m_Items.erase(name);
}

bool tInventory::CheckInventory(char const* key) const { return m_Items.count(str(key ? key : "")) != 0; }

bool tInventory::IsVisible(char const* key) const {
    tInventoryEntry const* entry = GetInventoryEntry(str(key ? key : ""));
    return entry && entry->visible;
}

void tInventory::ShowInventory(char const* key, bool visible) {
    if (tInventoryEntry* entry = GetInventoryEntry(str(key ? key : ""))) entry->visible = visible;
}

tInventoryEntry* tInventory::GetInventoryEntry(str key) {
    auto found = m_Items.find(key);
    return found == m_Items.end() ? nullptr : &found->second;
}

tInventoryEntry const* tInventory::GetInventoryEntry(str key) const {
    auto found = m_Items.find(key);
    return found == m_Items.end() ? nullptr : &found->second;
}

str tInventory::GetInventoryKeyAbs(int index) const {
    if (index < 0 || index >= GetInventoryEntryCount()) return str();
    auto item = m_Items.begin();
    std::advance(item, index);
    return item->first;
}

int tInventory::GetInventoryIndex(str key) const {
    auto found = m_Items.find(key);
    if (found == m_Items.end()) return -1;
    return static_cast<int>(std::distance(m_Items.begin(), found));
}

void tInventory::SetInventoryOvertext(char const* key, char const* text) {
    if (tInventoryEntry* entry = GetInventoryEntry(str(key ? key : ""))) entry->overtext = str(text ? text : "");
}

void tInventory::SetInventoryOvertextColor(char const* key, TColor colour) {
    if (tInventoryEntry* entry = GetInventoryEntry(str(key ? key : ""))) entry->overtextColor = colour;
}

void tInventory::SetInventoryOvertextFlags(char const* key, int flags) {
    if (tInventoryEntry* entry = GetInventoryEntry(str(key ? key : ""))) entry->overtextFlags = flags;
}

tVector2<float> tInventory::GetInventoryCursorHot(str key) const {
    tInventoryEntry const* entry = GetInventoryEntry(key);
    return entry ? entry->cursorHot : tVector2<float>();
}

void tInventory::clear() {
    m_Items.clear();
    m_First = 0;
    // The view goes back to the start at once, so a bag loaded next does not slide in from
    // where the previous game's strip stood.
    m_CurrentScroll = tVector2<float>();
    m_TargetScroll = tVector2<float>();
}

// ---- scrolling ----

void tInventory::MoveInventory(int delta) {
    int count = GetInventoryEntryCount();
    if (count <= m_Shown) {
        m_First = 0;
        return;
    }
    int first = m_First + delta;
    if (first > count - m_Shown) first = count - m_Shown;
    if (first < 0) first = 0;
    m_First = first;
}

float tInventory::GetInventoryLocationRelativeInIcons(str key) const {
    int index = GetInventoryIndex(key);
    if (index < 0) return 0;
    return static_cast<float>(index) - m_TargetScroll.x;
}

void tInventory::PositionInventoryForVisibility(char const* key) {
    str name(key ? key : "");
    if (!CheckInventory(name.c_str())) {
        LOGIT("Can't make non-owned item %s visible\n", name.c_str());
        return;
    }
    float relative = GetInventoryLocationRelativeInIcons(name);
    // With nothing shown there is no last icon to bring an item after the view to.
    bool pastLast = m_Shown > 0 && relative > static_cast<float>(m_Shown - 1);
    if (pastLast) m_TargetScroll.x += relative - static_cast<float>(m_Shown - 1);
    else if (relative < 0) m_TargetScroll.x += relative;
    else return;
    m_First = static_cast<int>(m_TargetScroll.x);
}

void tInventory::JumpInventoryToTarget() {
    m_CurrentScroll.x = static_cast<float>(m_First);
    m_TargetScroll.x = static_cast<float>(m_First);
    m_CurrentScroll.y = m_TargetScroll.y;
}

void tInventory::UpdateScroll() {
    m_TargetScroll.x = static_cast<float>(m_First);
    tVector2<float> step = m_TargetScroll - m_CurrentScroll;
    if (step == tVector2<float>()) return;
    step.NormalizeMaxSpeed(kScrollStep);
    m_CurrentScroll += step;
}

tVector2<float> tInventory::GetInventoryLocation(str key) const {
    int index = GetInventoryIndex(key);
    if (index < 0) {
        LOGIT("Asked for an unknown inv item %s\n", key.c_str());
        return kNoLocation;
    }
    TPoint point;
    float slot = static_cast<float>(index) - m_CurrentScroll.x;
    if (!gInventoryListener || !gInventoryListener->GetIconCentre(m_Bag, slot, &point)) return kNoLocation;
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

// ---- saved game ----

bool tInventory::SaveGame(TPrefs* prefs, int slot, int user) const {
    if (!prefs) return true;
    int index = 0;
    for (auto const& [key, entry] : m_Items) {
        // An empty key would be read back as the end of the list; since it sorts first, the
        // whole bag would be lost. The item is not saved.
        if (key.empty()) {
            LOGIT("tInventory::SaveGame skips an item with an empty key in %s\n", m_Name.c_str());
            continue;
        }
        str prefix = GS_FormatInventory(slot, index++, m_Name.c_str());
        prefs->SetStr(Field(prefix, "key"), key, user, false);
        prefs->SetStr(Field(prefix, "text"), entry.text, user, false);
        prefs->SetStr(Field(prefix, "anim"), entry.anim, user, false);
        prefs->SetStr(Field(prefix, "bar_anim"), entry.bar_anim, user, false);
        prefs->SetStr(Field(prefix, "cursor"), entry.cursor, user, false);
        prefs->SetInt(Field(prefix, "cursor_x"), static_cast<int>(entry.cursorHot.x), user, false);
        prefs->SetInt(Field(prefix, "cursor_y"), static_cast<int>(entry.cursorHot.y), user, false);
        prefs->SetStr(Field(prefix, "cantuse"), entry.cantuse, user, false);
        prefs->SetStr(Field(prefix, "overtext"), entry.overtext, user, false);
        float colour[4] = {entry.overtextColor.r, entry.overtextColor.g, entry.overtextColor.b,
                           entry.overtextColor.a};
        prefs->SetBinary(Field(prefix, "overtext_color"), colour, kColourBytes, user, false);
        prefs->SetInt(Field(prefix, "overtext_flags"), entry.overtextFlags, user, false);
    }
    prefs->SetStr(Field(GS_FormatInventory(slot, index, m_Name.c_str()), "key"), str(), user, false);
    return true;
}

namespace {
// Reads one text field; false when it is longer than a saved text can be.
bool ReadText(TPrefs* prefs, str const& prefix, char const* name, int user, str& out) {
    out = prefs->GetStr(Field(prefix, name), str(), user);
    return out.length() <= kMaxSavedTextLength;
}

bool ReadHotSpot(TPrefs* prefs, str const& prefix, char const* name, int user, float& out) {
    int value = prefs->GetInt(Field(prefix, name), 0, user);
    out = static_cast<float>(value);
    return value >= -kMaxSavedHotSpot && value <= kMaxSavedHotSpot;
}

// The colour's stored bytes: absent keeps the default; anything but four finite floats is damage.
bool ReadColour(TPrefs* prefs, str const& prefix, int user, TColor& out) {
    str key = Field(prefix, "overtext_color");
    int size = prefs->GetBinary(key, nullptr, 0, user);
    if (size < 0) return true;
    if (size != static_cast<int>(kColourBytes)) return false;
    float colour[4];
    if (prefs->GetBinary(key, colour, kColourBytes, user) != 0) return false;
    for (float component : colour)
        if (!std::isfinite(component)) return false;
    out = TColor(colour[0], colour[1], colour[2], colour[3]);
    return true;
}

// One saved item; false, with the name of the bad field, when the entry is damaged.
bool ReadEntry(TPrefs* prefs, str const& prefix, int user, tInventoryEntry& entry, char const*& bad) {
    struct TextField {
        char const* name;
        str tInventoryEntry::*member;
    };
    static constexpr TextField kTexts[] = {
        {"text", &tInventoryEntry::text},         {"anim", &tInventoryEntry::anim},
        {"bar_anim", &tInventoryEntry::bar_anim}, {"cursor", &tInventoryEntry::cursor},
        {"cantuse", &tInventoryEntry::cantuse},   {"overtext", &tInventoryEntry::overtext},
    };
    for (TextField const& field : kTexts) {
        if (!ReadText(prefs, prefix, field.name, user, entry.*field.member)) {
            bad = field.name;
            return false;
        }
    }
    if (!ReadHotSpot(prefs, prefix, "cursor_x", user, entry.cursorHot.x)) return (bad = "cursor_x", false);
    if (!ReadHotSpot(prefs, prefix, "cursor_y", user, entry.cursorHot.y)) return (bad = "cursor_y", false);
    if (!ReadColour(prefs, prefix, user, entry.overtextColor)) return (bad = "overtext_color", false);
    entry.overtextFlags = prefs->GetInt(Field(prefix, "overtext_flags"), 0, user);
    return true;
}
}  // namespace

bool tInventory::LoadGame(TPrefs* prefs, int slot, int user) {
    if (!prefs) return true;
    for (int index = 0; index < kMaxSavedItems; ++index) {
        str prefix = GS_FormatInventory(slot, index, m_Name.c_str());
        str key = prefs->GetStr(Field(prefix, "key"), str(), user);
        if (key.empty()) return true;
        if (key.length() > kMaxSavedKeyLength || HasControlCharacters(key)) {
            LOGIT("tInventory::LoadGame skips item %d of %s: its key is damaged\n", index, m_Name.c_str());
            continue;
        }
        tInventoryEntry entry;
        char const* bad = "";
        if (!ReadEntry(prefs, prefix, user, entry, bad)) {
            LOGIT("tInventory::LoadGame skips item %s of %s: its field %s is damaged\n", key.c_str(), m_Name.c_str(),
                  bad);
            continue;
        }
        m_Items[key] = entry;
    }
    LOGIT("tInventory::LoadGame stops after %d items of %s: the list has no end\n", kMaxSavedItems, m_Name.c_str());
    return true;
}
