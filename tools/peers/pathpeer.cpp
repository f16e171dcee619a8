// The path-search and mesh-loading peer of the side-by-side comparison: a plain program on the
// walk mesh and the queries that the engine's BM_PathSearchLarge records (QM_PATH_RECORD=<dir>
// gives <dir>/large.dcombo and <dir>/queries.txt).
//
//   load:  parse the ".dcombo" bytes (vertices, triangles, labels), find each triangle's
//          neighbours through a hash map of edges, the triangles' centres, and a bucket grid of
//          the triangles for finding the triangle under a point: what the engine's load makes
//          too (its walking data, made by the first search, has no counterpart here).
//   query: the triangles under the start and the goal (through that grid), then a plain A*
//          over the triangle adjacency (a binary heap, centre-to-centre costs, the straight
//          distance to the goal as the estimate); the answer is the first triangle to enter.
//
// Prints "mesh load_ms=<ms>" and "path query_ms=<ms> found=<share>". Built by
// tools/bench-compare; not part of the project.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <queue>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Point {
    float x, y;
};

struct Mesh {
    std::vector<Point> vertices;
    std::vector<uint32_t> corners;     // three per triangle
    std::vector<int32_t> neighbours;   // three per triangle, -1 for none
    std::vector<Point> centres;
    // The bucket grid: triangles whose box meets each cell.
    float left = 0, top = 0, cell = 1;
    int columns = 0, rows = 0;
    std::vector<uint32_t> cellStart, cellItems;
};

class Reader {
public:
    explicit Reader(std::string const& bytes) : mData(bytes) {}
    bool Has(size_t n) const { return mAt + n <= mData.size(); }
    uint32_t U16() {
        uint32_t v = uint8_t(mData[mAt]) | uint32_t(uint8_t(mData[mAt + 1])) << 8;
        mAt += 2;
        return v;
    }
    uint32_t U32() { return U16() | U16() << 16; }
    void Skip(size_t n) { mAt += n; }
    void SkipPstring() { Skip(uint8_t(mData[mAt]) + 1u); }

private:
    std::string const& mData;
    size_t mAt = 0;
};

bool Load(std::string const& bytes, Mesh& m) {
    Reader r(bytes);
    if (!r.Has(16))
        return false;
    r.Skip(12);  // "VERT", "DBF\0", version
    uint32_t count = r.U32();
    if (!r.Has(size_t(count) * 4))
        return false;
    m.vertices.resize(count);
    for (Point& p : m.vertices) {
        p.x = float(int16_t(r.U16()));
        p.y = float(int16_t(r.U16()));
    }
    for (uint32_t labels = r.U32(); labels > 0; --labels) {
        r.Skip(4);
        r.SkipPstring();
    }
    r.Skip(8);  // "MESH", "DBF\0"
    uint32_t version = r.U32();
    uint32_t triangles = r.U32();
    if (!r.Has(size_t(triangles) * (version == 1 ? 8 : 10)))
        return false;
    m.corners.resize(size_t(triangles) * 3);
    for (uint32_t t = 0; t < triangles; ++t) {
        for (int k = 0; k < 3; ++k)
            m.corners[t * 3 + k] = r.U16();
        r.Skip(version == 1 ? 2 : 4);  // label, depth
    }
    // Neighbours: each edge keyed by its two vertex indices, smaller first.
    m.neighbours.assign(m.corners.size(), -1);
    std::unordered_map<uint64_t, uint32_t> open;
    open.reserve(m.corners.size());
    for (uint32_t t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            uint32_t a = m.corners[t * 3 + k], b = m.corners[t * 3 + (k + 1) % 3];
            uint64_t key = a < b ? uint64_t(a) << 32 | b : uint64_t(b) << 32 | a;
            auto [it, added] = open.emplace(key, t * 3 + k);
            if (added)
                continue;
            m.neighbours[t * 3 + k] = int32_t(it->second / 3);
            m.neighbours[it->second] = int32_t(t);
            open.erase(it);
        }
    m.centres.resize(triangles);
    float right = -INFINITY, bottom = -INFINITY;
    m.left = m.top = INFINITY;
    for (uint32_t t = 0; t < triangles; ++t) {
        Point a = m.vertices[m.corners[t * 3]], b = m.vertices[m.corners[t * 3 + 1]],
              c = m.vertices[m.corners[t * 3 + 2]];
        m.centres[t] = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
        m.left = std::fmin(m.left, std::fmin(a.x, std::fmin(b.x, c.x)));
        m.top = std::fmin(m.top, std::fmin(a.y, std::fmin(b.y, c.y)));
        right = std::fmax(right, std::fmax(a.x, std::fmax(b.x, c.x)));
        bottom = std::fmax(bottom, std::fmax(a.y, std::fmax(b.y, c.y)));
    }
    // About one triangle per cell.
    float area = (right - m.left) * (bottom - m.top);
    m.cell = std::fmax(1.0f, std::sqrt(area / float(triangles ? triangles : 1)));
    m.columns = int((right - m.left) / m.cell) + 1;
    m.rows = int((bottom - m.top) / m.cell) + 1;
    std::vector<uint32_t> cellCount(size_t(m.columns) * m.rows + 1, 0);
    auto forCells = [&](uint32_t t, auto&& f) {
        Point a = m.vertices[m.corners[t * 3]], b = m.vertices[m.corners[t * 3 + 1]],
              c = m.vertices[m.corners[t * 3 + 2]];
        int c0 = int((std::fmin(a.x, std::fmin(b.x, c.x)) - m.left) / m.cell);
        int c1 = int((std::fmax(a.x, std::fmax(b.x, c.x)) - m.left) / m.cell);
        int r0 = int((std::fmin(a.y, std::fmin(b.y, c.y)) - m.top) / m.cell);
        int r1 = int((std::fmax(a.y, std::fmax(b.y, c.y)) - m.top) / m.cell);
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col)
                f(size_t(row) * m.columns + col);
    };
    for (uint32_t t = 0; t < triangles; ++t)
        forCells(t, [&](size_t k) { ++cellCount[k + 1]; });
    for (size_t k = 1; k < cellCount.size(); ++k)
        cellCount[k] += cellCount[k - 1];
    m.cellStart = cellCount;
    m.cellItems.resize(cellCount.back());
    for (uint32_t t = 0; t < triangles; ++t)
        forCells(t, [&](size_t k) { m.cellItems[cellCount[k]++] = t; });
    return true;
}

