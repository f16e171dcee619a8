// Walk-mesh path searches on a grid of a few hundred triangles with two walls to go round.
#include <benchmark/benchmark.h>

#include <string>

#include "files/file.h"
#include "world/mesh.h"
#include "world/pathfinding.h"

namespace {

constexpr int kCols = 16;
constexpr int kRows = 10;
constexpr int kCell = 50;

// A wall in column 5 open at the bottom and one in column 10 open at the top.
bool IsWall(int col, int row) {
    return (col == 5 && row < 7) || (col == 10 && row >= 3);
}

class Bytes {
public:
    void U16(uint32_t v) { mData += char(v & 0xFF); mData += char((v >> 8) & 0xFF); }
    void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
    void Header(char const* tag, uint32_t version) {
        mData.append(tag, 4);
        mData.append("DBF\0", 4);
        U32(version);
    }
    std::string mData;
};

std::string GridMesh() {
    Bytes b;
    b.Header("VERT", 1);
    b.U32((kCols + 1) * (kRows + 1));
    for (int row = 0; row <= kRows; ++row)
        for (int col = 0; col <= kCols; ++col) {
            b.U16(uint32_t(col * kCell));
            b.U16(uint32_t(row * kCell));
        }
    b.U32(0);
    int cells = 0;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            cells += IsWall(col, row) ? 0 : 1;
    b.Header("MESH", 2);
    b.U32(uint32_t(cells * 2));
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            if (IsWall(col, row))
                continue;
            uint32_t a = row * (kCols + 1) + col;
            uint32_t corners[2][3] = {{a, a + 1, a + kCols + 2}, {a, a + kCols + 2, a + kCols + 1}};
            for (auto const& t : corners) {
                for (uint32_t v : t)
                    b.U16(v);
                b.U16(0xFFFF);
                b.U16(0);
            }
        }
    b.U32(0);
    return b.mData;
}

std::string& GridBytes() {
    static std::string bytes = GridMesh();
    return bytes;
}

tMesh& Ground() {
    static tMesh* mesh = [] {
        TFile::AddMemoryFile("bench/grid.dcombo", GridBytes().data(), unsigned(GridBytes().size()));
        tMesh* m = new tMesh();
        m->LoadCombolist("bench/grid.dcombo");
        return m;
    }();
    return *mesh;
}

tVector2<float> const kStart(25, 25);
tVector2<float> const kGoal(kCols * kCell - 25, 25);

void BM_MeshLoad(benchmark::State& state) {
    Ground();
    for (auto _ : state) {
        tMesh mesh;
        benchmark::DoNotOptimize(mesh.LoadCombolist("bench/grid.dcombo"));
    }
    state.counters["triangles"] = double(Ground().GetPolys().size());
}
BENCHMARK(BM_MeshLoad)->Unit(benchmark::kMillisecond);

void BM_PathSearchWalkNodes(benchmark::State& state) {
    tMesh& ground = Ground();
    tVector2<float> waypoint;
    if (!ComputePathToTargetB(&ground, kStart, kGoal, false, waypoint))
        state.SkipWithError("no route round the walls");
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputePathToTargetB(&ground, kStart, kGoal, false, waypoint));
    state.counters["walknodes"] = double(ground.GetWalknodes().size());
}
BENCHMARK(BM_PathSearchWalkNodes)->Unit(benchmark::kMicrosecond);

void BM_PathSearchTriangles(benchmark::State& state) {
    tMesh& ground = Ground();
    tVector2<float> waypoint;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputePathToTargetA(&ground, kStart, kGoal, false, waypoint));
}
BENCHMARK(BM_PathSearchTriangles)->Unit(benchmark::kMicrosecond);

} // namespace
