// TScriptCode: compiling Lua files in a separate state; the dumped chunks are registered with
// the asset registry under the file name exactly as requested.
#include "lua/scriptcode.h"

#include <string>

#include "graphics/assetmanager.h"
#include "lua/lualoader.h"

namespace {

// Compiles a Lua file into a chunk of bytes and shares the result through the asset registry. Get
// looks in the registry first and calls Compile only on a miss. Compile works in a temporary Lua
// state of its own, so loading a file leaves the running scripts' states untouched.
std::shared_ptr<TScriptCode> Compile(str const& file, str* error) {
    lua_State* L = luaL_newstate();
    std::shared_ptr<TScriptCode> code;
    std::string chunk;
    if (qmLuaLoadFile(L, file) == 0) {
        if (qmLuaDumpFunction(L, chunk)) code = std::make_shared<TScriptCode>(chunk.data(), static_cast<int>(chunk.size()));
    } else if (error) {
        // The message belongs to the Lua state, so it is copied out before lua_close.
        char const* message = lua_tostring(L, -1);
        *error = message ? message : "";
    }
    lua_close(L);
    return code;
}

}  // namespace

TScriptCode::TScriptCode(char const* bytes, int length) : mChunk(bytes, static_cast<unsigned long>(length)), mLength(length) {}

QM_ASSET_CLASS_ID(TScriptCode)

std::shared_ptr<TScriptCode> TScriptCode::Get(str const& file, str const& path, str* error) {
    if (file.empty()) return nullptr;
    TAssetManager* registry = TAssetManager::GetInstance();
    if (registry) {
        std::shared_ptr<TScriptCode> cached = AssetCast<TScriptCode>(registry->GetAsset(file));
        if (cached) return cached;
    }
    std::shared_ptr<TScriptCode> code = Compile(file, error);
    // Registered under the plain file name, the same key the lookup above uses.
    if (registry) registry->AddAsset(file, code);
    return code;
}
