// tAwardsWindow: the awards dialog's browser. It shows one award at a time in the dialog's
// "item_title" and "item_body" texts (the description once the player has earned it, a teaser
// before) with its picture, moved by the up and down keys and by the script function
// "SendAwardMessage" through twelve places, those past the declared awards named "oops". The
// dialog's "go_left" and "go_right" buttons show only where there is a place to go to.
#pragma once

#include "foundation/str.h"
#include "frontend/frontendscript.h"
#include "ui/zrwindow.h"

QM_DECLARE_WINDOW_FACTORY(tAwardsWindow)

class tAwardsWindow : public zrWindow {
    QM_DECLARE_WINDOW_CLASS(tAwardsWindow)
public:
    ZR_DECLARE_AUTOREG
    tAwardsWindow();
    ~tAwardsWindow() override;

    void Init(TWindowStyle& style) override;
    void PostChildrenInit(TWindowStyle& style) override;
    bool OnMouseDown(TPoint const& point) override;
    bool OnMouseMove(TPoint const& point) override;
    bool OnKeyDown(char key, unsigned int modifiers) override;

    // Clamped to the browser's twelve places.
    void SetActiveItem(int index);
    // Shows the award of that name; the index is left as it was.
    void SetActiveItem(str name);
    // "go_left", "go_right" or an award's name.
    void SendAwardMessage(str message);

    int GetActiveIndex() const { return m_ActiveIndex; }
    str const& GetActiveName() const { return m_ActiveName; }

private:
    void ShowPlace(TWindow* dialog, str const& image);
    void ShowBrowseButtons(TWindow* dialog);

    str m_ActiveName;
    int m_ActiveIndex = 0;
    int m_AwardCount = 0;
    tWindowGlobals m_Globals;
};

// The name of the awards manager's definition i, or "oops" when there is none.
str GetAwardNameByIndex(int i);