float Cross(Point o, Point a, Point p) {
    return (a.x - o.x) * (p.y - o.y) - (a.y - o.y) * (p.x - o.x);
}

int TriangleAt(Mesh const& m, Point p) {
    int col = int((p.x - m.left) / m.cell), row = int((p.y - m.top) / m.cell);
    if (p.x < m.left || p.y < m.top || col >= m.columns || row >= m.rows)
        return -1;
    size_t k = size_t(row) * m.columns + col;
    for (uint32_t i = m.cellStart[k]; i < m.cellStart[k + 1]; ++i) {
        uint32_t t = m.cellItems[i];
        Point a = m.vertices[m.corners[t * 3]], b = m.vertices[m.corners[t * 3 + 1]],
              c = m.vertices[m.corners[t * 3 + 2]];
        float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
        bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(negative && positive))
            return int(t);
    }
    return -1;
}

float Distance(Point a, Point b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// The first triangle to enter on the way from start to goal (the goal's own when they share
// one), or -1 without a route.
int Search(Mesh const& m, Point start, Point goal) {
    int s = TriangleAt(m, start), t = TriangleAt(m, goal);
    if (s < 0 || t < 0)
        return -1;
    if (s == t)
        return t;
    size_t n = m.centres.size();
    std::vector<float> g(n, INFINITY);
    std::vector<int32_t> parent(n, -1);
    std::vector<char> closed(n, 0);
    using Entry = std::pair<float, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    g[s] = 0;
    open.emplace(Distance(m.centres[s], goal), s);
    while (!open.empty()) {
        int32_t u = open.top().second;
        open.pop();
        if (closed[u])
            continue;
        closed[u] = 1;
        if (u == t) {
            while (parent[u] != s)
                u = parent[u];
            return u;
        }
        for (int k = 0; k < 3; ++k) {
            int32_t v = m.neighbours[size_t(u) * 3 + k];
            if (v < 0 || closed[v])
                continue;
            float cost = g[u] + Distance(m.centres[u], m.centres[v]);
            if (!(cost < g[v]))
                continue;
            g[v] = cost;
            parent[v] = u;
            open.emplace(cost + Distance(m.centres[v], goal), v);
        }
    }
    return -1;
}

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string ReadAll(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pathpeer <folder with large.dcombo and queries.txt>\n");
        return 2;
    }
    std::string folder = argv[1];
    std::string bytes = ReadAll(folder + "/large.dcombo");
    std::vector<std::pair<Point, Point>> queries;
    std::istringstream lines(ReadAll(folder + "/queries.txt"));
    for (std::string a, b, c, d; lines >> a >> b >> c >> d;)
        queries.push_back({{std::strtof(a.c_str(), nullptr), std::strtof(b.c_str(), nullptr)},
                           {std::strtof(c.c_str(), nullptr), std::strtof(d.c_str(), nullptr)}});
    Mesh mesh;
    if (bytes.empty() || queries.empty() || !Load(bytes, mesh)) {
        std::fprintf(stderr, "pathpeer: no mesh or no queries in %s\n", folder.c_str());
        return 1;
    }

    int loads = 0;
    double start = Seconds(), elapsed = 0;
    do {
        Mesh fresh;
        Load(bytes, fresh);
        ++loads;
        elapsed = Seconds() - start;
    } while (elapsed < 1.0 || loads < 3);
    std::printf("mesh load_ms=%.4f triangles=%zu\n", elapsed * 1e3 / loads, mesh.centres.size());

    long searches = 0, found = 0;
    start = Seconds();
    do {
        for (auto const& [from, to] : queries)
            found += Search(mesh, from, to) >= 0 ? 1 : 0;
        searches += long(queries.size());
        elapsed = Seconds() - start;
    } while (elapsed < 1.0);
    std::printf("path query_ms=%.5f found=%.3f\n", elapsed * 1e3 / double(searches),
                double(found) / double(searches));
    return 0;
}
