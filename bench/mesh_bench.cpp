// Walk-mesh loading and path searches: a grid of a few hundred triangles with two walls to go
// round, and a scene-sized mesh of about 4,800 triangles with pillars and two long walls
// searched between random points.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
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

// Pillars of one cell on a regular pattern, a wall from the top in column 20 and one from the
// bottom in column 41.
bool IsLargeWall(int col, int row) {
    return (col % 6 == 3 && row % 5 == 2) || (col == 20 && row < 30) || (col == 41 && row >= 10);
}

template <typename Wall>
std::string GridMesh(int cols, int rows, int cellSize, Wall isWall) {
    Bytes b;
    b.Header("VERT", 1);
    b.U32((cols + 1) * (rows + 1));
    for (int row = 0; row <= rows; ++row)
        for (int col = 0; col <= cols; ++col) {
            b.U16(uint32_t(col * cellSize));
            b.U16(uint32_t(row * cellSize));
        }
    b.U32(0);
    int cells = 0;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            cells += isWall(col, row) ? 0 : 1;
    b.Header("MESH", 2);
    b.U32(uint32_t(cells * 2));
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            if (isWall(col, row))
                continue;
            uint32_t a = row * (cols + 1) + col;
            uint32_t corners[2][3] = {{a, a + 1, a + cols + 2}, {a, a + cols + 2, a + cols + 1}};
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
    static std::string bytes = GridMesh(kCols, kRows, kCell, IsWall);
    return bytes;
}

constexpr int kLargeCols = 63;
constexpr int kLargeRows = 40;
constexpr int kLargeCell = 13;

std::string& LargeBytes() {
    static std::string bytes = GridMesh(kLargeCols, kLargeRows, kLargeCell, IsLargeWall);
    return bytes;
}

tMesh& LargeGround() {
    static tMesh* mesh = [] {
        TFile::AddMemoryFile("bench/large.dcombo", LargeBytes().data(),
                             unsigned(LargeBytes().size()));
        tMesh* m = new tMesh();
        m->LoadCombolist("bench/large.dcombo");
        return m;
    }();
    return *mesh;
}

// Start and goal pairs on the large mesh, fixed by the seed.
std::vector<std::pair<tVector2<float>, tVector2<float>>> const& LargeQueries() {
    static auto const queries = [] {
        std::mt19937 random(4800);
        std::uniform_real_distribution<float> x(0.0f, float(kLargeCols * kLargeCell));
        std::uniform_real_distribution<float> y(0.0f, float(kLargeRows * kLargeCell));
        auto onMesh = [&] {
            for (;;) {
                tVector2<float> p(x(random), y(random));
                if (LargeGround().PolyCollide(p) != -1)
                    return p;
            }
        };
        std::vector<std::pair<tVector2<float>, tVector2<float>>> list;
        for (int i = 0; i < 256; ++i) {
            tVector2<float> start = onMesh();
            list.emplace_back(start, onMesh());
        }
        return list;
    }();
    return queries;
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

void BM_MeshLoadLarge(benchmark::State& state) {
    LargeGround();
    for (auto _ : state) {
        tMesh mesh;
        benchmark::DoNotOptimize(mesh.LoadCombolist("bench/large.dcombo"));
    }
    state.counters["triangles"] = double(LargeGround().GetPolys().size());
    state.counters["walknodes"] = double(LargeGround().GetWalknodes().size());
}
BENCHMARK(BM_MeshLoadLarge)->Unit(benchmark::kMillisecond);

// Loading and then the walk-node visibility, which the first search of a loaded mesh works out.
void BM_MeshLoadLargeWithGraph(benchmark::State& state) {
    LargeGround();
    for (auto _ : state) {
        tMesh mesh;
        mesh.LoadCombolist("bench/large.dcombo");
        benchmark::DoNotOptimize(mesh.GetWalknodes().size());
    }
}
BENCHMARK(BM_MeshLoadLargeWithGraph)->Unit(benchmark::kMillisecond);

// With QM_PATH_RECORD=<folder> the large mesh's file and its queries (one per line: start x y,
// goal x y, as exact hexadecimal floats) go into that folder for the peer program of
// tools/bench-compare (tools/peers/pathpeer.cpp).
void RecordLargeMesh() {
    char const* folder = std::getenv("QM_PATH_RECORD");
    if (!folder)
        return;
    std::string base(folder);
    if (FILE* mesh = std::fopen((base + "/large.dcombo").c_str(), "wb")) {
        std::fwrite(LargeBytes().data(), 1, LargeBytes().size(), mesh);
        std::fclose(mesh);
    }
    if (FILE* list = std::fopen((base + "/queries.txt").c_str(), "w")) {
        for (auto const& [start, goal] : LargeQueries())
            std::fprintf(list, "%a %a %a %a\n", double(start.x), double(start.y), double(goal.x),
                         double(goal.y));
        std::fclose(list);
    }
}

// Search B from random points to random points; the time is per query.
void BM_PathSearchLarge(benchmark::State& state) {
    tMesh& ground = LargeGround();
    auto const& queries = LargeQueries();
    RecordLargeMesh();
    ground.GetWalknodes();  // the first search's visibility work stays out of the timing
    tVector2<float> waypoint;
    size_t next = 0;
    int found = 0;
    for (auto _ : state) {
        auto const& [start, goal] = queries[next++ % queries.size()];
        found += ComputePathToTargetB(&ground, start, goal, false, waypoint) ? 1 : 0;
        benchmark::DoNotOptimize(waypoint);
    }
    state.counters["found"] = benchmark::Counter(double(found) / double(state.iterations()));
}
BENCHMARK(BM_PathSearchLarge)->Unit(benchmark::kMillisecond);

// The same queries by search A, a plain A* over the triangle adjacency.
void BM_PathSearchLargeTriangles(benchmark::State& state) {
    tMesh& ground = LargeGround();
    auto const& queries = LargeQueries();
    tVector2<float> waypoint;
    size_t next = 0;
    for (auto _ : state) {
        auto const& [start, goal] = queries[next++ % queries.size()];
        benchmark::DoNotOptimize(ComputePathToTargetA(&ground, start, goal, false, waypoint));
    }
}
BENCHMARK(BM_PathSearchLargeTriangles)->Unit(benchmark::kMillisecond);

} // namespace
