// tMesh: loading ".dcombo" files, the derived data, and the point and segment queries.
#include "world/mesh.h"

#include <algorithm>

#include "framework/dfile.h"
#include "framework/zrlog.h"
#include "world/trigeometry.h"

namespace {

constexpr uint32_t kTagVert = 0x56455254;    // "VERT"
constexpr uint32_t kTagMesh = 0x4D455348;    // "MESH"
constexpr uint32_t kMarker = 0x44424600;     // "DBF" and a zero byte
constexpr float kFarAway = 10000000.0f;      // squared distance no candidate may reach

// Room to reserve for count records of recordSize bytes: never more than the rest of the file
// can hold, so a damaged count cannot ask for gigabytes.
size_t ReserveFor(DFileBase const& file, uint32_t count, size_t recordSize) {
    long long left = file.Size() - file.Tell();
    size_t fits = left > 0 ? static_cast<size_t>(left) / recordSize : 0;
    return std::min<size_t>(count, fits);
}

} // namespace

bool tMesh::ReadChunkHeader(DFileBase& file, uint32_t tag, uint32_t maxVersion,
                            uint32_t& version) {
    uint32_t readTag = file.Get32HL();
    uint32_t marker = file.Get32HL();
    version = file.Get32LH();
    if (readTag == tag && marker == kMarker && version >= 1 && version <= maxVersion)
        return true;
    LOGIT("File [%s] was corrupt\n", file.GetName().c_str());
    return false;
}

bool tMesh::ReadVertexChunk(DFileBase& file) {
    uint32_t version = 0;
    if (!ReadChunkHeader(file, kTagVert, 1, version))
        return false;
    uint32_t count = file.Get32LH();
    m_Vertlist.reserve(ReserveFor(file, count, 4));
    for (uint32_t i = 0; i < count; ++i) {
        if (file.AtEnd()) {
            LOGIT("Ran out of data in %s\n", file.GetName().c_str());
            return false;
        }
        float x = static_cast<int16_t>(file.Get16LH());
        float y = static_cast<int16_t>(file.Get16LH());
        m_Vertlist.emplace_back(x, y);
    }
    uint32_t labels = file.Get32LH();
    for (uint32_t i = 0; i < labels; ++i) {
        if (file.AtEnd()) {
            LOGIT("Ran out of data in %s\n", file.GetName().c_str());
            return false;
        }
        uint32_t vertex = file.Get32LH();
        if (vertex >= count) {
            LOGIT("Bad label index %x\n", vertex);
            return false;
        }
        m_vertLabels[file.GetPstring()] = static_cast<int>(vertex);
    }
    return true;
}

bool tMesh::ReadTriangleChunk(DFileBase& file) {
    uint32_t version = 0;
    if (!ReadChunkHeader(file, kTagMesh, 2, version))
        return false;
    uint32_t count = file.Get32LH();
    m_polys.reserve(ReserveFor(file, count, version == 1 ? 8 : 10));
    for (uint32_t i = 0; i < count; ++i) {
        if (file.AtEnd()) {
            LOGIT("Ran out of data in %s\n", file.GetName().c_str());
            return false;
        }
        tPoly poly;
        for (unsigned slot = 0; slot < tPoly::POINTS; ++slot)
            poly.SetPoint(slot, file.Get16LH());
        poly.m_label = static_cast<int16_t>(file.Get16LH());
        poly.m_depth = version == 2 ? static_cast<int32_t>(file.Get16LH()) : -1;
        m_polys.push_back(poly);
    }
    uint32_t labels = file.Get32LH();
    for (uint32_t i = 0; i < labels; ++i) {
        if (file.AtEnd()) {
            LOGIT("Ran out of data in %s\n", file.GetName().c_str());
            return false;
        }
        uint32_t poly = file.Get32LH();
        if (poly >= count) {
            LOGIT("Bad label index %x\n", poly);
            return false;
        }
        m_polyLabels.push_back(file.GetPstring());
    }
    return true;
}

void tMesh::DropDerivedData() {
    m_edges.clear();
    m_walknodes.clear();
    for (tPoly& poly : m_polys)
        poly.WipeAdjacency();
}

int tMesh::LoadCombolist(str fileName) {
    m_Vertlist.clear();
    m_vertLabels.clear();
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
    ComputeAdjacencies();
    ComputeCenters();
    ComputeEdges();
    file.Close();
    return 0;
}

