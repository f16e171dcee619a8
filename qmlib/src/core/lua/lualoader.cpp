// Loading Lua chunks through the dialect translator, and the script-side loaders (require,
// dofile, loadfile, loadstring) reading resources through the engine's file layer.
#include "lua/lualoader.h"

#include <cstring>

#include "files/file.h"
#include "lua/luadialect.h"
#include "files/qmfile.h"

namespace {

// With null contents the question is just whether the file exists. Otherwise a file that cannot be
// opened gives false and leaves contents as it was, while an empty file gives true and an empty
// string.
bool ReadThroughFileLayer(str const& name, std::string* contents) {
    if (!contents) return TFile::Exists(name);
    TFile* file = qm_open(name.c_str(), kFileRead);
    if (!file) return false;
    contents->clear();
    char block[4096];
    for (unsigned long n; (n = qm_read(file, block, sizeof block)) > 0;) contents->append(block, n);
    qm_close(file);
    return true;
}

bool ReadResource(str const& name, std::string* contents) {
    return !name.empty() && ReadThroughFileLayer(name, contents);
}

// The first byte of Lua's signature decides. A compiled chunk has to bypass the translator, which
// reads source text; an empty buffer counts as source.
bool IsPrecompiled(char const* buffer, size_t size) {
    return size > 0 && buffer[0] == LUA_SIGNATURE[0];
}

// A first line starting with '#' is skipped; its line end stays, so line numbers hold.
void SkipCommentLine(std::string& source) {
    if (source.empty() || source[0] != '#') return;
    size_t end = source.find_first_of("\n\r");
    source.erase(0, end == std::string::npos ? source.size() : end);
}

int LuaLoadfile(lua_State* L) {
    str name = luaL_checkstring(L, 1);
    if (qmLuaLoadFile(L, name) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int LuaDofile(lua_State* L) {
    str name = luaL_checkstring(L, 1);
    // Counted before the chunk is loaded, with the arguments still on the stack, so the difference
    // at the end is the number of results the chunk returned.
    int base = lua_gettop(L);
    if (qmLuaLoadFile(L, name) != 0) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

int LuaLoadstring(lua_State* L) {
    size_t size = 0;
    char const* source = luaL_checklstring(L, 1, &size);
    char const* chunkName = luaL_optstring(L, 2, source);
    if (qmLuaLoadBuffer(L, source, size, chunkName) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

str RequirePath(lua_State* L) {
    lua_getglobal(L, "LUA_PATH");
    str path = lua_isstring(L, -1) ? str(lua_tostring(L, -1)) : str("?;?.lua");
    lua_pop(L, 1);
    return path;
}

void PushLoadedTable(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, "_LOADED");
}

// Tries each template of the path with '?' replaced by the name; pushes the loaded chunk or
// the error. LUA_ERRFILE when no template names a readable file.
int LoadPackage(lua_State* L, str const& name, str const& path) {
    // With the path `?;?.lua` and the name `menu`, the files tried are `menu` and then `menu.lua`.
    // A file that is read but fails to load ends the search with its error on the stack;
    // LUA_ERRFILE comes back with nothing pushed.
    std::string templates = path.c_str();
    size_t pos = 0;
    while (pos <= templates.size()) {
        size_t end = templates.find(';', pos);
        if (end == std::string::npos) end = templates.size();
        std::string file = templates.substr(pos, end - pos);
        pos = end + 1;
        if (file.empty()) continue;
        // The search resumes behind the inserted name, so a `?` inside the name is not replaced
        // again.
        for (size_t q = file.find('?'); q != std::string::npos; q = file.find('?', q + name.length()))
            file.replace(q, 1, name.c_str());
        int status = qmLuaLoadFile(L, str(file.c_str()));
        if (status != LUA_ERRFILE) return status;
        lua_pop(L, 1);
    }
    return LUA_ERRFILE;
}

// Runs a loaded package with _REQUIREDNAME set to its name, as the older interpreter did.
void RunPackage(lua_State* L, int nameIndex) {
    // The old value waits on the stack under the chunk: [old, chunk], then [old, result], then
    // [result, old], and the last setglobal puts it back. A package that requires another one thus
    // finds its own name again afterwards.
    lua_getglobal(L, "_REQUIREDNAME");
    lua_insert(L, -2);
    lua_pushvalue(L, nameIndex);
    lua_setglobal(L, "_REQUIREDNAME");
    lua_call(L, 0, 1);
    lua_insert(L, -2);
    lua_setglobal(L, "_REQUIREDNAME");
    // A package without a result is recorded as true, since a nil entry would make the next
    // require run it again.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushboolean(L, 1);
    }
}

int LuaRequire(lua_State* L) {
    str name = luaL_checkstring(L, 1);
    // Extra arguments are dropped so that the loaded table lands at index 2, which the raw
    // accesses below rely on.
    lua_settop(L, 1);
    PushLoadedTable(L);  // index 2
    lua_pushvalue(L, 1);
    lua_rawget(L, 2);
    if (lua_toboolean(L, -1)) return 1;
    lua_pop(L, 1);
    str path = RequirePath(L);
    int status = LoadPackage(L, name, path);
    if (status == LUA_ERRFILE)
        return luaL_error(L, "could not load package `%s' from path `%s'", name.c_str(), path.c_str());
    if (status != 0)
        return luaL_error(L, "error loading package `%s' (%s)", name.c_str(), lua_tostring(L, -1));
    RunPackage(L, 1);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, -2);
    lua_rawset(L, 2);
    return 1;
}

}  // namespace

// Leaves one value on top of the stack: the function with status 0, or the error message with a
// Lua error code. Translated text is loaded under the same chunk name, so messages still point at
// the script.
int qmLuaLoadBuffer(lua_State* L, char const* buffer, size_t size, char const* chunkName) {
    if (IsPrecompiled(buffer, size)) return luaL_loadbuffer(L, buffer, size, chunkName);
    std::string translated;
    std::string error;
    switch (TranslateLuaDialect(buffer, size, chunkName, translated, error)) {
    case ELuaDialect::kUnchanged:
        return luaL_loadbuffer(L, buffer, size, chunkName);
    case ELuaDialect::kTranslated:
        return luaL_loadbuffer(L, translated.data(), translated.size(), chunkName);
    case ELuaDialect::kError:
        break;
    }
    lua_pushlstring(L, error.data(), error.size());
    return LUA_ERRSYNTAX;
}

int qmLuaLoadFile(lua_State* L, str const& name) {
    std::string source;
    if (!qmLuaReadResource(name, source)) {
        lua_pushfstring(L, "cannot open %s", name.c_str());
        return LUA_ERRFILE;
    }
    if (!IsPrecompiled(source.data(), source.size())) SkipCommentLine(source);
    str chunkName = str("@") + name;
    return qmLuaLoadBuffer(L, source.data(), source.size(), chunkName.c_str());
}

bool qmLuaReadResource(str const& name, std::string& contents) { return ReadResource(name, &contents); }

bool qmLuaResourceExists(str const& name) { return ReadResource(name, nullptr); }

// Sets plain globals, replacing functions of the same names, so it has to run after Lua's standard
// libraries are opened; those would otherwise put their own versions back.
void qmLuaOpenLoaders(lua_State* L) {
    lua_register(L, "require", LuaRequire);
    lua_register(L, "dofile", LuaDofile);
    lua_register(L, "loadfile", LuaLoadfile);
    lua_register(L, "loadstring", LuaLoadstring);
}
