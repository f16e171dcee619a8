// tMesh's class record and the methods scripts call on a mesh table.
#include "binding/zrluabind.h"
#include "world/mesh.h"

// Makes tMesh available to Lua: the class record holds the factory and the LuaAdd callback, which
// binds C++ methods to script names, and the registration object below takes the record's address.
tClassInfo tMesh::civ = {"tMesh", &tMesh::Factory, &tMesh::LuaAdd, nullptr};

namespace {
tClassInfoAutoReg gMeshReg(&tMesh::civ);
}  // namespace

baseObj* tMesh::Factory() {
    return new tMesh();
}

void tMesh::LuaAdd(zrLua& L) {
    using PolyCollideAt = int (tMesh::*)(tVector2<float>) const;
    using LookupVertAt = tVector2<float> (tMesh::*)(str) const;
    L.setmethod(&tMesh::SetPolyState, "SetPolyState", 0);
    // PolyCollide is overloaded, so the cast names the signature scripts get.
    L.setmethod(static_cast<PolyCollideAt>(&tMesh::PolyCollide), "PolyCollide", 0);
    L.setmethod(&tMesh::LookupPolyLabelByIndex, "LookupPolyLabelByIndex", 0);
    L.setmethod(static_cast<LookupVertAt>(&tMesh::LookupVertByLabel), "LookupVertByLabel", 0);
    L.setmethod(&tMesh::VertExists, "VertExists", 0);
    L.setmethod(&tMesh::FindVertLabel, "FindVertLabel", 0);
}
