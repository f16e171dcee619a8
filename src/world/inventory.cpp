// tInventory: the bag's items in key order, the scroll state of the strip that shows them and
// the bag's part of the saved game.
#include "world/inventory.h"

#include <cmath>
#include <limits>

#include "files/prefs.h"
#include "settings/metrics.h"
#include "util/zrlog.h"
#include "world/tgamestate.h"

namespace {
// The strip slides at most this many icons per game step.
constexpr float kScrollStep = 0.1f;
// Where GetInventoryLocation points without an owned item or a strip: the bottom centre.
constexpr tVector2<float> kNoLocation(400, 600);

constexpr unsigned kColourBytes = sizeof(float) * 4;

str Field(str const& prefix, char const* name) { return prefix + name; }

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
        LOGFAIL("Can't make non-owned item %s visible\n", name.c_str());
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
        LOGFAIL("Asked for an unknown inv item %s\n", key.c_str());
        return kNoLocation;
    }
    TPoint point;
    float slot = static_cast<float>(index) - m_CurrentScroll.x;
    if (!gInventoryListener || !gInventoryListener->GetIconCentre(m_Bag, slot, &point)) return kNoLocation;
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

// ---- saved game ----

bool tInventory::SaveGame(TPrefs* prefs, int slot, int user) const {
    SaveItems(m_Items, m_Name, prefs, slot, user);
    return true;
}

namespace {
// A hot-spot coordinate as the saved game holds it: truncated towards zero, within the range of
// an integer (a coordinate that is not a number is saved as 0).
int SavedCoordinate(float value) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}
}  // namespace

void tInventory::SaveItems(tInventoryset const& items, str const& bagName, TPrefs* prefs, int slot, int user) {
    if (!prefs) return;
    int index = 0;
    for (auto const& [key, entry] : items) {
        // An empty key would be read back as the end of the list; since it sorts first, the
        // whole bag would be lost. The item is not saved.
        if (key.empty()) {
            LOGFAIL("tInventory::SaveGame skips an item with an empty key in %s\n", bagName.c_str());
            continue;
        }
        str prefix = GS_FormatInventory(slot, index++, bagName.c_str());
        prefs->SetStr(Field(prefix, "key"), key, user, false);
        prefs->SetStr(Field(prefix, "text"), entry.text, user, false);
        prefs->SetStr(Field(prefix, "anim"), entry.anim, user, false);
        prefs->SetStr(Field(prefix, "bar_anim"), entry.bar_anim, user, false);
        prefs->SetStr(Field(prefix, "cursor"), entry.cursor, user, false);
        prefs->SetInt(Field(prefix, "cursor_x"), SavedCoordinate(entry.cursorHot.x), user, false);
        prefs->SetInt(Field(prefix, "cursor_y"), SavedCoordinate(entry.cursorHot.y), user, false);
        prefs->SetStr(Field(prefix, "cantuse"), entry.cantuse, user, false);
        prefs->SetStr(Field(prefix, "overtext"), entry.overtext, user, false);
        float colour[4] = {entry.overtextColor.r, entry.overtextColor.g, entry.overtextColor.b,
                           entry.overtextColor.a};
        prefs->SetBinary(Field(prefix, "overtext_color"), colour, kColourBytes, user, false);
        prefs->SetInt(Field(prefix, "overtext_flags"), entry.overtextFlags, user, false);
    }
    prefs->SetStr(Field(GS_FormatInventory(slot, index, bagName.c_str()), "key"), str(), user, false);
}

namespace {
// The stored bytes of the colour are copied over its four floats when there are at most four
// floats' worth of them (eight bytes set red and green); a longer value keeps the default.
void ReadColour(TPrefs* prefs, str const& prefix, int user, str const& key, TColor& out) {
    str const name = Field(prefix, "overtext_color");
    int const size = prefs->GetBinary(name, nullptr, 0, user);
    if (size < 0) return;
    if (size > static_cast<int>(kColourBytes)) {
        LOGFAIL("tInventory::LoadGame keeps the default colour of %s: %d bytes stored, a colour has %u\n",
              key.c_str(), size, kColourBytes);
        return;
    }
    float colour[4] = {out.r, out.g, out.b, out.a};
    if (prefs->GetBinary(name, colour, kColourBytes, user) != 0) return;
    out = TColor(colour[0], colour[1], colour[2], colour[3]);
}

tInventoryEntry ReadEntry(TPrefs* prefs, str const& prefix, int user, str const& key) {
    tInventoryEntry entry;
    entry.text = prefs->GetStr(Field(prefix, "text"), str(), user);
    entry.anim = prefs->GetStr(Field(prefix, "anim"), str(), user);
    entry.bar_anim = prefs->GetStr(Field(prefix, "bar_anim"), str(), user);
    entry.cursor = prefs->GetStr(Field(prefix, "cursor"), str(), user);
    entry.cursorHot.x = static_cast<float>(prefs->GetInt(Field(prefix, "cursor_x"), 0, user));
    entry.cursorHot.y = static_cast<float>(prefs->GetInt(Field(prefix, "cursor_y"), 0, user));
    entry.cantuse = prefs->GetStr(Field(prefix, "cantuse"), str(), user);
    entry.overtext = prefs->GetStr(Field(prefix, "overtext"), str(), user);
    ReadColour(prefs, prefix, user, key, entry.overtextColor);
    entry.overtextFlags = prefs->GetInt(Field(prefix, "overtext_flags"), 0, user);
    return entry;
}
}  // namespace

// The list ends at the first missing key; the store holds finitely many, so it always ends.
bool tInventory::LoadGame(TPrefs* prefs, int slot, int user) {
    if (!prefs) return true;
    for (int index = 0;; ++index) {
        str prefix = GS_FormatInventory(slot, index, m_Name.c_str());
        str key = prefs->GetStr(Field(prefix, "key"), str(), user);
        if (key.empty()) return true;
        m_Items[key] = ReadEntry(prefs, prefix, user, key);
    }
}
