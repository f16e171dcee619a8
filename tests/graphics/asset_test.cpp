// The asset registry: weak handles, expiry, replacement, and checked casts between asset kinds.
#include <gtest/gtest.h>

#include "graphics/assetmanager.h"

namespace {

// Checks that TAssetManager finds assets by handle without keeping them alive, and that GetCast
// compares class ids before it hands out a pointer. This kind accepts its own id and passes others
// to its base, which is why a cast to TAsset succeeds too; the second kind is never created and
// serves only as a cast that must fail.
class TTestAsset : public TAsset {
public:
    static int ClassId();
    char const* GetTypeName() const override { return "TTestAsset"; }
    bool IsKindOf(int id) const override { return id == ClassId() || TAsset::IsKindOf(id); }
};
QM_ASSET_CLASS_ID(TTestAsset)

class TOtherAsset : public TAsset {
public:
    static int ClassId();
};
QM_ASSET_CLASS_ID(TOtherAsset)

}  // namespace

TEST(AssetManager, InstanceExistsOnlyWhileARegistryLives) {
    EXPECT_EQ(TAssetManager::GetInstance(), nullptr);
    {
        TAssetManager registry;
        EXPECT_EQ(TAssetManager::GetInstance(), &registry);
    }
    EXPECT_EQ(TAssetManager::GetInstance(), nullptr);
}

TEST(AssetManager, HoldsAssetsOnlyWeaklyAndReplacesExpiredEntries) {
    TAssetManager registry;
    auto asset = std::make_shared<TTestAsset>();
    registry.AddAsset("a.png:tex", asset);
    EXPECT_EQ(registry.GetAsset("a.png:tex"), asset);
    EXPECT_EQ(registry.GetAsset("unknown"), nullptr);
    // The weak pointer proves that the asset died with its last outside owner, so the registry
    // held no share in it.
    std::weak_ptr<TAsset> watch = asset;
    asset.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(registry.GetAsset("a.png:tex"), nullptr);
    auto second = std::make_shared<TTestAsset>();
    // The handle still had an expired entry, which must not keep the new asset out.
    registry.AddAsset("a.png:tex", second);
    EXPECT_EQ(registry.GetAsset("a.png:tex"), second);
    registry.RemoveAsset("a.png:tex");
    EXPECT_EQ(registry.GetAsset("a.png:tex"), nullptr);
}

TEST(AssetManager, LookingUpAnUnknownHandleLeavesRoomForALaterAdd) {
    TAssetManager registry;
    EXPECT_EQ(registry.GetAsset("later"), nullptr);
    auto asset = std::make_shared<TTestAsset>();
    registry.AddAsset("later", asset);
    EXPECT_EQ(registry.GetAsset("later"), asset);
}

TEST(Asset, GetCastSharesOwnershipAndRefusesOtherKinds) {
    std::shared_ptr<TAsset> asset = std::make_shared<TTestAsset>();
    std::shared_ptr<TTestAsset> cast = asset->GetCast<TTestAsset>();
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast.get(), asset.get());
    // The two owners are asset and cast. A cast with an ownership count of its own would leave
    // this at 1 and delete the object twice.
    EXPECT_EQ(asset.use_count(), 2);
    EXPECT_EQ(asset->GetCast<TOtherAsset>(), nullptr);
    EXPECT_NE(asset->GetCast<TAsset>(), nullptr);
    EXPECT_EQ(AssetCast<TTestAsset>(nullptr), nullptr);
    EXPECT_STREQ(asset->GetTypeName(), "TTestAsset");
    EXPECT_NE(TTestAsset::ClassId(), TAsset::ClassId());
}

TEST(Asset, GetCastOfAnUnownedAssetIsAnExpiredSelfReference) {
    // No shared_ptr owns this object, so there is no ownership to share and the cast throws
    // instead of returning null.
    TTestAsset unowned;
    EXPECT_THROW(unowned.GetCast<TTestAsset>(), std::bad_weak_ptr);
}
