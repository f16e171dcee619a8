// TAssetManager: handles to weak references of live assets.
#include "graphics/assetmanager.h"

QM_ASSET_CLASS_ID(TAsset)

TAssetManager* TAssetManager::mInstance = nullptr;

TAssetManager::TAssetManager() { mInstance = this; }

TAssetManager::~TAssetManager() {
    if (mInstance == this) mInstance = nullptr;
}

void TAssetManager::AddAsset(str const& handle, std::shared_ptr<TAsset> const& asset) { mAssets[handle] = asset; }

// A handle that is not present gets an empty entry, which reads as absent.
std::shared_ptr<TAsset> TAssetManager::GetAsset(str const& handle) { return mAssets[handle].lock(); }

void TAssetManager::RemoveAsset(str const& handle) { mAssets.erase(handle); }

std::vector<std::shared_ptr<TAsset>> TAssetManager::GetLiveAssets() const {
    std::vector<std::shared_ptr<TAsset>> live;
    for (auto const& entry : mAssets)
        if (std::shared_ptr<TAsset> asset = entry.second.lock()) live.push_back(asset);
    return live;
}
