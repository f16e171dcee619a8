// Path finding on the ground mesh: search B over the walk-node graph, search A over triangles.
#include "world/pathfinding.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "graphics/renderer.h"
#include "graphics/vertexset.h"

int OLD_SCHOOL = 0;
int debugflag[4] = {0, 0, 0, 0};
std::vector<tVector2<float>> gPath;
tVector2<float> gTarget;
tVector2<float> gMousePoint;
tVector2<float> gClosePoint;

namespace {

constexpr float kNoBestYet = 2147483648.0f;
constexpr int kStartNode = 0;
constexpr int kGoalNode = 1;

using Distance = float (*)(tVector2<float> const&, tVector2<float> const&);
constexpr Distance Dist = &tVector2<float>::Distance;

// The open node's place in the (f, id) order. Values from 2^31 up (and NaN) never beat a
// smaller one and tie among themselves, so the lowest id of them comes first.
float OpenKey(float f) {
    return f < kNoBestYet ? f : kNoBestYet;
}

// The open entry with the smallest f; among equal values the lowest id, since the scan is in
// ascending order and only a strictly smaller value replaces the best.
template <typename Entries>
int LowestF(std::set<int> const& open, Entries const& entries) {
    float best = kNoBestYet;
    int bestId = *open.begin();
    for (int id : open) {
        if (entries[id].f < best) {
            best = entries[id].f;
            bestId = id;
        }
    }
    return bestId;
}

struct polyentry {
    int id = 0;
    int parent = -1;
    float f = 0.0f;
    float g = 0.0f;
    float h = 0.0f;
};

} // namespace

float ComputeH(tPoly const& t, tVector2<float> const& p) {
    return Dist(t.m_center, p);
}

float ComputeG(tPoly const& a, tPoly const& b) {
    return Dist(a.m_center, b.m_center);
}

bool ComputePathToTarget(tMesh const* ground, tVector2<float> position, tVector2<float> finalTarget,
                         bool ignoreGroundMesh, tVector2<float>& waypoint) {
    if (OLD_SCHOOL)
        return ComputePathToTargetA(ground, position, finalTarget, ignoreGroundMesh, waypoint);
    return ComputePathToTargetB(ground, position, finalTarget, ignoreGroundMesh, waypoint);
}

bool ComputePathToTargetB(tMesh const* ground, tVector2<float> position,
                          tVector2<float> finalTarget, bool ignoreGroundMesh,
                          tVector2<float>& waypoint) {
    gPath.clear();
    gTarget = finalTarget;
    waypoint = finalTarget;
    if (ignoreGroundMesh || (ground && ground->IsValidTravel(position, finalTarget))) {
        gPath.push_back(finalTarget);
        gPath.push_back(position);
        return true;
    }
    bool found = false;
    if (ground) {
        ComputeB search;
        search.Initialize(*ground, position, finalTarget);
        found = search.Process();
        if (found)
            waypoint = search.GetResult();
    }
    gPath.push_back(position);
    return found;
}

void ComputeB::Initialize(tMesh const& mesh, tVector2<float>& start, tVector2<float>& goal) {
    auto const& walknodes = mesh.GetWalknodes();
    m_mesh = &mesh;
    m_start = start;
    m_goal = goal;
    m_nodes.assign(walknodes.size() + 2, NodeEntry());
    NodeEntry& first = m_nodes[kStartNode];
    first = {kStartNode, -1, -1, start, 0.0f, 0.0f, Dist(start, goal), &m_startIds};
    first.f = first.g + first.h;
    m_nodes[kGoalNode] = {kGoalNode, -1, -2, goal, 0.0f, 0.0f, 0.0f, &m_goalIds};
    int id = 2;
    for (auto const& [vertex, node] : walknodes) {
        tVector2<float> p = mesh.GetVertex(vertex);
        m_nodes[id] = {id, -1, static_cast<int>(vertex), p, 0.0f, 0.0f, Dist(p, goal),
                       &node.visibleIds};
        ++id;
    }
    m_seesGoal.assign(m_nodes.size(), kSightUnknown);
    m_seesGoal[kStartNode] = kHidden;  // the start is no walk node
    m_seesGoal[kGoalNode] = kHidden;
    // Finite ends keep every distance and sum of the search a number, never NaN, which the
    // lazy settling needs (SettleStartSight). Few nodes come up before the goal does, so it
    // spares testing the start's view of every walk node.
    m_startSightLazy = std::isfinite(start.x) && std::isfinite(start.y) &&
                       std::isfinite(goal.x) && std::isfinite(goal.y);
    m_seesStart.assign(m_nodes.size(), m_startSightLazy ? kSightUnknown : kHidden);
    m_seesStart[kStartNode] = kHidden;
    m_seesStart[kGoalNode] = kHidden;  // the start is known not to see the goal
    m_startIds.clear();
    m_goalIds.clear();
    if (!m_startSightLazy) {
        std::vector<tVector2<float>> corners;
        corners.reserve(walknodes.size());
        for (size_t k = 2; k < m_nodes.size(); ++k)
            corners.push_back(m_nodes[k].position);
        std::vector<char> fromStart;
        mesh.TestTravelsFrom(start, corners, fromStart);
        for (size_t k = 0; k < corners.size(); ++k)
            if (fromStart[k])
                m_startIds.push_back(int(k) + 2);
    }
    m_open.clear();
    m_state.assign(m_nodes.size(), kUnseen);
    Open(kStartNode);
}

