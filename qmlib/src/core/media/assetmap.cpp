// TAssetMap: finding a requested file by its standard extensions and loading it with the loader
// of its kind, through the asset registry.
#include "media/assetmap.h"

#include "animation/animatedtexture.h"
#include "graphics/assetmanager.h"
#include "foundation/debug.h"
#include "files/file.h"
#include "graphics/model.h"
#include "lua/scriptcode.h"
#include "sound/sound.h"
#include "graphics/texture.h"

namespace {

// Turns a requested name into a loaded asset and holds it. AddAsset splits the options off the
// name, finds the file, picks the kind by extension and asks the registry before running the
// loader. The result is registered under the kind's handle but held in mAssets under the requested
// name. The getters look it up by that name and load a missing asset only when mAutoLoad is set.
char const* const kStandardExtensions[] = {".xml", ".anm", ".jpg", ".jp2", ".png", ".spx", ".ogg", ".mesh", ".lua"};

str Slashed(str name) {
    name.replace("\\", "/", str::kReplaceAll);
    return name;
}

// One kind of asset: its registry handle, its loader and the cast that checks a found asset.
struct TAssetKind {
    // The registry's key, which may differ from the map's key: a request "ui/logo" that finds a
    // .png has the handle "ui/logo:tex".
    str handle;
    std::shared_ptr<TAsset> (*load)(str const& file);
    std::shared_ptr<TAsset> (*cast)(std::shared_ptr<TAsset> const& asset);
};

template <class T>
std::shared_ptr<TAsset> CastTo(std::shared_ptr<TAsset> const& asset) {
    return AssetCast<T>(asset);
}

std::shared_ptr<TAsset> LoadTexture(str const& file) { return TTexture::Get(file, 0); }
std::shared_ptr<TAsset> LoadAnimation(str const& file) { return TAnimatedTexture::Get(file, "", ""); }
std::shared_ptr<TAsset> LoadSound(str const& file) { return TSound::Get(file, true, -1); }
// Passes no error string, so Lua's message is dropped and AddAsset logs only its general line.
std::shared_ptr<TAsset> LoadScript(str const& file) { return TScriptCode::Get(file, "", nullptr); }
std::shared_ptr<TAsset> LoadModel(str const& file) { return TModel::Get(file); }

// The kind of an extension, compared exactly; false for extensions no loader takes.
bool KindOf(str const& extension, str const& key, str const& options, TAssetKind* kind) {
    if (extension == "jpg" || extension == "png" || extension == "jp2") {
        *kind = {key + options + ":tex", LoadTexture, CastTo<TTexture>};
    } else if (extension == "xml" || extension == "anm") {
        *kind = {key + options + "::", LoadAnimation, CastTo<TAnimatedTexture>};
    } else if (extension == "ogg" || extension == "spx") {
        *kind = {SoundHandle(key, options), LoadSound, CastTo<TSound>};
    } else if (extension == "lua") {
        *kind = {key, LoadScript, CastTo<TScriptCode>};
    } else if (extension == "mesh") {
        *kind = {key, LoadModel, CastTo<TModel>};
    } else {
        return false;
    }
    return true;
}

// The name as it stands when it exists, else with the first standard extension that exists.
bool FindFile(str const& name, str* found) {
    if (TFile::Exists(name)) {
        *found = name;
        return true;
    }
    // The list order decides between files of the same name: with a.jpg and a.png present, "a"
    // gives a.jpg.
    for (char const* extension : kStandardExtensions) {
        if (TFile::Exists(name + extension)) {
            *found = name + extension;
            return true;
        }
    }
    return false;
}

}  // namespace

str SoundHandle(str const& file, str const& options) {
    int group = 0;
    unsigned at = options.empty() ? str::npos : options.find(str("group="));
    // Skips the six characters of "group=": for "?group=3" the match is at 1, the number starts at
    // 7, and the handle ends in ";0;3".
    if (at != str::npos) group = options.substr(at + 6).to_int();
    return str::getFormatted("%s;%d;%d", file.c_str(), 0, group);
}

// The key keeps any "?" part; a texture's handle therefore carries it twice, as the texture
// loader's own handle does for the same request.
void TAssetMap::AddAsset(str name, std::shared_ptr<TAsset> const& asset, bool quiet) {
    name = Slashed(name);
    if (asset) {
        mAssets[name] = asset;
        return;
    }
    // Keeps the full name before the options are cut off, since the getters search by it.
    str key = name, options;
    unsigned question = name.find('?');
    if (question != str::npos) {
        // The options keep their "?": "snd/door?group=2" gives the name "snd/door" and the options
        // "?group=2", and the loader may then get "snd/door.ogg?group=2".
        options = name.substr(question);
        name = name.substr(0, int(question));
    }
    str file;
    if (!FindFile(name, &file)) {
        if (!quiet)
            WriteDbg("TAssetMap::AddAsset: Failed to find asset %s with any standard extension "
                     "(jpg/jp2/png/anm/xml/ogg/mesh)",
                     key.c_str());
        return;
    }
    // The extension is read before the options are appended, so a dot inside them cannot be taken
    // for it.
    unsigned dot = file.find('.', str::kFindBackwards);
    str extension = dot == str::npos ? str() : file.substr(dot + 1);
    file += options;
    TAssetKind kind;
    std::shared_ptr<TAsset> loaded;
    if (KindOf(extension, key, options, &kind)) {
        TAssetManager* registry = TAssetManager::GetInstance();
        if (registry) loaded = kind.cast(registry->GetAsset(kind.handle));
        if (!loaded) loaded = kind.cast(kind.load(file));
        if (loaded) {
            if (registry) registry->AddAsset(kind.handle, loaded);
            mAssets[key] = loaded;
            return;
        }
    }
    // Reached both for an extension without a loader and for a failed load; the map is left
    // unchanged.
    if (!quiet) WriteDbg("TAssetMap::AddAsset: Error loading %s", file.c_str());
}

void TAssetMap::AddAssets(char const* const* names) {
    // A null list adds nothing, and a name that fails does not stop the rest.
    for (; names && *names; ++names) AddAsset(*names, nullptr, false);
}

// Only looks, and never loads, even with mAutoLoad set.
bool TAssetMap::QueryAsset(str name) const { return Find(Slashed(name)) != nullptr; }

std::shared_ptr<TAsset> TAssetMap::Find(str const& name) const {
    auto found = mAssets.find(name);
    return found == mAssets.end() ? nullptr : found->second;
}

std::shared_ptr<TAsset> TAssetMap::FindOrLoad(str const& name) {
    std::shared_ptr<TAsset> asset = Find(name);
    if (!asset && mAutoLoad) {
        // AddAsset returns no result, so a second lookup tells whether it worked. A failure stores
        // nothing, so the next request searches for the file again.
        AddAsset(name, nullptr, false);
        asset = Find(name);
    }
    return asset;
}

std::shared_ptr<TTexture> TAssetMap::GetTexture(str name) {
    name = Slashed(name);
    if (std::shared_ptr<TAsset> asset = FindOrLoad(name)) return asset->GetCast<TTexture>();
    WriteDbg("Texture asset not found: %s (auto load set to %s)", name.c_str(), mAutoLoad ? "true" : "false");
    return nullptr;
}

std::shared_ptr<TSound> TAssetMap::GetSound(str name) {
    name = Slashed(name);
    if (std::shared_ptr<TAsset> asset = FindOrLoad(name)) return asset->GetCast<TSound>();
    WriteDbg("Sound asset not found: %s", name.c_str());
    return nullptr;
}
