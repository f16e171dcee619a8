// tMesh: loading ".dcombo" files, the derived data, and the point and segment queries.
#include "world/mesh.h"

#include <algorithm>
#include <cmath>

#include "util/dfile.h"
#include "util/zrlog.h"
#include "world/trigeometry.h"

namespace {

constexpr uint32_t kTagVert = 0x56455254;    // "VERT"
constexpr uint32_t kTagMesh = 0x4D455348;    // "MESH"
constexpr uint32_t kMarker = 0x44424600;     // "DBF" and a zero byte
constexpr float kFarAway = 10000000.0f;      // squared distance no candidate may reach

// Reads count records of recordSize bytes in one go, as far as the file holds them; a record
// cut short by the end of the file reads as zeros past it, as the integer readers do. Returns
// how many records begin before the end (a damaged count cannot ask for gigabytes).
size_t ReadRecords(DFileBase& file, uint32_t count, size_t recordSize, std::vector<uint8_t>& bytes) {
    long long left = file.Size() - file.Tell();
    size_t want = std::min(size_t(count) * recordSize, left > 0 ? static_cast<size_t>(left) : 0);
    size_t records = (want + recordSize - 1) / recordSize;
    bytes.assign(records * recordSize, 0);
    if (want > 0)
        file.Read(bytes.data(), want);
    return records;
}

uint16_t Get16(uint8_t const* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// Reads the label table that follows a chunk's count records: the number of labels, then for
// each the index of the record it names and its text, handed to take(index, text) in file
// order. False, with a log line, when the file ends first or an index is past the records.
template <typename Take>
bool ReadLabels(DFileBase& file, uint32_t count, Take take) {
    uint32_t labels = file.Get32LH();
    for (uint32_t i = 0; i < labels; ++i) {
        if (file.AtEnd()) {
            LOGFAIL("Ran out of data in %s\n", file.GetName().c_str());
            return false;
        }
        uint32_t index = file.Get32LH();
        if (index >= count) {
            LOGFAIL("Bad label index %x\n", index);
            return false;
        }
        take(index, file.GetPstring());
    }
    return true;
}

// Slack for rounding in the box tests, growing with the size of the coordinates.
float Slack(float magnitude) {
    return 1e-3f + magnitude * 1e-6f;
}

// A box holding every point the triangle test accepts. That test lets points within 0.02 / |d|
// of an edge line d count as inside, which moves each corner outwards by up to
// (slack of its two edges) / sin(corner angle); a triangle so thin that this bound blows up is
// a candidate everywhere instead. A triangle without area accepts only points within the
// bounds of its corners.
tMeshGrid::Box AcceptedBox(tVector2<float> a, tVector2<float> b, tVector2<float> c) {
    tMeshGrid::Box box{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}),
                       std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})};
    float magnitude = std::max({std::fabs(box.left), std::fabs(box.top), std::fabs(box.right),
                                std::fabs(box.bottom)});
    float pad = Slack(magnitude);
    // The same expression as the triangle test's own degeneracy check.
    bool flat = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) == 0.0f;
    if (!flat) {
        double ab = (b - a).Length(), bc = (c - b).Length(), ca = (a - c).Length();
        double cross = std::fabs(double(b.x - a.x) * double(c.y - a.y) -
                                 double(b.y - a.y) * double(c.x - a.x));
        double longest = std::max({ab, bc, ca});
        double rounding = 1e-6 * (double(magnitude) + longest + 1.0);
        double dAB = 0.02 / ab + rounding, dBC = 0.02 / bc + rounding, dCA = 0.02 / ca + rounding;
        // sin(angle at a corner) = cross / (product of its two edge lengths).
        double spread = std::max({(dAB + dCA) * ab * ca, (dAB + dBC) * ab * bc,
                                  (dBC + dCA) * bc * ca}) / cross;
        if (!(spread < 64.0)) {
            box.everywhere = true;
            return box;
        }
        pad += float(spread);
    }
    box.left -= pad;
    box.top -= pad;
    box.right += pad;
    box.bottom += pad;
    return box;
}

// How far a segment query looks beyond the segment for edges it may meet.
constexpr float kSegmentPad = 1.0f;

} // namespace

