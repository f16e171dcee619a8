// tInventory: the bag's items, its scroll state and its saved game.
#include "world/inventory.h"

tInventory::tInventory(str name, BAG bag) : m_Name(std::move(name)), m_Bag(bag) { m_classInfo = &civ; }

tInventory::~tInventory() = default;

baseObj* tInventory::Factory() { return new tInventory(); }

void tInventory::AddInventory(char const* key, tInventoryEntry const& entry, bool /*notify*/) {
    m_Items[str(key)] = entry;
}

void tInventory::RemoveInventory(char const* key) { m_Items.erase(str(key)); }

bool tInventory::CheckInventory(char const* key) const { return m_Items.count(str(key)) != 0; }

bool tInventory::IsVisible(char const* key) const {
    tInventoryEntry const* entry = GetInventoryEntry(str(key));
    return entry && entry->visible;
}

void tInventory::ShowInventory(char const* key, bool visible) {
    if (tInventoryEntry* entry = GetInventoryEntry(str(key))) entry->visible = visible;
}

tInventoryEntry* tInventory::GetInventoryEntry(str key) {
    auto found = m_Items.find(key);
    return found == m_Items.end() ? nullptr : &found->second;
}

tInventoryEntry const* tInventory::GetInventoryEntry(str key) const {
    auto found = m_Items.find(key);
    return found == m_Items.end() ? nullptr : &found->second;
}

str tInventory::GetInventoryKeyAbs(int /*index*/) const { return str(); }
int tInventory::GetInventoryIndex(str /*key*/) const { return -1; }
void tInventory::SetInventoryOvertext(char const*, char const*) {}
void tInventory::SetInventoryOvertextColor(char const*, TColor) {}
void tInventory::SetInventoryOvertextFlags(char const*, int) {}
tVector2<float> tInventory::GetInventoryCursorHot(str) const { return {}; }
void tInventory::MoveInventory(int) {}
void tInventory::PositionInventoryForVisibility(char const*) {}
void tInventory::JumpInventoryToTarget() {}
void tInventory::UpdateScroll() {}
float tInventory::GetInventoryLocationRelativeInIcons(str) const { return 0; }
tVector2<float> tInventory::GetInventoryLocation(str) const { return {400, 600}; }
void tInventory::clear() { m_Items.clear(); }
bool tInventory::SaveGame(TPrefs*, int, int) const { return true; }
bool tInventory::LoadGame(TPrefs*, int, int) { return true; }
