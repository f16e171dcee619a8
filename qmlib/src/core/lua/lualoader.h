// Loading Lua chunks: every chunk passes through the dialect translator before lua_load, and
// script files are read through the engine's file layer by resource name.
#pragma once

#include <cstddef>
#include <string>

#include "lua/luacompat.h"
#include "foundation/str.h"

// As luaL_loadbuffer: pushes the compiled function, or the error message and returns Lua's
// error code. Precompiled chunks are loaded as they are.
int qmLuaLoadBuffer(lua_State* L, char const* buffer, size_t size, char const* chunkName);
// Loads a script file by resource name under the chunk name "@name". A file that cannot be
// read pushes "cannot open <name>" and returns LUA_ERRFILE.
int qmLuaLoadFile(lua_State* L, str const& name);

// The file layer (TFile) as the loader sees it: the whole content of a resource, or false.
bool qmLuaReadResource(str const& name, std::string& contents);
bool qmLuaResourceExists(str const& name);

// Sets the globals require, dofile, loadfile and loadstring to the engine's own versions:
// require searches the templates of the global LUA_PATH ("?;?.lua" when it is not a string)
// and remembers loaded packages in the registry's _LOADED table.
void qmLuaOpenLoaders(lua_State* L);