bool tMesh::ReadChunkHeader(DFileBase& file, uint32_t tag, uint32_t maxVersion,
                            uint32_t& version) {
    uint32_t readTag = file.Get32HL();
    uint32_t marker = file.Get32HL();
    version = file.Get32LH();
    if (readTag == tag && marker == kMarker && version >= 1 && version <= maxVersion)
        return true;
    LOGFAIL("File [%s] was corrupt\n", file.GetName().c_str());
    return false;
}

bool tMesh::ReadVertexChunk(DFileBase& file) {
    uint32_t version = 0;
    if (!ReadChunkHeader(file, kTagVert, 1, version))
        return false;
    uint32_t count = file.Get32LH();
    std::vector<uint8_t> bytes;
    size_t records = ReadRecords(file, count, 4, bytes);
    m_Vertlist.reserve(records);
    for (uint32_t i = 0; i < count; ++i) {
        if (i >= records) {
            LOGFAIL("Ran out of data in %s\n", file.GetName().c_str());
            return false;
        }
        uint8_t const* record = bytes.data() + size_t(i) * 4;
        float x = static_cast<int16_t>(Get16(record));
        float y = static_cast<int16_t>(Get16(record + 2));
        m_Vertlist.emplace_back(x, y);
    }
    return ReadLabels(file, count, [this](uint32_t vertex, str const& label) {
        m_vertLabels[label] = static_cast<int>(vertex);
    });
}

bool tMesh::ReadTriangleChunk(DFileBase& file) {
    uint32_t version = 0;
    if (!ReadChunkHeader(file, kTagMesh, 2, version))
        return false;
    uint32_t count = file.Get32LH();
    size_t recordSize = version == 1 ? 8 : 10;
    std::vector<uint8_t> bytes;
    size_t records = ReadRecords(file, count, recordSize, bytes);
    m_polys.reserve(records);
    for (uint32_t i = 0; i < count; ++i) {
        if (i >= records) {
            LOGFAIL("Ran out of data in %s\n", file.GetName().c_str());
            return false;
        }
        uint8_t const* record = bytes.data() + size_t(i) * recordSize;
        tPoly poly;
        for (unsigned slot = 0; slot < tPoly::POINTS; ++slot)
            poly.m_points[slot] = Get16(record + 2 * slot);
        poly.m_label = static_cast<int16_t>(Get16(record + 6));
        poly.m_depth = version == 2 ? static_cast<int32_t>(Get16(record + 8)) : -1;
        m_polys.push_back(poly);
    }
    return ReadLabels(file, count, [this](uint32_t, str const& label) { m_polyLabels.push_back(label); });
}

void tMesh::DropDerivedData() {
    m_edges.clear();
    m_walknodes.clear();
    m_polyGrid.Clear();
    m_edgeGrid.Clear();
    // Nothing to derive from what a failed load left.
    m_edgesReady = true;
    m_walknodeGraphReady = true;
    for (tPoly& poly : m_polys)
        poly.WipeAdjacency();
}

int tMesh::LoadCombolist(str fileName) {
    m_Vertlist.clear();
    m_vertLabels.clear();
    m_missing = true;
    DFileTFile file;
    if (!file.Open(fileName.c_str(), DFileBase::kRead)) {
        // The old triangles would point into the emptied vertex list.
        m_polys.clear();
        m_polyLabels.clear();
        DropDerivedData();
        return 1;
    }
    if (!ReadVertexChunk(file)) {
        m_polys.clear();
        m_polyLabels.clear();
        DropDerivedData();
        return 1;
    }
    m_polys.clear();
    m_polyLabels.clear();
    if (!ReadTriangleChunk(file)) {
        DropDerivedData();
        return 1;
    }
    m_missing = false;
    BuildPolyGrid();
    ComputeAdjacencies();
    ComputeCenters();
    MarkWalkingDataStale();
    file.Close();
    return 0;
}

