// TModel: reading ".mesh" files ("TRIS", vertex and triangle counts, vertices as 16-bit
// thousandths, 16-bit indices; little-endian throughout).
#include "graphics/model.h"

#include "graphics/assetmanager.h"
#include "foundation/debug.h"
#include "files/qmfile.h"

namespace {

// A value the file no longer holds reads as 0.
int16_t ReadInt16(TFile* file) {
    unsigned char bytes[2] = {0, 0};
    qm_read(file, bytes, 2);
    // The low byte comes first whatever the host's byte order: 0x18, 0xFC makes 0xFC18, which is
    // -1000 as a signed value.
    return int16_t(uint16_t(bytes[0] | (bytes[1] << 8)));
}

// The cast undoes the signed reading, so an index of 40000, read as -25536, comes back as 40000.
uint16_t ReadUInt16(TFile* file) { return uint16_t(ReadInt16(file)); }

float ReadThousandths(TFile* file) { return float(double(ReadInt16(file)) / 1000.0); }

// The order of these reads is the file's layout, 16 bytes a vertex; swapping two of them would mix
// up the fields.
void ReadVertex(TFile* file, TLitVert& v) {
    v.pos.x = ReadThousandths(file);
    v.pos.y = ReadThousandths(file);
    v.pos.z = ReadThousandths(file);
    v.normal.x = ReadThousandths(file);
    v.normal.y = ReadThousandths(file);
    v.normal.z = ReadThousandths(file);
    v.uv.x = ReadThousandths(file);
    v.uv.y = ReadThousandths(file);
}

}  // namespace

QM_ASSET_CLASS_ID(TModel)

std::shared_ptr<TModel> TModel::Get(str name) {
    TAssetManager* registry = TAssetManager::GetInstance();
    if (registry)
        if (std::shared_ptr<TModel> found = AssetCast<TModel>(registry->GetAsset(name))) return found;
    auto model = std::make_shared<TModel>();
    if (!model->Init(name.c_str())) return nullptr;
    // Registered only after Init succeeded, so a failed load leaves no entry and the next Get
    // tries again.
    if (registry) registry->AddAsset(name, model);
    return model;
}

bool TModel::Init(char const* name) {
    // The old record goes first, so a failure further down cannot leave the previous mesh in
    // place.
    mData.reset();
    str fileName = name ? name : "";
    if (fileName.find(str(".mesh")) == str::npos) return false;
    TFile* file = qm_open(fileName.c_str(), kFileRead);
    if (!file) {
        WriteDbg("TModel::Init: Failed to load %s", fileName.c_str());
        return false;
    }
    mData = std::make_unique<TModelData>();
    char signature[4] = {};
    if (qm_read(file, signature, 4) != 4 || signature[0] != 'T' || signature[1] != 'R' || signature[2] != 'I' ||
        signature[3] != 'S') {
        qm_close(file);
        return false;
    }
    // The two declarators are initialised left to right, which reads the vertex count before the
    // triangle count.
    uint16_t vertexCount = ReadUInt16(file), triangleCount = ReadUInt16(file);
    mData->mVertexCount = vertexCount;
    // Kept in 32 bits because 65535 triangles make 196605 indices, more than 16 bits hold.
    mData->mIndexCount = 3 * int32_t(triangleCount);
    mData->mVertices.assign(vertexCount, TLitVert{});
    mData->mIndices.assign(size_t(mData->mIndexCount), 0);
    for (TLitVert& v : mData->mVertices) ReadVertex(file, v);
    for (uint16_t& index : mData->mIndices) index = ReadUInt16(file);
    qm_close(file);
    mData->mName = fileName;
    return true;
}

// A record without a name fails the reload and leaves the model without a record.
void TModel::Restore() {
    if (!mData) return;
    // The copy is needed because Init destroys the record, and mName with it, before it reads its
    // argument.
    str name = mData->mName;
    Init(name.c_str());
}