void ComputeB::Open(int id) {
    m_state[id] = kOpen;
    m_open.emplace_back(OpenKey(m_nodes[id].f), id);
    std::push_heap(m_open.begin(), m_open.end(), std::greater<>());
}

bool ComputeB::Process() {
    while (!m_open.empty()) {
        std::pop_heap(m_open.begin(), m_open.end(), std::greater<>());
        auto [key, id] = m_open.back();
        m_open.pop_back();
        if (m_seesStart[id] == kSightUnknown)
            SettleStartSight(id);
        if (m_state[id] != kOpen || key != OpenKey(m_nodes[id].f))
            continue;  // closed already, or an older entry of a node whose f dropped
        m_current = id;
        m_state[m_current] = kClosed;
        if (m_current == kGoalNode) {
            BuildRoute();
            return true;
        }
        m_currentPosition = m_nodes[m_current].position;
        if (m_current == kStartNode && m_startSightLazy)
            QueueFromStart();
        for (int id : *m_nodes[m_current].neighbours)
            ConsiderAdding(id);
        if (SeesGoal(m_current))
            ConsiderAdding(kGoalNode);
    }
    return false;
}

// An entry for every walk node, keyed as ConsiderAdding from the start would key it (the
// start's g is 0). The entries of nodes the start sees are those ConsiderAdding would push; an
// entry of one it does not see is skipped when it comes up, the node then being unseen or
// keyed by a route of its own. Since the heap pops in (f, id) order whatever it holds, the
// nodes come up in the same order as with only the start's true children queued.
void ComputeB::QueueFromStart() {
    for (size_t id = 2; id < m_nodes.size(); ++id) {
        NodeEntry const& node = m_nodes[id];
        m_open.emplace_back(OpenKey(Dist(node.position, m_currentPosition) + node.h), int(id));
    }
    std::make_heap(m_open.begin(), m_open.end(), std::greater<>());
}

// Until now the node held only what the routes through other nodes gave it: the first of the
// shortest of them. Opened from the start first, as the start's expansion comes before all
// others, it would have kept the start's distance unless one of those was strictly shorter:
// the same as taking the start's distance now unless the node's g is strictly shorter. The
// node's entry keyed from the start is still queued (QueueFromStart) or is the one coming up.
void ComputeB::SettleStartSight(int id) {
    bool seen = m_mesh->IsValidTravel(m_start, m_nodes[id].position);
    m_seesStart[id] = seen ? kInView : kHidden;
    if (!seen)
        return;
    NodeEntry& node = m_nodes[id];
    float g = Dist(node.position, m_start);
    if (m_state[id] == kOpen && node.g < g)
        return;
    m_state[id] = kOpen;
    node.g = g;
    node.f = g + node.h;
    node.parent = kStartNode;
}

bool ComputeB::SeesGoal(int id) {
    if (m_seesGoal[id] == kSightUnknown)
        m_seesGoal[id] = m_mesh->IsValidTravel(m_goal, m_nodes[id].position) ? kInView : kHidden;
    return m_seesGoal[id] == kInView;
}

void ComputeB::BuildRoute() {
    int node = kGoalNode;
    // Every reached node has a parent; the walk stops at the start's child.
    while (m_nodes[node].parent != kStartNode && m_nodes[node].parent >= 0) {
        gPath.push_back(m_nodes[node].position);
        node = m_nodes[node].parent;
    }
    gPath.push_back(m_nodes[node].position);
    m_result = m_nodes[node].position;
}

void ComputeB::ConsiderAdding(int n) {
    if (n < 0 || static_cast<size_t>(n) >= m_nodes.size() || m_state[n] == kClosed)
        return;
    NodeEntry& node = m_nodes[n];
    float g = m_nodes[m_current].g + Dist(node.position, m_currentPosition);
    bool open = m_state[n] == kOpen;
    if (open && !(node.g > g))
        return;
    node.g = g;
    node.f = g + node.h;
    node.parent = m_current;
    Open(n);
}

