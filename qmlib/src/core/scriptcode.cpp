// TScriptCode: compiling Lua files in a separate state and caching the dumped chunks by file name.
#include "scriptcode.h"

#include <map>
#include <string>

#include "lualoader.h"

namespace {

// The cache of compiled files, by the file name exactly as requested. It holds no chunk alive.
std::map<str, std::weak_ptr<TScriptCode>>& CodeCache() {
    static std::map<str, std::weak_ptr<TScriptCode>> cache;
    return cache;
}

std::shared_ptr<TScriptCode> FindCachedCode(str const& file) {
    auto found = CodeCache().find(file);
    return found == CodeCache().end() ? nullptr : found->second.lock();
}

void CacheCode(str const& file, std::shared_ptr<TScriptCode> const& code) { CodeCache()[file] = code; }

std::shared_ptr<TScriptCode> Compile(str const& file, str* error) {
    lua_State* L = luaL_newstate();
    std::shared_ptr<TScriptCode> code;
    std::string chunk;
    if (qmLuaLoadFile(L, file) == 0) {
        if (qmLuaDumpFunction(L, chunk)) code = std::make_shared<TScriptCode>(chunk.data(), static_cast<int>(chunk.size()));
    } else if (error) {
        char const* message = lua_tostring(L, -1);
        *error = message ? message : "";
    }
    lua_close(L);
    return code;
}

}  // namespace

TScriptCode::TScriptCode(char const* bytes, int length) : mChunk(bytes, static_cast<unsigned long>(length)), mLength(length) {}

int TScriptCode::ClassId() { return static_cast<int>(reinterpret_cast<intptr_t>(&TScriptCode::ClassId)); }

std::shared_ptr<TScriptCode> TScriptCode::Get(str const& file, str const& path, str* error) {
    if (file.empty()) return nullptr;
    std::shared_ptr<TScriptCode> code = FindCachedCode(file);
    if (code && code->IsKindOf(ClassId())) return code;
    code = Compile(file, error);
    CacheCode(file, code);
    return code;
}