void tMesh::ComputeAdjacencies() {
    for (tPoly& poly : m_polys)
        poly.WipeAdjacency();
    // Only triangles sharing a vertex can be adjacent: find those pairs through the vertices,
    // then add them in the order a test of every pair would (ascending i, then ascending j).
    // The enabled triangles at each vertex, ascending and each once, lie in one flat list:
    // counted, then filled in triangle order.
    auto eachVertexOnce = [](tPoly const& poly, auto&& visit) {
        uint32_t const* p = poly.m_points;
        for (unsigned slot = 0; slot < tPoly::POINTS; ++slot)
            if (p[slot] != tPoly::kNone && (slot < 1 || p[slot] != p[0]) &&
                (slot < 2 || p[slot] != p[1]))
                visit(p[slot]);
    };
    // Sized for the vertex list; a damaged index beyond it grows the table.
    std::vector<uint32_t> first(m_Vertlist.size() + 1, 0);
    for (tPoly const& poly : m_polys)
        if (poly.m_enabled)
            eachVertexOnce(poly, [&](uint32_t v) {
                if (size_t(v) + 1 >= first.size())
                    first.resize(size_t(v) + 2, 0);
                ++first[size_t(v) + 1];
            });
    size_t vertices = first.size() - 1;
    for (size_t v = 0; v < vertices; ++v)
        first[v + 1] += first[v];
    std::vector<uint32_t> atVertex(first[vertices]);
    {
        std::vector<uint32_t> fill(first.begin(), first.end() - 1);
        for (size_t i = 0; i < m_polys.size(); ++i)
            if (m_polys[i].m_enabled)
                eachVertexOnce(m_polys[i], [&](uint32_t v) { atVertex[fill[v]++] = uint32_t(i); });
    }
    // The candidates of i are the later triangles at its corners. A triangle with three
    // different corners is adjacent only to triangles holding two of them, so for it only
    // triangles found at two corners count; any other takes every triangle found.
    struct Seen {
        uint32_t by;  // the triangle whose corners last found it
        uint32_t hits;
    };
    std::vector<Seen> seen(m_polys.size(), Seen{tPoly::kNone, 0});
    std::vector<uint32_t> candidates;
    for (size_t i = 0; i < m_polys.size(); ++i) {
        tPoly const& poly = m_polys[i];
        if (!poly.m_enabled)
            continue;
        uint32_t const* p = poly.m_points;
        bool distinct = p[0] != p[1] && p[1] != p[2] && p[0] != p[2];
        uint32_t needed = distinct ? 2 : 1;
        candidates.clear();
        eachVertexOnce(poly, [&](uint32_t v) {
            // Each list is ascending: the later triangles are at its end.
            for (uint32_t k = first[size_t(v) + 1]; k > first[v] && atVertex[k - 1] > i; --k) {
                uint32_t j = atVertex[k - 1];
                if (seen[j].by != i)
                    seen[j] = Seen{uint32_t(i), 0};
                if (++seen[j].hits == needed)
                    candidates.push_back(j);
            }
        });
        // A handful at most: an insertion sort.
        for (size_t a = 1; a < candidates.size(); ++a)
            for (size_t b = a; b > 0 && candidates[b - 1] > candidates[b]; --b)
                std::swap(candidates[b - 1], candidates[b]);
        for (uint32_t j : candidates) {
            if (!poly.IsAdjacentToPoly(m_polys[j]))
                continue;
            m_polys[i].AddAdjacency(static_cast<int>(j));
            m_polys[j].AddAdjacency(static_cast<int>(i));
        }
    }
}

void tMesh::ComputeCenters() {
    for (tPoly& poly : m_polys) {
        tVector2<float> sum(0.0f, 0.0f);
        for (unsigned slot = 0; slot < tPoly::POINTS; ++slot) {
            uint32_t vi = poly.m_points[slot];
            if (vi >= m_Vertlist.size())
                LOGFAIL("ASSERT: %s\n", "IsBelow(vi, (uint)m_Vertlist.size())");
            sum += GetVertex(vi);
        }
        poly.m_center = sum / 3.0f;
    }
}

