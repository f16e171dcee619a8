// The generator's sheet trimming (qmassetgen trim): each frame keeps every texel at the same
// place about its registration point, the cut frames carry a clear ring and lie apart, and a
// description that does not fit its picture leaves both files as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "animation/animatedtexture.h"
#include "animation/animationfile.h"
#include "assetgen/canvas.h"
#include "files/file.h"
#include "tempfolder.h"

namespace fs = std::filesystem;
using assetgen::Canvas;
using assetgen::Rgba;

namespace {

constexpr int kCellW = 20, kCellH = 30, kColumns = 3;

// A grid sheet of six cells: a blob in the middle, one touching the cell's left and top edges,
// one at the sheet's right edge, a clear cell, a single texel and a tall thin stroke.
Canvas GridSheet() {
    Canvas sheet(kCellW * kColumns, kCellH * 2);
    auto cell = [](int i) { return std::pair<int, int>{i % kColumns * kCellW, i / kColumns * kCellH}; };
    auto [x0, y0] = cell(0);
    sheet.Rect(x0 + 6, y0 + 8, x0 + 14, y0 + 20, Rgba{200, 40, 40, 255});
    sheet.Plot(x0 + 7, y0 + 21, Rgba{10, 20, 30, 128});
    auto [x1, y1] = cell(1);
    sheet.Rect(x1, y1, x1 + 5, y1 + 4, Rgba{40, 200, 40, 255});
    auto [x2, y2] = cell(2);
    sheet.Rect(x2 + 12, y2 + 3, x2 + kCellW, y2 + kCellH, Rgba{40, 40, 200, 200});
    auto [x4, y4] = cell(4);
    sheet.Plot(x4 + 9, y4 + 9, Rgba{255, 255, 0, 255});
    auto [x5, y5] = cell(5);
    sheet.Rect(x5 + 10, y5 + 1, x5 + 11, y5 + 29, Rgba{90, 0, 90, 255});
    return sheet;
}

std::string GridDescription() {
    std::string xml = "<sequence name=\"grid\" source=\"qmassetgen\">\n <img name=\"grid.png\" w=\"60\" h=\"60\"/>\n <framelist>\n";
    for (int i = 0; i < 6; ++i)
        xml += "  <frame name=\"f" + std::to_string(i) + "\" x=\"" + std::to_string(i % kColumns * kCellW) + "\" y=\"" +
               std::to_string(i / kColumns * kCellH) + "\" w=\"20\" h=\"30\" regx=\"10\" regy=\"" +
               std::to_string(26 - i) + "\"/>\n";
    xml += "  <frame name=\"f0m\" x=\"0\" y=\"0\" w=\"20\" h=\"30\" regx=\"10\" regy=\"26\" xform=\"-1 0 0 1 0 0\"/>\n";
    return xml + " </framelist>\n <script>1,2,3,4,5,6,7</script>\n</sequence>\n";
}

std::string Read(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Same(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class SheetTrimTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder.emplace("qmsheettrim.");
        mAssets = fs::path(mFolder->path()) / "assets";
        mSources = mAssets;  // the description beside its picture, where the engine finds it
        fs::create_directories(mAssets / "quest/actors");
        fs::create_directories(mSources / "quest/actors");
        mOldCwd = fs::current_path();
        fs::current_path(mFolder->path());
        TFile::ScanForResources();
    }
    void TearDown() override {
        TFile::ShutDownFileSystem();
        fs::current_path(mOldCwd);
        mFolder.reset();
    }

    // The description as the engine reads it.
    bool ReadDescription(TAnimatedTextureData& data) {
        TFile::ScanForResources();
        return TAnimationFile::ReadXml("quest/actors/grid.xml", data);
    }

    void Write(Canvas const& sheet, std::string const& xml) {
        ASSERT_TRUE(sheet.SavePng(Picture()));
        std::ofstream(Description(), std::ios::binary) << xml;
    }

    int Trim() {
        std::string command = "'" + std::string(QM_TOOLS_BIN_DIR) + "/qmassetgen' trim '" + mAssets.string() + "' '" +
                              mSources.string() + "' 2> '" + mFolder->path() + "/log'";
        return std::system(command.c_str());
    }

    fs::path Picture() const { return mAssets / "quest/actors/grid.png"; }
    fs::path Description() const { return mSources / "quest/actors/grid.xml"; }

    std::optional<TempFolder> mFolder;
    fs::path mAssets, mSources, mOldCwd;
};

TEST_F(SheetTrimTest, FramesKeepTheirTexelsAboutTheRegistrationPointInASmallerSheet) {
    Canvas const grid = GridSheet();
    Write(grid, GridDescription());
    TAnimatedTextureData before, after;
    ASSERT_TRUE(ReadDescription(before));
    ASSERT_EQ(Trim(), 0) << Read(mFolder->path() + "/log");
    Canvas trimmed(1, 1);
    ASSERT_TRUE(trimmed.LoadPng(Picture()));
    ASSERT_TRUE(ReadDescription(after));
    ASSERT_EQ(after.mFrameCount, before.mFrameCount);
    EXPECT_LT(trimmed.W() * trimmed.H(), grid.W() * grid.H() / 2);
    EXPECT_EQ(after.mImageWidth, trimmed.W());
    EXPECT_EQ(after.mImageHeight, trimmed.H());

    for (size_t i = 0; i < before.mFrames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        TAnimFrame const &old = before.mFrames[i], &cut = after.mFrames[i];
        EXPECT_EQ(cut.HasTransform(), old.HasTransform());
        ASSERT_GE(cut.mX, 0);
        ASSERT_GE(cut.mY, 0);
        ASSERT_LE(cut.mX + cut.mW, trimmed.W());
        ASSERT_LE(cut.mY + cut.mH, trimmed.H());
        // Every texel of the old cell, placed about the registration point, is the new frame's.
        for (int y = 0; y < old.mH; ++y)
            for (int x = 0; x < old.mW; ++x) {
                Rgba const was = grid.At(old.mX + x, old.mY + y);
                int const nx = x - old.mRegX + cut.mRegX, ny = y - old.mRegY + cut.mRegY;
                bool const inside = nx >= 0 && ny >= 0 && nx < cut.mW && ny < cut.mH;
                if (!inside) {
                    EXPECT_EQ(was.a, 0) << "a drawn texel was cut off at " << x << "," << y;
                } else {
                    EXPECT_TRUE(Same(was, trimmed.At(cut.mX + nx, cut.mY + ny))) << "texel " << x << "," << y;
                }
            }
        // The ring of the frame and the texels around it are clear, so neighbours never blend in.
        for (int y = cut.mY - 1; y <= cut.mY + cut.mH; ++y)
            for (int x = cut.mX - 1; x <= cut.mX + cut.mW; ++x) {
                bool const ring = x <= cut.mX || y <= cut.mY || x >= cut.mX + cut.mW - 1 || y >= cut.mY + cut.mH - 1;
                if (ring && x >= 0 && y >= 0 && x < trimmed.W() && y < trimmed.H()) {
                    EXPECT_EQ(trimmed.At(x, y).a, 0) << "at " << x << "," << y;
                }
            }
    }
    EXPECT_EQ(after.mFrames[6].mX, after.mFrames[0].mX) << "a mirrored frame shares its original's texels";
    EXPECT_EQ(after.mFrames[6].mRegX, after.mFrames[0].mRegX);
}

TEST_F(SheetTrimTest, AFrameOutsideItsPictureLeavesBothFilesAsTheyWere) {
    std::string xml = GridDescription();
    xml.replace(xml.find("x=\"40\""), 6, "x=\"50\"");
    Write(GridSheet(), xml);
    std::string const picture = Read(Picture());
    EXPECT_NE(Trim(), 0);
    EXPECT_NE(Read(mFolder->path() + "/log").find("outside"), std::string::npos);
    EXPECT_EQ(Read(Picture()), picture);
    EXPECT_EQ(Read(Description()), xml);
}

}  // namespace
