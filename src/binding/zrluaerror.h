// GlobalLuaError: the game's report of a script error, a log line and the "scripts/ok.lua"
// dialog; and the report of a method called on a table that has no native object.
#pragma once

#include "binding/zrlua.h"
#include "foundation/str.h"

// Appends the calling script's file and line to the message, then reports it.
void GlobalLuaError(zrLua& L, char const* what, str message);
// Logs "GLOBAL LUA ERROR:what:message" and shows the dialog (not waited for).
void GlobalLuaError(char const* what, str message);

// Reports a method called without its object; returns 0 (no results).
int concentrate_this_error(zrLua& L, char const* dispatcherName);

// How the error dialog is shown: by default TWindowManager::DisplayDialog on the instance (only
// logged when there is none). Tests put a recorder here; null restores the default.
using zrLuaErrorDisplay = void (*)(str const& script, str const& body, str const& title);
void SetLuaErrorDisplay(zrLuaErrorDisplay display);
