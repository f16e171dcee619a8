// tIconStrip: the HUD's inventory strip, its icons made once and filled from the bag each step.
#include "scene/iconstrip.h"

#include <memory>

#include "binding/zrluaerror.h"
#include "gfx/bestref.h"
#include "lua/luaobject.h"
#include "scene/icon.h"
#include "ui/windowhelpers.h"
#include "util/zrlog.h"
#include "windows/windowstyle.h"
#include "world/inventory.h"
#include "world/tgamestate.h"

// Builds a row of tIcon children from the window style and refills it from a bag whenever
// UpdateFromInv is called. Init settles the number of icons, their spacing and their click
// commands; later calls change what the icons show and whether they are enabled. UpdateFromInv
// does nothing until SetInventory has supplied a bag. It scrolls by moving the strip's own window,
// then passes the bag's entries to FillIcon, finding each icon by its name.
char const INVEXT_OBJ[] = "_obj";
char const INVEXT_STRIP[] = "_strip";

QM_IMPLEMENT_WINDOW_CLASS(tIconStrip, TWindow)
ZR_IMPLEMENT_AUTOREG(tIconStrip, "tIconStrip")

namespace {
// Calls icongen(bag, index) and returns its result as the icon's command; null on failure.
TLuaFunction* GenerateCommand(TLuaFunction& icongen, int bag, int index) {
    lua_State* L = icongen.GetState();
    icongen.Push(L);
    lua_pushnumber(L, bag);
    // The script gets the slot's index rather than an item, so one command serves whatever the
    // slot holds later.
    lua_pushnumber(L, index);
    if (qmLuaPCall(L, 2, 1, 0) != 0) {
        str message(lua_tostring(L, -1) ? lua_tostring(L, -1) : "");
        lua_pop(L, 1);
        GlobalLuaError("tIconStrip::init", message);
        return nullptr;
    }
    return new TLuaFunction(L);  // takes the result off the stack
}

str IconName(BAG bag, int index) {
    char const* bagName = BAG_NAME(bag);
    // GetIcon searches by this name while Init names icons from the iconbase style, so iconbase
    // must equal the bag name plus "_obj" for the icons to be found.
    return str::getFormatted("%s%s_%d", bagName ? bagName : "", INVEXT_OBJ, index);
}
}  // namespace

tIconStrip::~tIconStrip() = default;

void tIconStrip::Init(TWindowStyle& style) {
    TWindow::Init(style);
    m_MaxIcons = style.GetInt("maxicons", 0);
    str iconBase = style.GetString("iconbase", "");
    int baseX = style.GetInt("ibase_x", 0);
    m_IconGapX = style.GetInt("igap_x", 0);
    m_IconHeight = style.GetInt("h", 0);
    m_BagNumber = style.GetInt("bag", 0);
    m_VisibleIcons = style.GetInt("visibleicons", 0);
    std::unique_ptr<TLuaFunction> icongen(style.GetFunction("icongen"));
    std::unique_ptr<TLuaTable> font(style.GetTable("font"));

    // Ten icons with a gap of 60 and a base of 5 give 605, exactly where the last icon ends. A
    // negative width becomes 0, as the unsigned cast would make it huge.
    int width = m_MaxIcons * m_IconGapX + baseX;
    SetWindowSize(static_cast<unsigned>(width > 0 ? width : 0), GetWindowHeight());
    for (int i = 0; i < m_MaxIcons; ++i) {
        auto* icon = new tIcon();
        icon->SetName(str::getFormatted("%s_%d", iconBase.c_str(), i));
        icon->SetWindowPos(i * m_IconGapX + baseX, 0);
        icon->SetWindowSize(static_cast<unsigned>(m_IconGapX > 0 ? m_IconGapX : 0), GetWindowHeight());
        icon->SetupText(font.get());
        if (icongen) icon->SetFunction(GenerateCommand(*icongen, m_BagNumber, i));
        AdoptChild(icon, false);
    }
}

void tIconStrip::Draw() { TWindow::Draw(); }

bool tIconStrip::OnTaskAnimate() { return false; }

tIcon* tIconStrip::GetIcon(int index) {
    return ::GetCast<tIcon>(GetChildWindow(IconName(static_cast<BAG>(m_BagNumber), index), 1));
}

void tIconStrip::UpdateFromInv(str& text) {
    if (!m_Bag) return;
    str inUse = gGamestate.GetInvUsage();
    m_Bag->UpdateScroll();
    tVector2<float> scroll = m_Bag->GetCurrentScroll();
    // The x scroll counts icons and the y scroll is used as it is: x = 1.5 with a gap of 60 moves
    // the strip to -90.
    SetWindowPos(static_cast<int>(scroll.x * static_cast<float>(-m_IconGapX)), static_cast<int>(scroll.y));
    m_Bag->SetShown(m_VisibleIcons, m_VisibleIcons * m_IconGapX);

    int count = m_Bag->GetInventoryEntryCount();
    for (int i = 0; i < count; ++i) {
        tIcon* icon = GetIcon(i);
        if (!icon) continue;
        FillIcon(icon, m_Bag->GetInventoryKeyAbs(i), inUse, text);
    }
    // Slots past the bag's last entry are switched off, so removed items leave no icon behind.
    for (int i = count; i < m_MaxIcons; ++i) SetWindowEnable(GetIcon(i), false);
}

void tIconStrip::FillIcon(tIcon* icon, str const& key, str const& inUse, str& text) {
    tInventoryEntry const* entry = m_Bag->GetInventoryEntry(key);
    if (key.empty() || !entry) {
        SetWindowEnable(icon, false);
        return;
    }
    // An item in use or not visible loses its picture and rollover text, but its slot stays
    // enabled and keeps its place.
    bool shown = key != inUse && entry->visible;
    std::shared_ptr<TTexture> picture = BestRef(entry->bar_anim, "");
    if (!picture) picture = BestRef(entry->anim, "");
    if (!picture) {
        LOGFAIL("Couldn't find Inventory Anim %s\n", entry->bar_anim.c_str());
        return;
    }
    // A later slot overwrites an earlier one: with slot 1 in use and slot 4 hovered, text ends as
    // the name in slot 4. With no match the caller's text is left alone.
    if (key == inUse || icon->IsHovered()) text = entry->text;
    icon->SetHidden(!shown);
    icon->SetTexture(shown ? picture : nullptr);
    SetWindowEnable(icon, true);
    icon->SetWindowSize(static_cast<unsigned>(m_IconGapX > 0 ? m_IconGapX : 0),
                        static_cast<unsigned>(m_IconHeight > 0 ? m_IconHeight : 0));
    icon->SetBaseSize(m_IconGapX, m_IconHeight);
    icon->SetTextColor(entry->overtextColor);
    icon->SetTextFlags(entry->overtextFlags);
    icon->SetOverString(entry->overtext);
    icon->SetCaptionString(entry->text);
}
