// tInventory: a bag of items the player carries, kept in key order, with the scroll state of
// the HUD strip that shows a window of consecutive items. The game's one bag, BAG_INV, lives in
// the game state and is the script global "BAG_INV"; its items are part of the saved game.
#pragma once

#include <map>

#include "binding/baseobj.h"
#include "binding/zrenums.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "util/vector2.h"

class TPrefs;
struct lua_State;

// One item: its texts, pictures, cursor and rollover text.
struct tInventoryEntry {
    str text;      // the name shown for the item
    str anim;      // the strip's fallback picture and the cursor's first image
    str bar_anim;  // the item's picture in the strip
    str cursor;    // the cursor's second image
    str cantuse;   // read back by scripts through the game state
    tVector2<float> cursorHot;
    bool visible = true;  // an invisible item keeps its place in the strip but shows no picture
    str overtext;
    TColor overtextColor{0, 0, 0, 1};
    int overtextFlags = 0;
};

// The caption box colours of the strip's icons, fill and outline; the bag's scripts set them
// ("SetCaptionColorIn", "SetCaptionColorEdge").
extern TColor color_in;
extern TColor color_edge;
void SetCaptionColorIn(TColor colour);
void SetCaptionColorEdge(TColor colour);

// What a bag tells the HUD that shows it and asks of it. The scene implements it for the icon
// strips and installs it before main runs; without one the bag still keeps its items, finds no
// strip and leaves item names as given.
class tInventoryListener {
public:
    virtual ~tInventoryListener() = default;
    // The bag came to own a new item.
    virtual void OnItemAdded(str const& key, BAG bag) = 0;
    // The screen point at the middle of an icon in the bag's strip; slot counts icon widths from
    // the strip's left edge. False without a strip in a window.
    virtual bool GetIconCentre(BAG bag, float slot, TPoint* centre) const = 0;
    // The name shown for an item, through the running scene's strings.
    virtual str LocaliseItemText(str const& label) const = 0;
};

void SetInventoryListener(tInventoryListener* listener);
tInventoryListener* GetInventoryListener();

class tInventory : public baseObj {
public:
    using tInventoryset = std::map<str, tInventoryEntry>;

    static tClassInfo civ;
    static baseObj* Factory();
    static void LuaAdd(zrLua& L);

    explicit tInventory(str name = "BAG_INV", BAG bag = BAG_INV);
    ~tInventory() override;

    // Adds or replaces an item; notify tells the scene about a newly owned one.
    void AddInventory(char const* key, tInventoryEntry const& entry, bool notify);
    // The script method "AddInventory": an item table, then optionally notify.
    int lf_AddInventory(lua_State* L);
    void RemoveInventory(char const* key);
    bool CheckInventory(char const* key) const;
    bool IsVisible(char const* key) const;
    void ShowInventory(char const* key, bool visible);

    tInventoryEntry* GetInventoryEntry(str key);
    tInventoryEntry const* GetInventoryEntry(str key) const;
    int GetInventoryEntryCount() const { return static_cast<int>(m_Items.size()); }
    // The key at that index in key order; the empty text out of range.
    str GetInventoryKeyAbs(int index) const;
    // The index in key order; -1 when not owned.
    int GetInventoryIndex(str key) const;

    void SetInventoryOvertext(char const* key, char const* text);
    void SetInventoryOvertextColor(char const* key, TColor colour);
    void SetInventoryOvertextFlags(char const* key, int flags);
    tVector2<float> GetInventoryCursorHot(str key) const;

    // Scrolling of the strip's view.
    void MoveInventory(int delta);
    void PositionInventoryForVisibility(char const* key);
    void JumpInventoryToTarget();
    // One game step of the smooth slide: at most a tenth of an icon.
    void UpdateScroll();
    bool InvCanMoveLeft() const { return m_First != 0; }
    bool InvCanMoveRight() const { return m_First + m_Shown < GetInventoryEntryCount(); }
    float GetInventoryLocationRelativeInIcons(str key) const;
    // The item's icon centre on the screen; (400, 600) for an unknown item or without a strip.
    tVector2<float> GetInventoryLocation(str key) const;

    // Removes every item and puts the view back at the start.
    void clear();

    bool SaveGame(TPrefs* prefs, int slot, int user) const;
    // Writes the items as the bag of that name saves them.
    static void SaveItems(tInventoryset const& items, str const& bagName, TPrefs* prefs, int slot, int user);
    bool LoadGame(TPrefs* prefs, int slot, int user);

    str const& GetName() const { return m_Name; }
    BAG GetBag() const { return m_Bag; }
    int GetFirst() const { return m_First; }
    int GetShown() const { return m_Shown; }
    // The strip sets how many icons it shows on every game step.
    void SetShown(int shown, int shownWidth) {
        m_Shown = shown;
        m_ShownWidth = shownWidth;
    }
    tVector2<float> GetCurrentScroll() const { return m_CurrentScroll; }
    tVector2<float> GetTargetScroll() const { return m_TargetScroll; }
    tInventoryset const& GetItems() const { return m_Items; }

private:
    tInventoryset m_Items;
    str m_Name;
    BAG m_Bag;
    int m_First = 0;
    int m_Shown = 0;
    int m_ShownWidth = 0;
    tVector2<float> m_CurrentScroll;
    tVector2<float> m_TargetScroll;
};
