// Path finding on a scene's ground mesh. A search does not hand out a whole route: it picks the
// next waypoint, the point an actor walks to in a straight line, and is asked again at every
// waypoint and every change of ground triangle.
//
// Search B (normal): A* over the mesh's walk-node graph; the waypoint is a mesh corner.
// Search A (while OLD_SCHOOL is set): A* over the triangles; the waypoint lies just past the
// middle of the next edge to cross.
//
// The actor's ComputePathToTarget, ComputePathToTargetA and ComputePathToTargetB forward to the
// free functions below with its ground mesh, position, final target and whether it carries
// AFLAG_IGNORE_GROUND_MESH; they write the actor's waypoint.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "util/vector2.h"
#include "world/mesh.h"

#include "foundation/vecmath.h"

// Non-zero selects search A. Toggled by a cheat-mode key.
extern int OLD_SCHOOL;
// Debug drawing switches: 0 click zones, 1 ground mesh, 2 the last path, 3 actors' own.
extern int debugflag[4];
// The route of the last search, destination first and the actor's position last.
extern std::vector<tVector2<float>> gPath;
extern tVector2<float> gTarget;
// The last mouse position and the closest ground point to it, drawn with the path.
extern tVector2<float> gMousePoint;
extern tVector2<float> gClosePoint;

// Whether a route was found. The waypoint is always usable: the final target itself when the
// target can be walked to directly, when the ground is ignored, and when no route exists.
bool ComputePathToTarget(tMesh const* ground, tVector2<float> position, tVector2<float> finalTarget,
                         bool ignoreGroundMesh, tVector2<float>& waypoint);
bool ComputePathToTargetA(tMesh const* ground, tVector2<float> position,
                          tVector2<float> finalTarget, bool ignoreGroundMesh,
                          tVector2<float>& waypoint);
bool ComputePathToTargetB(tMesh const* ground, tVector2<float> position,
                          tVector2<float> finalTarget, bool ignoreGroundMesh,
                          tVector2<float>& waypoint);

float ComputeH(tPoly const& t, tVector2<float> const& p);
float ComputeG(tPoly const& a, tPoly const& b);

// One A* search over a mesh's walk-node graph, from start (node 0) to goal (node 1).
class ComputeB {
public:
    struct NodeEntry {
        int id = 0;
        int parent = -1;
        int vertex = -1;  // -1 the start, -2 the goal
        tVector2<float> position;
        float f = 0.0f;
        float g = 0.0f;
        float h = 0.0f;
        std::vector<int> const* neighbours = nullptr;
    };

    ComputeB() = default;
    void Initialize(tMesh const& mesh, tVector2<float>& start, tVector2<float>& goal);
    // True when the goal was reached; GetResult() is then the first waypoint.
    bool Process();
    void ConsiderAdding(int id);
    tVector2<float> GetResult() const { return m_result; }

private:
    enum : char { kUnseen, kOpen, kClosed };
    void Open(int id);
    void BuildRoute();
    // The start's expansion when what it sees is settled lazily: every walk node is queued
    // with the key it gets as the start's child.
    void QueueFromStart();
    // Whether the start sees the node, worked out when one of its entries first comes up; if
    // it does, the node takes the start as its parent unless a route found since is shorter.
    void SettleStartSight(int id);

    // A heap of open nodes by (f, id), the smallest f first and the lowest id on ties. A node
    // whose f dropped is pushed again; its older entry is skipped when it comes up.
    std::vector<std::pair<float, int>> m_open;
    std::vector<char> m_state;
    std::vector<NodeEntry> m_nodes;
    int m_current = -1;
    tVector2<float> m_currentPosition;
    std::vector<int> m_startIds;   // the walk nodes in view of the start, unless settled lazily
    std::vector<int> m_goalIds;    // none: the goal is never expanded
    // By node id: whether the goal is in view, worked out when the node is expanded, and
    // whether the start is, worked out when the node first comes up, since few nodes do.
    enum : char { kSightUnknown, kInView, kHidden };
    std::vector<char> m_seesGoal;
    std::vector<char> m_seesStart;
    bool SeesGoal(int id);
    // With finite ends, what the start sees is settled node by node (QueueFromStart); otherwise
    // it is worked out for every walk node at once, into m_startIds.
    bool m_startSightLazy = false;
    tMesh const* m_mesh = nullptr;
    tVector2<float> m_start;
    tVector2<float> m_goal;
    tVector2<float> m_result;
};

// Debug overlay of the last route, shifted by the scene's camera offset.
void DrawPath(tVector2<float> offset);
// Clips r to the screen rectangle (0, 0, 800, 600).
void CorrectTR(TRect& r);
