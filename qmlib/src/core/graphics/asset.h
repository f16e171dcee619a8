// TAsset: the base of every shared resource loaded from a file (textures, animations, models,
// sounds, compiled scripts). Assets are owned only through shared pointers; each keeps a weak
// reference to itself so that it can hand out further pointers sharing that ownership.
#pragma once

#include <cstdint>
#include <memory>

class TAsset : public std::enable_shared_from_this<TAsset> {
public:
    TAsset() = default;
    TAsset(TAsset const&) = delete;
    TAsset& operator=(TAsset const&) = delete;

    // The class's identity: the address of its own ClassId function.
    static int ClassId();
    virtual char const* GetTypeName() const { return "TAsset"; }
    // True for the class's own id and the ids of its bases.
    virtual bool IsKindOf(int id) const { return id == ClassId(); }
    virtual ~TAsset() = default;
    // Give up and rebuild the asset's data; kinds that hold device data override them.
    virtual void Release() {}
    virtual void Restore() {}

    // This asset as a T, sharing ownership with its owners; empty when it is no T. The asset
    // must already be owned by a shared pointer (std::bad_weak_ptr otherwise).
    template <class T>
    std::shared_ptr<T> GetCast() {
        if (!IsKindOf(T::ClassId())) return nullptr;
        return std::static_pointer_cast<T>(shared_from_this());
    }
};

// The asset as a T; empty for an empty pointer or an asset of another class.
template <class T>
std::shared_ptr<T> AssetCast(std::shared_ptr<TAsset> const& asset) {
    return asset ? asset->GetCast<T>() : nullptr;
}

// The class id scheme: the address of a class's ClassId function taken as an integer.
#define QM_ASSET_CLASS_ID(Class) \
    int Class::ClassId() { return static_cast<int>(reinterpret_cast<intptr_t>(&Class::ClassId)); }
