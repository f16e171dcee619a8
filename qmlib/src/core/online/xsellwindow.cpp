// TXSellWindow: fills its child windows from the cross-sell file and opens the links in the
// user's browser.
#include "online/xsellwindow.h"

#include "foundation/debug.h"
#include "lua/luabind.h"
#include "foundation/platformbase.h"
#include "widgets/text.h"
#include "windows/windowmanager.h"
#include "windows/windowscriptlink.h"
#include "windows/windowstyle.h"
#include "files/xmlnode.h"

// Shows a panel of other games read from an XML file and opens their links in the browser.
// Creating a window binds two Lua globals to it; the script's call to SetupXSell then parses the
// file named in Init, hands texts to the child windows and stores the links, and LaunchGameLink
// turns an index into one of those links. A later window takes the globals over, so gBoundWindow
// records which window has to clear them.
QM_IMPLEMENT_WINDOW_CLASS(TXSellWindow, TWindow)

namespace {

char const* const kGlobals[] = {"SetupXSell", "LaunchGameLink"};

// The window the two Lua globals are bound to; they are cleared when it goes.
TXSellWindow* gBoundWindow = nullptr;

// Null while there is no window manager or it has no script; the constructor and destructor then
// leave Lua alone.
lua_State* ScriptState() {
    TWindowManager* manager = TWindowManager::GetInstance();
    TWindowScriptLink* script = manager ? manager->GetScript() : nullptr;
    return script ? script->GetLuaState() : nullptr;
}

}  // namespace

TXSellWindow::TXSellWindow() {
    lua_State* L = ScriptState();
    if (!L) return;
    LPCD::RegisterMember(L, kGlobals[0], this, &TXSellWindow::SetupXSell);
    LPCD::RegisterMember(L, kGlobals[1], this, &TXSellWindow::LaunchGameLink);
    gBoundWindow = this;
}

// The globals would otherwise call into a destroyed window.
TXSellWindow::~TXSellWindow() {
    // An older window must not clear globals that a newer one has since taken over.
    if (gBoundWindow != this) return;
    gBoundWindow = nullptr;
    lua_State* L = ScriptState();
    if (!L) return;
    for (char const* name : kGlobals) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
}

void TXSellWindow::Init(TWindowStyle& style) {
    mConfigFile = style.GetString("config", "xsell/xsell.xml");
    mAutoExpand = style.GetBool("autoexpand", false);
}

void TXSellWindow::SetupXSell() {
    TXmlNode document;
    // A failed read does not end the method: without an xsell element the code below hides the
    // site link and all seven game slots.
    if (!document.ParseFile(mConfigFile.c_str()))
        WriteDbg("TXSellWindow: cannot read %s, showing no games", mConfigFile.c_str());
    TXmlNode* xsell = document.GetChild("xsell");
    int used = 0;
    if (xsell) {
        used = TakeGames(xsell);
        TakeSiteLink(xsell);
        TakeCentreText(xsell);
    } else {
        WriteDbg("TXSellWindow: %s has no xsell element", mConfigFile.c_str());
        HideChild("gamesite");
    }
    HideUnusedGames(used);
    // A repeated run would shift the windows by half their size again, which is why the filling is
    // meant to happen once.
    for (int i = 1; i <= kGameCount; ++i)
        CentreOnOrigin(GetChildWindow(str::getFormatted("xsellbutton%d", i), -1));
    for (char const* name : {"sitelogo", "quillmarklogo", "gamesite"})
        CentreOnOrigin(GetChildWindow(name, -1));
}

int TXSellWindow::TakeGames(TXmlNode* xsell) {
    int taken = 0;
    str name;
    TXmlNode* child = nullptr;
    xsell->ResetChildren();
    // An eighth gameinfo element is never reached, and elements of other names do not use up a
    // slot.
    while (taken < kGameCount && xsell->GetNextChild(&name, &child)) {
        if (name.compare("gameinfo") != 0) continue;
        TakeGame(++taken, child);
    }
    return taken;
}

// Slots count from 1 while the link array counts from 0: game 3 fills descrip3 and mGameLinks[2].
// Without a link text the description stands alone, yet the address is still stored.
void TXSellWindow::TakeGame(int index, TXmlNode* game) {
    str text = game->GetAttribute("description");
    str linkText = game->GetAttribute("linktext");
    if (!linkText.empty())
        text = text + str::getFormatted(" <u><font color=\"003cff\"><a id='xsellbutton%d'>", index) +
               linkText + "</a></font></u>";
    SetChildText(str::getFormatted("descrip%d", index), text);
    mGameLinks[index - 1] = game->GetAttribute("link");
}

void TXSellWindow::TakeSiteLink(TXmlNode* xsell) {
    if (TXmlNode* site = xsell->GetChild("sitelink"))
        mSiteLink = site->GetAttribute("link");
    else
        HideChild("gamesite");
}

void TXSellWindow::TakeCentreText(TXmlNode* xsell) {
    TXmlNode* centre = xsell->GetChild("centertext");
    if (!centre) return;
    SetChildText("centertext1", centre->GetAttribute("text1"));
    SetChildText("centertext2", centre->GetAttribute("text2"));
}

void TXSellWindow::HideUnusedGames(int used) {
    // With 5 games used this hides slots 6 and 7; with 7 the loop does not run.
    for (int i = used + 1; i <= kGameCount; ++i) {
        HideChild(str::getFormatted("descrip%d", i));
        HideChild(str::getFormatted("xsellbutton%d", i));
    }
}

// Moves the window so that the point where its rectangle began becomes its centre.
void TXSellWindow::CentreOnOrigin(TWindow* window) {
    if (!window) return;
    TRect r;
    window->GetWindowRect(&r);
    // With autoexpand the corners are first converted to the parent's client coordinates;
    // otherwise the rectangle is used as it was read.
    if (mAutoExpand && window->GetParent()) {
        TPoint topLeft(r.left, r.top), bottomRight(r.right, r.bottom);
        window->GetParent()->ScreenToClient(&topLeft);
        window->GetParent()->ScreenToClient(&bottomRight);
        r = TRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    // A rectangle from 100 to 140 across and 50 to 70 down moves to 80, 40.
    window->SetWindowPos(r.left - (r.right - r.left) / 2, r.top - (r.bottom - r.top) / 2);
}

void TXSellWindow::SetChildText(str const& name, str const& text) {
    TWindow* window = GetChildWindow(name, -1);
    // The class check has to come before the cast; a missing child or one of another class is
    // passed over.
    if (window && window->IsKindOf(TText::ClassId())) static_cast<TText*>(window)->SetText(text);
}

void TXSellWindow::HideChild(str const& name) {
    if (TWindow* window = GetChildWindow(name, -1)) window->SetFlags(window->GetFlags() & ~TWindow::kVisible);
}

str TXSellWindow::LaunchGameLink(int index) {
    str link;
    if (index == 0)
        link = mSiteLink;
    else if (index >= 1 && index <= kGameCount)
        link = mGameLinks[index - 1];
    if (link.empty() || TPlatformBase::OpenBrowser(link.c_str())) return str();
    return link;
}

intptr_t XSellWindowClassId() { return TXSellWindow::ClassId(); }
