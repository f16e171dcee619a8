// tIconStrip: the HUD's inventory strip. It makes a fixed number of tIcon children at start-up,
// fills them from its bag on every game step and slides sideways inside its parent as the bag
// scrolls. It is named after its bag with "_strip", its icons with "_obj_<index>".
#pragma once

#include "binding/zrclassreg.h"
#include "foundation/str.h"
#include "windows/window.h"

class tInventory;
class tIcon;

extern char const INVEXT_OBJ[];
extern char const INVEXT_STRIP[];

QM_DECLARE_WINDOW_FACTORY(tIconStrip)

class tIconStrip : public TWindow {
    QM_DECLARE_WINDOW_CLASS(tIconStrip)
public:
    ZR_DECLARE_AUTOREG
    tIconStrip() = default;
    ~tIconStrip() override;

    void Init(TWindowStyle& style) override;
    void Draw() override;
    bool OnTaskAnimate() override;

    // The bag is not owned; the in-game window sets it on every game step.
    void SetInventory(tInventory* bag) { m_Bag = bag; }
    // Fills the icons from the bag; text gets the name of the item in use or under the mouse.
    void UpdateFromInv(str& text);

    tIcon* GetIcon(int index);
    int GetMaxIcons() const { return m_MaxIcons; }
    int GetVisibleIcons() const { return m_VisibleIcons; }
    int GetBagNumber() const { return m_BagNumber; }
    int GetIconGap() const { return m_IconGapX; }
    int GetIconHeight() const { return m_IconHeight; }

private:
    void FillIcon(tIcon* icon, str const& key, str const& inUse, str& text);

    int m_MaxIcons = 0;
    int m_VisibleIcons = 0;
    int m_BagNumber = 0;
    int m_IconGapX = 0;
    int m_IconHeight = 0;
    tInventory* m_Bag = nullptr;
};
