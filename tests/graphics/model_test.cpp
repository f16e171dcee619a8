// Triangle-mesh models: the ".mesh" reader, its failures, sharing through the registry, reloading.
#include <gtest/gtest.h>

#include <string>

#include "graphics/assetmanager.h"
#include "imagefiles.h"
#include "graphics/model.h"

namespace {

// Writes the low byte first. Negative values go out in two's complement: -1000 is 0xfc18, written
// as 0x18, 0xfc.
void Put16(std::string& out, int value) {
    out += char(value & 0xff);
    out += char((value >> 8) & 0xff);
}

// "TRIS", the counts, then the given 16-bit values as they are.
std::string Mesh(int vertices, int triangles, std::initializer_list<int> values, char const* signature = "TRIS") {
    // Takes exactly four characters, leaving out the terminating zero; a signature must be at
    // least that long.
    std::string out(signature, 4);
    Put16(out, vertices);
    Put16(out, triangles);
    // The values are not checked against the counts, which lets a test build a file shorter than
    // its header promises.
    for (int v : values) Put16(out, v);
    return out;
}

// The registry lives through the whole test, so TModel::Get has a place to share models. It is
// declared first and so is destroyed after the files are withdrawn.
class ModelTest : public ::testing::Test {
protected:
    TAssetManager registry;
    TMemoryImages files;
};

}  // namespace

// A vertex is eight values: position, normal, then uv. Each is divided by 1000, so 32767 reads as
// 32.767 and -32768 as -32.768. The three indices after the two vertices are kept unscaled.
TEST_F(ModelTest, ReadsVerticesAsThousandthsAndIndices) {
    files.Add("tri.mesh", Mesh(2, 1, {-1000, 0, 32767, 500, -500, 1000, 250, 750,  //
                                      1, 2, 3, 4, 5, 6, 7, -32768,                  //
                                      0, 1, 1}));
    TModel model;
    ASSERT_TRUE(model.Init("tri.mesh"));
    TModelData const* data = model.GetData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mVertexCount, 2);
    EXPECT_EQ(data->mIndexCount, 3);
    EXPECT_FLOAT_EQ(data->mVertices[0].pos.x, -1.0f);
    EXPECT_FLOAT_EQ(data->mVertices[0].pos.y, 0.0f);
    EXPECT_FLOAT_EQ(data->mVertices[0].pos.z, 32.767f);
    EXPECT_FLOAT_EQ(data->mVertices[0].normal.y, -0.5f);
    EXPECT_FLOAT_EQ(data->mVertices[0].uv.y, 0.75f);
    EXPECT_FLOAT_EQ(data->mVertices[1].uv.y, -32.768f);
    EXPECT_EQ(data->mIndices, (std::vector<uint16_t>{0, 1, 1}));
    EXPECT_EQ(data->mName, "tri.mesh");
}

TEST_F(ModelTest, OneVertexNoTrianglesAndFilesCutShort) {
    files.Add("one.mesh", Mesh(1, 0, {1, 2, 3, 4, 5, 6, 7, 8}));
    // Nothing but the header: three vertices and two triangles are promised. The load still
    // succeeds, with 3 vertices and 2 * 3 = 6 indices, all zero.
    files.Add("short.mesh", Mesh(3, 2, {}));
    TModel one, cut;
    ASSERT_TRUE(one.Init("one.mesh"));
    EXPECT_EQ(one.GetData()->mVertexCount, 1);
    EXPECT_TRUE(one.GetData()->mIndices.empty());
    ASSERT_TRUE(cut.Init("short.mesh"));
    EXPECT_EQ(cut.GetData()->mVertexCount, 3);
    EXPECT_EQ(cut.GetData()->mIndexCount, 6);
    EXPECT_FLOAT_EQ(cut.GetData()->mVertices[2].normal.z, 0.0f);
    EXPECT_EQ(cut.GetData()->mIndices, (std::vector<uint16_t>(6, 0)));
}

TEST_F(ModelTest, WrongNamesSignaturesAndMissingFilesFail) {
    files.Add("rock.obj", Mesh(1, 0, {}));
    files.Add("bad.mesh", Mesh(1, 0, {}, "TRIX"));
    TModel model;
    // The contents are a well-formed mesh, so it is the name alone that is refused, before any
    // record is made.
    EXPECT_FALSE(model.Init("rock.obj"));
    EXPECT_EQ(model.GetData(), nullptr);
    EXPECT_FALSE(model.Init("bad.mesh"));
    ASSERT_NE(model.GetData(), nullptr);  // the empty record of a load that stopped at the signature
    EXPECT_EQ(model.GetData()->mVertexCount, 0);
    EXPECT_TRUE(model.GetData()->mName.empty());
    // Capturing has to begin before the failing Init, whose message goes to the error stream.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(model.Init("gone.mesh"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("TModel::Init: Failed to load gone.mesh"), std::string::npos);
    // A failed Get leaves no entry behind in the registry.
    EXPECT_EQ(TModel::Get("gone.mesh"), nullptr);
    EXPECT_EQ(registry.GetAsset("gone.mesh"), nullptr);
}

TEST_F(ModelTest, GetSharesOneModelPerNameAndRestoreReloads) {
    files.Add("props/rock.mesh", Mesh(1, 0, {1000, 0, 0, 0, 0, 0, 0, 0}));
    auto rock = TModel::Get("props/rock.mesh");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(TModel::Get("props/rock.mesh"), rock);
    EXPECT_EQ(registry.GetAsset("props/rock.mesh"), rock);
    EXPECT_NE(std::shared_ptr<TAsset>(rock)->GetCast<TModel>(), nullptr);
    // Same name with new bytes: the shared model keeps its old data until Restore reads the file
    // again, and rock remains the same object.
    files.Add("props/rock.mesh", Mesh(1, 0, {2000, 0, 0, 0, 0, 0, 0, 0}));
    rock->Restore();
    EXPECT_FLOAT_EQ(rock->GetData()->mVertices[0].pos.x, 2.0f);
    files.Add("bad.mesh", Mesh(1, 0, {}, "TRIX"));
    // The failed load left a record with an empty name. Restore therefore has no file to read
    // again, and the model ends without a record.
    TModel unnamed;
    unnamed.Init("bad.mesh");
    unnamed.Restore();
    EXPECT_EQ(unnamed.GetData(), nullptr);
}