void tMesh::BuildEdges() const {
    m_edges.clear();
    m_walknodes.clear();
    static constexpr unsigned kOther[tPoly::POINTS] = {2, 0, 1};
    std::vector<uint32_t> corners;  // the boundary edges' vertices
    for (tPoly const& poly : m_polys) {
        if (!poly.m_enabled)
            continue;
        tEdge edges[tPoly::POINTS];
        for (unsigned k = 0; k < tPoly::POINTS; ++k)
            edges[k] = tEdge(poly.m_points[k], poly.m_points[kOther[k]]);
        // Bit k: a neighbour matches edge k.
        unsigned shared = 0;
        for (uint32_t n : poly.m_neighbours) {
            if (n == tPoly::kNone || n >= m_polys.size())
                continue;
            for (unsigned k = 0; k < tPoly::POINTS; ++k)
                shared |= unsigned(m_polys[n].MatchesEdge(edges[k])) << k;
        }
        for (unsigned k = 0; k < tPoly::POINTS; ++k) {
            if (shared & (1u << k))
                continue;
            m_edges.push_back(edges[k]);
            corners.push_back(edges[k].first);
            corners.push_back(edges[k].second);
        }
    }
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    for (uint32_t vertex : corners)
        m_walknodes.emplace_hint(m_walknodes.end(), vertex, tWalknode())->second.vertex = vertex;
    BuildEdgeGrid();
    m_edgesReady = true;
    m_walknodeGraphReady = false;
}

std::vector<tEdge> const& tMesh::GetEdges() const {
    EnsureEdges();
    return m_edges;
}

void tMesh::BuildPolyGrid() {
    std::vector<tMeshGrid::Box> boxes;
    boxes.reserve(m_polys.size());
    for (tPoly const& poly : m_polys)
        boxes.push_back(AcceptedBox(GetVertex(poly.m_points[0]), GetVertex(poly.m_points[1]),
                                    GetVertex(poly.m_points[2])));
    m_polyGrid.Build(boxes);
}

void tMesh::BuildEdgeGrid() const {
    std::vector<tMeshGrid::Box> boxes;
    boxes.reserve(m_edges.size());
    for (tEdge const& edge : m_edges) {
        tVector2<float> a = GetVertex(edge.first);
        tVector2<float> b = GetVertex(edge.second);
        tMeshGrid::Box box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                           std::max(a.y, b.y)};
        float pad = Slack(std::max({std::fabs(box.left), std::fabs(box.top),
                                    std::fabs(box.right), std::fabs(box.bottom)}));
        box.left -= pad;
        box.top -= pad;
        box.right += pad;
        box.bottom += pad;
        boxes.push_back(box);
    }
    m_edgeGrid.Build(boxes);
}

std::map<uint32_t, tMesh::tWalknode> const& tMesh::GetWalknodes() const {
    EnsureEdges();
    if (!m_walknodeGraphReady)
        ComputeWalknodeGraph();
    return m_walknodes;
}

void tMesh::ComputeWalknodeGraph() const {
    EnsureEdges();
    std::vector<tWalknode*> nodes;
    std::vector<tVector2<float>> corners;
    for (auto& [vertex, node] : m_walknodes) {
        node.id = int(nodes.size()) + 2;
        node.visibleIds.clear();
        nodes.push_back(&node);
        corners.push_back(GetVertex(vertex));
    }
    // Each node tests the nodes after it. A node's list comes out ascending: first the earlier
    // nodes that saw it, in their order, then the later ones it sees.
    std::vector<tVector2<float>> later;
    std::vector<char> visible;
    for (size_t a = 0; a < nodes.size(); ++a) {
        later.assign(corners.begin() + std::ptrdiff_t(a) + 1, corners.end());
        TestTravelsFrom(corners[a], later, visible);
        for (size_t k = 0; k < later.size(); ++k) {
            if (!visible[k])
                continue;
            tWalknode* b = nodes[a + 1 + k];
            nodes[a]->visibleIds.push_back(b->id);
            b->visibleIds.push_back(nodes[a]->id);
        }
    }
    m_walknodeGraphReady = true;
}

void tMesh::Dump() {
    m_missing = false;
    m_Vertlist.clear();
    m_vertLabels.clear();
    m_polys.clear();
    m_polyLabels.clear();
    DropDerivedData();
    m_name = "";
}

tVector2<float> tMesh::ConvertOuterSpaceToInnerSpace(tVector2<float> p) const {
    return p / m_scale - m_offset;
}

tVector2<float> tMesh::ConvertInnerSpaceToOuterSpace(tVector2<float> p) const {
    return (p + m_offset) * m_scale;
}

tVector2<float> tMesh::GetVertex(unsigned i) const {
    return IsValidVertIndex(i) ? m_Vertlist[i] : tVector2<float>(0.0f, 0.0f);
}

