// TAssetMap: holds strong references to a set of assets under the names they were requested by.
// A request finds its file by trying the standard extensions, picks the loader by the extension
// and registers what it loads, so that the map and other users of the same file share one
// object. The owner fetches the assets later by the same names.
#pragma once

#include <map>
#include <memory>

#include "graphics/asset.h"
#include "foundation/str.h"

class TSound;
class TTexture;

// "%s;%d;%d" of the file, 0 and the group: the decimal number after "group=" in the options, or 0.
str SoundHandle(str const& file, str const& options);

class TAssetMap {
public:
    TAssetMap() = default;
    virtual ~TAssetMap() = default;
    TAssetMap(TAssetMap const&) = delete;
    TAssetMap& operator=(TAssetMap const&) = delete;

    // With an asset, stores it under the name as it is. Without one, finds and loads the file
    // (options after a "?" go to the loader); failures are logged unless quiet.
    void AddAsset(str name, std::shared_ptr<TAsset> const& asset, bool quiet);
    // Adds every name of a list ended by a null entry.
    void AddAssets(char const* const* names);
    // True when a non-empty asset is held under the name.
    bool QueryAsset(str name) const;
    // The asset under the name as a texture or a sound; empty, and logged, when the name holds
    // nothing; empty without a message when it holds another kind.
    std::shared_ptr<TTexture> GetTexture(str name);
    std::shared_ptr<TSound> GetSound(str name);

    bool mAutoLoad = false;

private:
    std::shared_ptr<TAsset> Find(str const& name) const;
    std::shared_ptr<TAsset> FindOrLoad(str const& name);

    std::map<str, std::shared_ptr<TAsset>> mAssets;
};