namespace {

// The waypoint of search A: one hundredth of the way from the middle of the edge that s shares
// with its successor u towards u's centre.
tVector2<float> PointPastSharedEdge(tMesh const& ground, int s, int u) {
    auto const& polys = ground.GetPolys();
    int a = -1;
    int b = -1;
    polys[s].GetAdjacencyEdgeToPoly(polys[u], a, b);
    tVector2<float> middle =
        (ground.GetVertex(static_cast<unsigned>(a)) + ground.GetVertex(static_cast<unsigned>(b))) /
        2.0f;
    return lerp(middle, polys[u].m_center, 0.01f);
}

} // namespace

bool ComputePathToTargetA(tMesh const* ground, tVector2<float> position,
                          tVector2<float> finalTarget, bool ignoreGroundMesh,
                          tVector2<float>& waypoint) {
    gTarget = finalTarget;
    gPath = {finalTarget, position};
    waypoint = finalTarget;
    if (ignoreGroundMesh)
        return true;
    if (!ground)
        return false;
    int s = ground->PolyCollide(position);
    int t = ground->PolyCollide(finalTarget);
    if (s == -1 || t == -1)
        return false;
    if (s == t || !ground->TestEdgeIntersections(position, finalTarget))
        return true;

    auto const& polys = ground->GetPolys();
    std::vector<polyentry> entries(polys.size());
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].id = static_cast<int>(i);
    std::set<int> open{s};
    std::set<int> closed;
    entries[s].h = ComputeH(polys[s], finalTarget);
    entries[s].f = entries[s].g + entries[s].h;
    while (!open.empty()) {
        int current = LowestF(open, entries);
        open.erase(current);
        closed.insert(current);
        if (current == t) {
            gPath = {finalTarget};
            int u = t;
            while (entries[u].parent != s && entries[u].parent >= 0) {
                gPath.push_back(polys[u].m_center);
                u = entries[u].parent;
            }
            waypoint = PointPastSharedEdge(*ground, s, u);
            gPath.push_back(waypoint);
            gPath.push_back(position);
            return true;
        }
        for (uint32_t n : polys[current].m_neighbours) {
            if (n == tPoly::kNone)
                break;
            if (n >= polys.size() || closed.count(static_cast<int>(n)))
                continue;
            polyentry& entry = entries[n];
            float g = entries[current].g + ComputeG(polys[n], polys[current]);
            bool isOpen = open.count(static_cast<int>(n)) != 0;
            if (isOpen && !(entry.g > g))
                continue;
            if (!isOpen) {
                open.insert(static_cast<int>(n));
                entry.h = ComputeH(polys[n], finalTarget);
            }
            entry.g = g;
            entry.f = g + entry.h;
            entry.parent = current;
        }
    }
    return true;
}

void CorrectTR(TRect& r) {
    r.left = std::clamp(r.left, 0, 800);
    r.right = std::clamp(r.right, 0, 800);
    r.top = std::clamp(r.top, 0, 600);
    r.bottom = std::clamp(r.bottom, 0, 600);
}

namespace {

TTransformedLitVert RedVertex(tVector2<float> p) {
    TTransformedLitVert v;
    v.pos = TVec3(p.x, p.y, 0.0f);
    v.rhw = 1.0f;
    v.diffuse = TColor32(255, 0, 0, 255);
    v.specular = v.diffuse;
    return v;
}

} // namespace

void DrawPath(tVector2<float> offset) {
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->SetTexture({});
    std::vector<TTransformedLitVert> verts;
    for (tVector2<float> const& p : gPath)
        verts.push_back(RedVertex(p - offset));
    if (!verts.empty()) {
        TVertexSet path(verts.data(), static_cast<unsigned>(verts.size()));
        renderer->DrawVertices(TRenderer::kDrawLineStrip, path);
    }
    if (gPath.size() > 1) {
        TTransformedLitVert mouse[2] = {RedVertex(gMousePoint), RedVertex(gClosePoint)};
        TVertexSet line(mouse, 2);
        renderer->DrawVertices(TRenderer::kDrawLineStrip, line);
    }
    int x = static_cast<int>(gTarget.x);
    int y = static_cast<int>(gTarget.y);
    TRect box(x - 1, y - 1, x + 1, y + 1);
    CorrectTR(box);
    renderer->FillRect(TURect(box), TColor(0.0f, 1.0f, 0.0f, 1.0f));
}