tVector2<float> tMesh::ConvertVertToOuterSpace(unsigned i) const {
    return ConvertInnerSpaceToOuterSpace(GetVertex(i));
}

bool tMesh::LookupVertByLabel(str label, tVector2<float>& out) const {
    auto found = m_vertLabels.find(label);
    if (found == m_vertLabels.end())
        return false;
    out = ConvertVertToOuterSpace(static_cast<unsigned>(found->second));
    return true;
}

tVector2<float> tMesh::LookupVertByLabel(str label) const {
    tVector2<float> out(0.0f, 0.0f);
    LookupVertByLabel(label, out);
    return out;
}

bool tMesh::VertExists(str label) const {
    return m_vertLabels.count(label) != 0;
}

str tMesh::FindVertLabel(str prefix) const {
    if (prefix.empty())
        return "";
    for (auto const& [label, vertex] : m_vertLabels)
        if (label.length() >= prefix.length() && label.substr(0, prefix.length()) == prefix)
            return label;
    return "";
}

char const* tMesh::LookupPolyLabelByIndex(int i) const {
    if (!IsValidPolyIndex(i))
        return nullptr;
    int32_t label = m_polys[i].m_label;
    if (label < 0 || static_cast<size_t>(label) >= m_polyLabels.size())
        return nullptr;
    return m_polyLabels[label].c_str();
}

void tMesh::SetPolyState(str label, bool enabled) {
    int changed = 0;
    for (size_t i = 0; i < m_polys.size(); ++i) {
        char const* own = LookupPolyLabelByIndex(static_cast<int>(i));
        if (str(own ? own : "") != label || m_polys[i].m_enabled == enabled)
            continue;
        m_polys[i].m_enabled = enabled;
        ++changed;
    }
    if (changed == 0)
        return;
    ComputeAdjacencies();
    MarkWalkingDataStale();
}

int tMesh::PolyCollide(tVector2<float> p) const {
    tVector2<float> inner = ConvertOuterSpaceToInnerSpace(p);
    if (!m_polyGrid.Covers(m_polys.size()) || !std::isfinite(inner.x) || !std::isfinite(inner.y))
        return ScanPolyCollide(inner);
    int found = -1;
    m_polyGrid.VisitPoint(inner, [&](uint32_t i) {
        if (!IsInsidePoly(i, inner))
            return false;
        found = static_cast<int>(i);
        return true;
    });
    return found;
}

int tMesh::ScanPolyCollide(tVector2<float> inner) const {
    for (size_t i = 0; i < m_polys.size(); ++i)
        if (IsInsidePoly(static_cast<uint32_t>(i), inner))
            return static_cast<int>(i);
    return -1;
}

bool tMesh::IsInsidePoly(uint32_t i, tVector2<float> inner) const {
    if (i >= m_polys.size() || !m_polys[i].m_enabled)
        return false;
    tPoly const& poly = m_polys[i];
    return IsPointInTriangle(inner, GetVertex(poly.m_points[0]), GetVertex(poly.m_points[1]),
                             GetVertex(poly.m_points[2]));
}

int tMesh::PolyCollide(int i, tVector2<float> p) const {
    if (!IsValidPolyIndex(i))
        return -1;
    return IsInsidePoly(static_cast<uint32_t>(i), ConvertOuterSpaceToInnerSpace(p)) ? i : -1;
}

tVector2<float> tMesh::ClosestPointToOrInPoly(int i, tVector2<float> p) const {
    if (PolyCollide(i, p) == i)
        return p;
    if (!IsValidPolyIndex(i))
        return p;
    tPoly const& poly = m_polys[i];
    return ClosestPointToTriangle(p, GetVertex(poly.m_points[0]), GetVertex(poly.m_points[1]),
                                  GetVertex(poly.m_points[2]));
}

tVector2<float> tMesh::ClosestPointToMesh(tVector2<float> p) const {
    float best = kFarAway;
    tVector2<float> result(0.0f, 0.0f);
    for (size_t i = 0; i < m_polys.size(); ++i) {
        if (!m_polys[i].m_enabled)
            continue;
        tVector2<float> c = ClosestPointToOrInPoly(static_cast<int>(i), p);
        float d = (c - p).LengthSquared();
        if (d < best) {
            best = d;
            result = c;
        }
    }
    return result;
}

