// The Lua side of animated sprites: the built-in animation library every sprite's state runs
// first ("animationscript.lua"), and the host functions bound to one sprite.
#pragma once

#include "lua/luacompat.h"

class TAnimatedSprite;

// Runs the library in the state under the chunk name "ganimationscript".
void qmRunAnimationLibrary(lua_State* L);
// Sets the sprite's host functions as globals of the state. They find the sprite by its key at
// each call and do nothing once it is gone.
void qmRegisterAnimationHostFunctions(lua_State* L, double spriteId);
// Yields the running coroutine with no results; where Lua cannot yield (a main state, or a call
// made from the host in between) it returns with no results and the script goes on.
int qmAnimationYield(lua_State* L);
// The live animated sprite of that key, or null.
TAnimatedSprite* FindAnimatedSprite(double id);
