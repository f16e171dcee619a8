// tMesh's debug drawing: the triangles (enabled magenta, disabled blue) and its labelled vertices.
#include <algorithm>
#include <vector>

#include "world/mesh.h"
#include "graphics/renderer.h"
#include "graphics/vertexset.h"

namespace {

TTransformedLitVert MakeVertex(tVector2<float> p, TColor32 colour) {
    TTransformedLitVert v;
    v.pos = TVec3(p.x, p.y, 0.0f);
    v.rhw = 0.5f;
    v.diffuse = colour;
    v.specular = colour;
    v.uv = TVec2(0.0f, 0.0f);
    return v;
}

} // namespace

// Builds one unindexed triangle list from the whole mesh and draws it in a single call. The label
// markers go on afterwards, so they lie over the triangles.
void tMesh::Draw(tVector2<float> position, float angle) const {
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->SetTexture({});
    std::vector<TTransformedLitVert> verts;
    verts.reserve(m_polys.size() * tPoly::POINTS);
    TColor32 enabled(255, 0, 255, 128);
    TColor32 disabled(0, 0, 255, 128);
    for (tPoly const& poly : m_polys) {
        for (uint32_t vi : poly.m_points) {
            // The offset is added before scaling, so it is in mesh units: vertex x 10 with offset
            // 5 and scale 2 lands at 30. Rotation then turns the point about the mesh origin, and
            // position is added last so it is not turned.
            tVector2<float> p = (GetVertex(vi) + m_offset) * m_scale;
            p.RotateZ(angle);
            verts.push_back(MakeVertex(position + p, poly.m_enabled ? enabled : disabled));
        }
    }
    if (!verts.empty()) {
        TVertexSet set(verts.data(), static_cast<unsigned>(verts.size()));
        renderer->DrawVertices(TRenderer::kDrawTriangles, set);
    }
    for (auto const& [label, vertex] : m_vertLabels) {
        tVector2<float> p = position + (GetVertex(static_cast<unsigned>(vertex)) + m_offset) * m_scale;
        int x = static_cast<int>(p.x);
        int y = static_cast<int>(p.y);
        TRect box(x - 1, y - 1, x + 2, y + 2);
        // Boxes wholly outside must be skipped before the clamp below: at x = 900 it would give
        // left 899 and right 800, an inverted rectangle.
        if (box.right <= 0 || box.bottom <= 0 || box.left >= 800 || box.top >= 600)
            continue;
        box = TRect(std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, 800),
                    std::min(box.bottom, 600));
        renderer->FillRect(TURect(box), TColor(0.0f, 1.0f, 0.0f, 1.0f));
    }
}