void tMesh::ComputeReachablePolys(int i, std::set<int>& out) const {
    // Depth first with an explicit stack, so a large mesh cannot exhaust the call stack.
    std::vector<uint32_t> pending{static_cast<uint32_t>(i)};
    while (!pending.empty()) {
        uint32_t poly = pending.back();
        pending.pop_back();
        if (!IsPolyEnabled(poly) || out.count(static_cast<int>(poly)))
            continue;
        out.insert(static_cast<int>(poly));
        for (unsigned slot = tPoly::POINTS; slot-- > 0;)
            pending.push_back(m_polys[poly].m_neighbours[slot]);
    }
}

tVector2<float> tMesh::ClosestPointToMeshFromPoint(tVector2<float> target,
                                                   tVector2<float> from) const {
    int start = PolyCollide(from);
    if (start == -1)
        start = PolyCollide(ClosestPointToMesh(from));
    std::set<int> reachable;
    if (start != -1)
        ComputeReachablePolys(start, reachable);
    float best = kFarAway;
    tVector2<float> result(0.0f, 0.0f);
    for (int i : reachable) {
        tVector2<float> c = ClosestPointToOrInPoly(i, target);
        float d = (c - target).LengthSquared();
        if (d < best) {
            best = d;
            result = c;
        }
    }
    return result;
}

namespace {

// Whether test holds for the segment a-b and any boundary edge: through the edge grid when it
// covers the edges, otherwise over every edge.
template <typename Test>
bool AnyEdge(tMeshGrid const& grid, std::vector<tEdge> const& edges, tMesh const& mesh,
             tVector2<float> a, tVector2<float> b, Test&& test) {
    auto meets = [&](uint32_t i) {
        tEdge const& edge = edges[i];
        return test(a, b, mesh.GetVertex(edge.first), mesh.GetVertex(edge.second));
    };
    bool finite = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) &&
                  std::isfinite(b.y);
    if (finite && grid.Covers(edges.size()))
        return grid.VisitSegment(a, b, kSegmentPad, meets);
    for (uint32_t i = 0; i < edges.size(); ++i)
        if (meets(i))
            return true;
    return false;
}

} // namespace

bool tMesh::TestEdgeCrossings(tVector2<float> a, tVector2<float> b) const {
    EnsureEdges();
    return AnyEdge(m_edgeGrid, m_edges, *this, ConvertOuterSpaceToInnerSpace(a),
                   ConvertOuterSpaceToInnerSpace(b), CheckCrossingOfTwoLines);
}

bool tMesh::TestEdgeIntersections(tVector2<float> a, tVector2<float> b) const {
    EnsureEdges();
    return AnyEdge(m_edgeGrid, m_edges, *this, ConvertOuterSpaceToInnerSpace(a),
                   ConvertOuterSpaceToInnerSpace(b), CheckIntersectionOfTwoLines);
}

bool tMesh::IsValidTravel(tVector2<float> a, tVector2<float> b) const {
    if (TestEdgeCrossings(a, b))
        return false;
    return PolyCollide((a + b) / 2.0f) != -1;
}

namespace {

// Segments from a source nearer than this to an edge are tested against that edge one by one,
// since the directions the edge covers are then too wide or undefined.
constexpr double kNearEdge = 4.0;
// How far rounding may move the point where a segment is found to cross an edge.
constexpr double kCrossingSlack = 0.05;
// A full turn of Direction(), and the slices of it that index the targets by direction.
constexpr double kTurn = 4.0;
constexpr int kBuckets = 1024;
// Bands of distance from the source for ordering edges and targets, the last one open-ended.
constexpr double kBandWidth = 32.0;
constexpr int kBands = 64;
// Sources this far out skip no band: rounding slack there could reach across a band.
constexpr float kNoStopBeyond = 1e6f;

int BandOf(double distance) {
    return distance < kBandWidth * (kBands - 1) ? int(distance / kBandWidth) : kBands - 1;
}

double DistanceToSegment(tVector2<float> p, tVector2<float> a, tVector2<float> b) {
    double abx = double(b.x) - a.x, aby = double(b.y) - a.y;
    double apx = double(p.x) - a.x, apy = double(p.y) - a.y;
    double length = abx * abx + aby * aby;
    double t = length > 0.0 ? std::clamp((apx * abx + apy * aby) / length, 0.0, 1.0) : 0.0;
    double dx = apx - t * abx, dy = apy - t * aby;
    return std::sqrt(dx * dx + dy * dy);
}

// The direction from one point to another as a "diamond angle" in [0, 4): strictly increasing
// with the true angle counter-clockwise from the x axis, a quarter turn per unit, and never
// changing faster than the angle in radians, so a margin in radians is a margin here too.
double Direction(tVector2<float> from, tVector2<float> to) {
    double dx = double(to.x) - from.x;
    double dy = double(to.y) - from.y;
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    if (dy >= 0.0)
        return dx >= 0.0 ? dy / (dx + dy) : 1.0 - dx / (dy - dx);
    return dx < 0.0 ? 2.0 - dy / (-dx - dy) : 3.0 + dx / (dx - dy);
}

} // namespace