void tMesh::ComputeAdjacencies() {
    for (tPoly& poly : m_polys)
        poly.WipeAdjacency();
    for (size_t i = 0; i < m_polys.size(); ++i) {
        if (!m_polys[i].m_enabled)
            continue;
        for (size_t j = i + 1; j < m_polys.size(); ++j) {
            if (!m_polys[j].m_enabled || !m_polys[i].IsAdjacentToPoly(m_polys[j]))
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
                LOGIT("ASSERT: %s\n", "IsBelow(vi, (uint)m_Vertlist.size())");
            sum += GetVertex(vi);
        }
        poly.m_center = sum / 3.0f;
    }
}

void tMesh::AddWalknode(uint32_t vertex) {
    tWalknode& node = m_walknodes[vertex];
    node.vertex = vertex;
}

void tMesh::ComputeEdges() {
    m_edges.clear();
    m_walknodes.clear();
    static constexpr unsigned kOther[tPoly::POINTS] = {2, 0, 1};
    for (tPoly const& poly : m_polys) {
        if (!poly.m_enabled)
            continue;
        for (unsigned k = 0; k < tPoly::POINTS; ++k) {
            tEdge edge(poly.m_points[k], poly.m_points[kOther[k]]);
            bool shared = false;
            for (uint32_t n : poly.m_neighbours)
                if (n != tPoly::kNone && n < m_polys.size() && m_polys[n].MatchesEdge(edge))
                    shared = true;
            if (shared)
                continue;
            m_edges.push_back(edge);
            AddWalknode(edge.first);
            AddWalknode(edge.second);
        }
    }
    ComputeWalknodeGraph();
}

void tMesh::ComputeWalknodeGraph() {
    int id = 2;
    for (auto& [vertex, node] : m_walknodes) {
        node.id = id++;
        node.visible.clear();
    }
    for (auto a = m_walknodes.begin(); a != m_walknodes.end(); ++a) {
        for (auto b = std::next(a); b != m_walknodes.end(); ++b) {
            if (!IsValidTravel(GetVertex(a->first), GetVertex(b->first)))
                continue;
            a->second.visible.insert(b->second.id);
            b->second.visible.insert(a->second.id);
        }
    }
}

void tMesh::Dump() {
    m_Vertlist.clear();
    m_vertLabels.clear();
    m_polys.clear();
    m_polyLabels.clear();
    m_edges.clear();
    m_walknodes.clear();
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
    ComputeEdges();
}

int tMesh::PolyCollide(tVector2<float> p) const {
    for (size_t i = 0; i < m_polys.size(); ++i)
        if (PolyCollide(static_cast<int>(i), p) != -1)
            return static_cast<int>(i);
    return -1;
}

int tMesh::PolyCollide(int i, tVector2<float> p) const {
    if (!IsValidPolyIndex(i) || !m_polys[i].m_enabled)
        return -1;
    tPoly const& poly = m_polys[i];
    tVector2<float> inner = ConvertOuterSpaceToInnerSpace(p);
    bool inside = IsPointInTriangle(inner, GetVertex(poly.m_points[0]), GetVertex(poly.m_points[1]),
                                    GetVertex(poly.m_points[2]));
    return inside ? i : -1;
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

bool tMesh::TestEdgeCrossings(tVector2<float> a, tVector2<float> b) const {
    tVector2<float> ia = ConvertOuterSpaceToInnerSpace(a);
    tVector2<float> ib = ConvertOuterSpaceToInnerSpace(b);
    for (tEdge const& edge : m_edges)
        if (CheckCrossingOfTwoLines(ia, ib, GetVertex(edge.first), GetVertex(edge.second)))
            return true;
    return false;
}

bool tMesh::TestEdgeIntersections(tVector2<float> a, tVector2<float> b) const {
    tVector2<float> ia = ConvertOuterSpaceToInnerSpace(a);
    tVector2<float> ib = ConvertOuterSpaceToInnerSpace(b);
    for (tEdge const& edge : m_edges)
        if (CheckIntersectionOfTwoLines(ia, ib, GetVertex(edge.first), GetVertex(edge.second)))
            return true;
    return false;
}

bool tMesh::IsValidTravel(tVector2<float> a, tVector2<float> b) const {
    if (TestEdgeCrossings(a, b))
        return false;
    return PolyCollide((a + b) / 2.0f) != -1;
}
