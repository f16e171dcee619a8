// TAssetManager: the one registry of live assets. It maps a handle string (the file name with
// the options that change what is loaded) to a weak reference, so a second request finds the
// object already in memory while somebody holds it; the registry never keeps an asset alive.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "graphics/asset.h"
#include "foundation/str.h"

class TAssetManager {
public:
    // The platform makes the one registry in its constructor and deletes it in its destructor.
    TAssetManager();
    virtual ~TAssetManager();
    TAssetManager(TAssetManager const&) = delete;
    TAssetManager& operator=(TAssetManager const&) = delete;

    // The registry, or null while none exists.
    static TAssetManager* GetInstance() { return mInstance; }

    // Sets the entry for the handle to a weak reference to the asset.
    void AddAsset(str const& handle, std::shared_ptr<TAsset> const& asset);
    // The asset under the handle while it is alive; empty for unknown and expired handles.
    std::shared_ptr<TAsset> GetAsset(str const& handle);
    void RemoveAsset(str const& handle);
    // Every registered asset that is still alive, in handle order: what the program holds, for
    // memory reports.
    std::vector<std::shared_ptr<TAsset>> GetLiveAssets() const;

private:
    static TAssetManager* mInstance;
    std::map<str, std::weak_ptr<TAsset>> mAssets;
};
