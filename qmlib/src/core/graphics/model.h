// TModel: the asset for a triangle mesh read from a ".mesh" file: vertices with position, normal
// and texture coordinates, and triangles as vertex indices. Models are shared through the asset
// registry under their file name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/asset.h"
#include "foundation/str.h"
#include "graphics/vertexset.h"

struct TModelData {
    std::vector<TLitVert> mVertices;
    int32_t mVertexCount = 0;
    std::vector<uint16_t> mIndices;  // three per triangle
    int32_t mIndexCount = 0;
    str mName;  // the file of the last successful load
};

class TModel : public TAsset {
public:
    TModel() = default;
    ~TModel() override = default;

    static int ClassId();
    char const* GetTypeName() const override { return "TModel"; }
    bool IsKindOf(int id) const override { return id == ClassId() || id == TAsset::ClassId(); }
    void Release() override {}
    // Loads the recorded file again.
    void Restore() override;

    // The model registered under the name, or one loaded now; empty when loading fails.
    static std::shared_ptr<TModel> Get(str name);
    // Loads the file into this model, replacing what it held.
    bool Init(char const* name);

    // The loaded record: null before a load, empty after a load that failed at the signature.
    TModelData const* GetData() const { return mData.get(); }

private:
    std::unique_ptr<TModelData> mData;
};
