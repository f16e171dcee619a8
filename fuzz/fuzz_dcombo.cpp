// ".dcombo" walk meshes: vertices, triangles and labels, then everything derived from them
// (adjacency, centres and the point grid at load; boundary edges and the walk-node graph,
// which the first search would make, asked for here).
#include "fuzzsupport.h"
#include "world/mesh.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    TFuzzResource file("fuzz.dcombo", data, size);
    tMesh mesh;
    mesh.LoadCombolist("fuzz.dcombo");
    mesh.GetWalknodes();
    return 0;
}
