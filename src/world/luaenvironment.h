// PrepareLuaEnvironment: fills a game Lua state (the window manager's, each scene's, an
// animation's or a particle effect's) with what every game script may use: the class tables and
// "Factory", the enum tables, the "game" and "sfx" objects and the game's free functions.
// The scene's part (its "scene" object, the HUD and tool-tip functions) comes from the scene
// folder, which sits above this one: it installs its part when its code is linked in, before
// main runs, so every game Lua state gets it.
#pragma once

#include "binding/zrlua.h"

void PrepareLuaEnvironment(zrLua& L);

// The scene's part of a game Lua state; without one installed a state gets the rest.
using tSceneLuaGlobals = void (*)(zrLua& L);
void SetSceneLuaGlobals(tSceneLuaGlobals addGlobals);
