// PrepareLuaEnvironment: fills a game Lua state (the window manager's, each scene's, an
// animation's or a particle effect's) with what every game script may use: the class tables and
// "Factory", the enum tables, the "game" and "sfx" objects and the game's free functions.
#pragma once

#include "framework/zrlua.h"

void PrepareLuaEnvironment(zrLua& L);
