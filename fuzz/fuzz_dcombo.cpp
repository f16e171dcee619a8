// ".dcombo" walk meshes: vertices, triangles and labels, then everything derived at load
// (adjacency, centres, boundary edges and the walk-node graph).
#include "fuzzsupport.h"
#include "world/mesh.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    TFuzzResource file("fuzz.dcombo", data, size);
    tMesh mesh;
    mesh.LoadCombolist("fuzz.dcombo");
    return 0;
}