void tMesh::TestTravelsFrom(tVector2<float> from, std::vector<tVector2<float>> const& targets,
                            std::vector<char>& visible) const {
    EnsureEdges();
    visible.assign(targets.size(), 0);
    tVector2<float> source = ConvertOuterSpaceToInnerSpace(from);
    std::vector<tVector2<float>> inner;
    inner.reserve(targets.size());
    bool finite = std::isfinite(source.x) && std::isfinite(source.y);
    for (tVector2<float> const& t : targets) {
        inner.push_back(ConvertOuterSpaceToInnerSpace(t));
        finite = finite && std::isfinite(inner.back().x) && std::isfinite(inner.back().y);
    }
    if (!finite) {
        for (size_t k = 0; k < targets.size(); ++k)
            visible[k] = IsValidTravel(from, targets[k]);
        return;
    }
    // Targets by direction from the source: counted into kBuckets equal slices of the
    // directions, then sorted within each slice.
    size_t count = targets.size();
    std::vector<double> direction(count);
    std::vector<uint32_t> sliceStart(kBuckets + 1, 0);
    auto sliceOf = [](double d) { return std::clamp(int(d * (kBuckets / kTurn)), 0, kBuckets - 1); };
    for (size_t k = 0; k < count; ++k) {
        direction[k] = Direction(source, inner[k]);
        ++sliceStart[size_t(sliceOf(direction[k])) + 1];
    }
    for (int b = 0; b < kBuckets; ++b)
        sliceStart[size_t(b) + 1] += sliceStart[size_t(b)];
    std::vector<uint32_t> order(count);
    {
        std::vector<uint32_t> fill(sliceStart.begin(), sliceStart.end() - 1);
        for (size_t k = 0; k < count; ++k)
            order[fill[size_t(sliceOf(direction[k]))]++] = uint32_t(k);
    }
    std::vector<double> sorted(count);
    for (size_t i = 0; i < count; ++i)
        sorted[i] = direction[order[i]];
    // Only targets within one slice are out of order: one insertion pass sorts them.
    for (size_t i = 1; i < count; ++i) {
        double d = sorted[i];
        uint32_t k = order[i];
        size_t j = i;
        for (; j > 0 && sorted[j - 1] > d; --j) {
            sorted[j] = sorted[j - 1];
            order[j] = order[j - 1];
        }
        sorted[j] = d;
        order[j] = k;
    }
    std::vector<float> reach(count);  // each sorted target's distance from the source
    std::vector<uint32_t> inView(kBands, 0);  // by distance band: targets not yet hidden
    for (size_t i = 0; i < count; ++i) {
        reach[i] = (inner[order[i]] - source).Length();
        ++inView[size_t(BandOf(reach[i]))];
    }

    // Blocked targets are skipped from then on: open[i] leads to the next sorted position
    // that may still be open (i itself while it is).
    std::vector<uint32_t> open(count + 1);
    for (size_t i = 0; i <= count; ++i)
        open[i] = uint32_t(i);
    auto nextOpen = [&](uint32_t i) {
        while (open[i] != i) {
            open[i] = open[open[i]];
            i = open[i];
        }
        return i;
    };
    // Targets nearer than nearest lie in front of the edge: their segments end before it.
    auto testFrom = [&](uint32_t i, double high, float nearest, tVector2<float> q1,
                        tVector2<float> q2) {
        for (i = nextOpen(i); i < count && sorted[i] <= high; i = nextOpen(i + 1)) {
            if (reach[i] < nearest)
                continue;
            tVector2<float> target = inner[order[i]];
            // A segment ending on a corner of the edge never crosses it (the common case: the
            // edge's own corners lie at the ends of its range).
            if (target == q1 || target == q2)
                continue;
            if (CheckCrossingOfTwoLines(source, target, q1, q2)) {
                open[i] = i + 1;
                --inView[size_t(BandOf(reach[i]))];
            }
        }
    };
    auto testRange = [&](double low, double high, float nearest, tVector2<float> q1,
                         tVector2<float> q2) {
        uint32_t i = sliceStart[size_t(sliceOf(low))];
        while (i < count && sorted[i] < low)
            ++i;
        testFrom(i, high, nearest, q1, q2);
    };
    auto testEdge = [&](tEdge const& edge, double distance) {
        tVector2<float> q1 = GetVertex(edge.first);
        tVector2<float> q2 = GetVertex(edge.second);
        // No segment from a corner of the edge counts as crossing it.
        if (source == q1 || source == q2)
            return;
        if (!(distance >= kNearEdge)) {
            testFrom(0, INFINITY, -INFINITY, q1, q2);
            return;
        }
        // A segment crossing the edge points at a point of it: its direction lies within the
        // arc the edge spans (under half a turn, as the edge keeps its distance), widened for
        // rounding.
        double first = Direction(source, q1);
        double width = Direction(source, q2) - first;
        if (width > kTurn / 2.0)
            width -= kTurn;
        else if (width < -kTurn / 2.0)
            width += kTurn;
        if (width < 0.0) {
            first += width;
            width = -width;
        }
        double magnitude = std::max({std::fabs(double(source.x)), std::fabs(double(source.y)),
                                     std::fabs(double(q1.x)), std::fabs(double(q1.y))});
        double slack = kCrossingSlack + 1e-6 * magnitude;
        double margin = 2.0 * slack / distance;
        double low = first - margin;
        double high = first + width + margin;
        float nearest = float(distance - 2.0 * slack);
        testRange(std::max(low, 0.0), high, nearest, q1, q2);
        if (low < 0.0)
            testRange(low + kTurn, kTurn, nearest, q1, q2);
        if (high >= kTurn)
            testRange(0.0, high - kTurn, nearest, q1, q2);
    };
    // Edges by distance from the source in bands, nearest first: near edges hide the most, and
    // what they hide is not looked at again. Once every target still in view is nearer than a
    // band, that band and all beyond it can hide nothing more.
    std::vector<uint32_t> bandStart(kBands + 1, 0);
    std::vector<double> distance(m_edges.size());
    for (size_t e = 0; e < m_edges.size(); ++e) {
        distance[e] = DistanceToSegment(source, GetVertex(m_edges[e].first),
                                        GetVertex(m_edges[e].second));
        ++bandStart[size_t(BandOf(distance[e])) + 1];
    }
    for (int b = 0; b < kBands; ++b)
        bandStart[size_t(b) + 1] += bandStart[size_t(b)];
    std::vector<uint32_t> byBand(m_edges.size());
    {
        std::vector<uint32_t> fill(bandStart.begin(), bandStart.end() - 1);
        for (size_t e = 0; e < m_edges.size(); ++e)
            byBand[fill[size_t(BandOf(distance[e]))]++] = uint32_t(e);
    }
    bool mayStopEarly = std::max(std::fabs(source.x), std::fabs(source.y)) < kNoStopBeyond;
    int farthest = kBands - 1;
    for (int b = 0; b < kBands; ++b) {
        while (farthest >= 0 && inView[size_t(farthest)] == 0)
            --farthest;
        if (farthest < 0 || (mayStopEarly && farthest < kBands - 1 && b >= farthest + 2))
            break;
        for (uint32_t k = bandStart[size_t(b)]; k < bandStart[size_t(b) + 1]; ++k)
            testEdge(m_edges[byBand[k]], distance[byBand[k]]);
    }
    for (size_t i = 0; i < count; ++i) {
        size_t k = order[i];
        visible[k] = nextOpen(uint32_t(i)) == i && PolyCollide((from + targets[k]) / 2.0f) != -1;
    }
}
