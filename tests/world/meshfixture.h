// A private working folder for the walk-mesh tests, walk meshes written by the qmdcombo tool,
// and a byte builder for damaged ".dcombo" files the tool refuses to write.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "files/file.h"
#include "world/mesh.h"
#include "privatehome.h"

// Little-endian record builder in the ".dcombo" layout.
class DcomboBytes {
public:
    DcomboBytes& U16(uint32_t v) { return Byte(v).Byte(v >> 8); }
    DcomboBytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    DcomboBytes& Raw(std::string const& s) { mBytes += s; return *this; }
    DcomboBytes& Header(char const* tag, uint32_t version) {
        return Raw(std::string(tag, 4)).Raw(std::string("DBF\0", 4)).U32(version);
    }
    DcomboBytes& Pstring(std::string const& s) { return U16(uint32_t(s.size())).Raw(s); }
    std::string const& str() const { return mBytes; }

private:
    DcomboBytes& Byte(uint32_t v) { mBytes += char(v & 0xFF); return *this; }
    std::string mBytes;
};

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        mHome.emplace("qmmesh.");
        ASSERT_TRUE(mHome->made());
        mRoot = mHome->path();
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        TFile::mResourceMap.clear();
    }

    void TearDown() override {
        TFile::ShutDownFileSystem();
        std::filesystem::current_path(mOldCwd);
        mHome.reset();
    }

    static void WriteFile(std::string const& path, std::string const& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Runs the walk-mesh writer on a text description; the exit status of the tool.
    static int RunTool(std::string const& name, std::string const& description) {
        WriteFile(name + ".txt", description);
        std::string command = std::string("'") + QM_TOOLS_BIN_DIR + "/qmdcombo' '" + name +
                              ".txt' '" + name + ".dcombo' 2>/dev/null";
        return std::system(command.c_str());
    }

    // Writes the description with the tool and loads it; the resource name is "::<name>".
    static void Load(tMesh& mesh, std::string const& description, std::string const& name = "m") {
        ASSERT_EQ(RunTool(name, description), 0) << description;
        ASSERT_EQ(mesh.LoadCombolist(("::" + name + ".dcombo").c_str()), 0);
    }

    static int LoadBytes(tMesh& mesh, std::string const& bytes) {
        WriteFile("raw.dcombo", bytes);
        return mesh.LoadCombolist("::raw.dcombo");
    }

    std::optional<PrivateHome> mHome;
    std::string mRoot;
    std::filesystem::path mOldCwd;
};

inline void ExpectNear(tVector2<float> got, tVector2<float> want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

// Two triangles over the square (0,0)-(100,100), sharing the diagonal 0-2.
inline constexpr char kSquare[] =
    "v 0 0 label=nw\n"
    "v 100 0 label=ne\n"
    "v 100 100\n"
    "v 0 100\n"
    "t 0 1 2 depth=7 label=right\n"
    "t 0 2 3 depth=9\n";

// A U of five 100-unit cells on a 3x2 grid, the top middle cell missing; every cell is split
// along its falling diagonal. Vertex index = row * 4 + column. An island triangle lies apart.
inline constexpr char kUShape[] =
    "v 0 0\nv 100 0\nv 200 0\nv 300 0\n"
    "v 0 100\nv 100 100\nv 200 100\nv 300 100\n"
    "v 0 200\nv 100 200\nv 200 200\nv 300 200\n"
    "v 1000 1000\nv 1100 1000\nv 1000 1100\n"
    "t 0 1 5\nt 0 5 4\n"      // cell (0,0): triangles 0, 1
    "t 2 3 7\nt 2 7 6\n"      // cell (2,0): 2, 3
    "t 4 5 9\nt 4 9 8\n"      // cell (0,1): 4, 5
    "t 5 6 10\nt 5 10 9\n"    // cell (1,1): 6, 7
    "t 6 7 11\nt 6 11 10\n"   // cell (2,1): 8, 9
    "t 12 13 14 label=island\n";
