// TXSellWindow: the cross-sell window, registered with the window script as the window type
// "XSellWindow". It shows up to seven other games from an XML file ("xsell/xsell.xml" unless the
// style's "config" names another), each with a description and a link, a link to the
// publisher's site and two lines of centre text; its description's script fills it through the
// Lua global "SetupXSell" and opens the links through "LaunchGameLink".
#pragma once

#include "foundation/str.h"
#include "windows/window.h"

class TXmlNode;

QM_DECLARE_WINDOW_FACTORY(TXSellWindow)

class TXSellWindow : public TWindow {
    QM_DECLARE_WINDOW_CLASS(TXSellWindow)
public:
    static constexpr int kGameCount = 7;

    TXSellWindow();
    ~TXSellWindow() override;

    // Reads only "config" and "autoexpand".
    void Init(TWindowStyle& style) override;

    // Fills the child windows from the file; meant to run once, after the children exist.
    void SetupXSell();
    // 0 opens the site link, 1 to 7 that game's link; other values do nothing. Returns the
    // address when no browser could open it (so the player can be shown it), else "".
    str LaunchGameLink(int index);

    str const& GetGameLink(int index) const { return mGameLinks[index - 1]; }
    str const& GetSiteLink() const { return mSiteLink; }
    str const& GetConfigFile() const { return mConfigFile; }
    bool GetAutoExpand() const { return mAutoExpand; }

private:
    int TakeGames(TXmlNode* xsell);
    void TakeGame(int index, TXmlNode* game);
    void TakeSiteLink(TXmlNode* xsell);
    void TakeCentreText(TXmlNode* xsell);
    void HideUnusedGames(int used);
    void CentreOnOrigin(TWindow* window);
    void SetChildText(str const& name, str const& text);
    void HideChild(str const& name);

    str mGameLinks[kGameCount];
    str mSiteLink;
    str mConfigFile = "xsell/xsell.xml";
    bool mAutoExpand = false;
};
