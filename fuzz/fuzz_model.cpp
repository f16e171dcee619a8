// "TRIS" triangle-mesh models.
#include "fuzzsupport.h"
#include "graphics/model.h"

// Loads the input as a model file through Init, then calls Restore on the same object.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    TFuzzResource file("fuzz.mesh", data, size);
    TModel model;
    model.Init("fuzz.mesh");
    model.Restore();
    return 0;
}
