// The game's script error report and its dialog.
#include "binding/zrluaerror.h"

#include "util/zrlog.h"
#include "windows/windowmanager.h"

namespace {
// Logs script errors and passes them to a replaceable display function, by default a dialog of the
// window manager. The GlobalLuaError overload that takes a state appends the calling script's
// position and then hands over to the other one. Method dispatchers come in through
// concentrate_this_error when a call has no usable native object.
void ShowDialogOnWindowManager(str const& script, str const& body, str const& title) {
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!manager) {
        LOGFAIL("GlobalLuaError: no window manager to show %s\n", script.c_str());
        return;
    }
    manager->DisplayDialog(script, body, title, str(""));
}

zrLuaErrorDisplay gErrorDisplay = &ShowDialogOnWindowManager;

str CallerPosition(zrLua& L) {
    lua_Debug info;
    // Level 0 is the running native function, so level 1 is its caller, whose file and line are
    // wanted.
    if (!lua_getstack(L.state(), 1, &info)) {
        LOGFAIL("lua_getstack failed\n");
        return str("\n");
    }
    if (!lua_getinfo(L.state(), "nSl", &info)) {
        LOGFAIL("lua_getinfo failed\n");
        return str("\n");
    }
    str position;
    position.format("\nFile %s\nLine %d", info.source ? info.source : "", info.currentline);
    return position;
}
}  // namespace

void SetLuaErrorDisplay(zrLuaErrorDisplay display) {
    // Null restores the default dialog, so gErrorDisplay can be called without a check.
    gErrorDisplay = display ? display : &ShowDialogOnWindowManager;
}

void GlobalLuaError(zrLua& L, char const* what, str message) {
    GlobalLuaError(what, message + CallerPosition(L));
}

void GlobalLuaError(char const* what, str message) {
    LOGFAIL("GLOBAL LUA ERROR:%s:%s\n", what ? what : "", message.c_str());
    gErrorDisplay(str("scripts/ok.lua"), str("#") + message, str("#") + str(what ? what : ""));
}

int concentrate_this_error(zrLua& L, char const* dispatcherName) {
    char const* method = L.GetSecondUpValueAsString();
    GlobalLuaError(L, "Missing base object in Lua function call",
                   str("Called Function ") + str(method ? method : ""));
    LOGFAIL("Called %s without a 'this' object\n", dispatcherName);
    L.stackdump("no this");
    // No results are pushed, so the script carries on and sees nil.
    return 0;
}
