// TDialog: filling gDialogTable, running the dialog script and opening "http=" addresses.
#include "windows/dialog.h"

#include "foundation/debug.h"
#include "lua/luacompat.h"
#include "lua/luaobject.h"
#include "lua/message.h"
#include "foundation/platformbase.h"
#include "lua/script.h"
#include "windows/windowmanager.h"
#include "windows/windowscriptlink.h"

namespace {

// Connects a modal window to Lua: the texts are stored in a global table, the script runs and
// reads them, and a generated function that waits for this dialog to close is passed to the window
// manager. DisplayDialog creates and names the dialog before pushing it. Messages starting with
// the prefix below open the browser; others go to the base class.
char const* const kWebPrefix = "http=";

}  // namespace

QM_IMPLEMENT_WINDOW_CLASS(TDialog, TModalWindow)

TDialog::TDialog(str script, str body, str title) : mScript(script), mBody(body), mTitle(title) {}

// The texts go in as Lua strings, so brackets and quotes in them arrive unchanged.
void TDialog::SetDialogTableTexts(lua_State* L) {
    lua_getglobal(L, "gDialogTable");
    // An existing table is reused, so other fields in it survive. A missing or non-table value is
    // replaced.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        // Setting the global pops one copy; the duplicate leaves the table on the stack for the
        // field writes, as in the other branch.
        lua_pushvalue(L, -1);
        lua_setglobal(L, "gDialogTable");
    }
    lua_pushstring(L, mBody.c_str());
    lua_setfield(L, -2, "body");
    lua_pushstring(L, mTitle.c_str());
    lua_setfield(L, -2, "title");
    lua_pop(L, 1);
}

bool TDialog::OnNewParent() {
    TWindowManager* manager = TWindowManager::GetInstance();
    TWindowScriptLink* link = manager ? manager->GetScript() : nullptr;
    lua_State* L = link ? link->GetLuaState() : nullptr;
    if (L) {
        SetDialogTableTexts(L);
        TScript* script = TScript::FromState(L);
        // A script that fails is only logged, and the closing function is still defined and handed
        // over.
        if (script && !script->RunScript(mScript)) WriteDbg("TDialog: the dialog script '%s' did not run", mScript.c_str());
        link->DoLuaString(str::getFormatted("function gDialogFunction() WaitForCloseMessage('%s'); end;",
                                            GetIdString().c_str()));
        lua_getglobal(L, "gDialogFunction");
        TLuaFunction command(L);
        manager->OnScriptMessage(nullptr, &command);
    }
    return TModalWindow::OnNewParent();
}

bool TDialog::OnMessage(TMessage* message) {
    if (message->mName.find(str(kWebPrefix)) == 0) {
        str address = message->mName.substr(str(kWebPrefix).length());
        // An empty address opens nothing, but the message still counts as handled.
        if (!address.empty()) TPlatformBase::OpenBrowser(address.c_str());
        return true;
    }
    return TModalWindow::OnMessage(message);
}

TDialog* TWindowManager::DisplayDialog(str const& script, str const& body, str const& title, str const& name) {
    TDialog* dialog = new TDialog(script, body, title);
    dialog->SetName(name);
    PushModal(dialog);
    return dialog;
}
