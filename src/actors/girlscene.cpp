// tGirlScene's default look-ups over the actor list.
#include "actors/girlscene.h"

#include "actors/girl.h"
#include "world/luaenvironment.h"

// Finds actors by a linear walk over the list and hands out an empty zone list by default.
bool gNeedMouseUpdate = false;

tGirl* tGirlScene::FindActor(str const& name) const {
    for (tGirl* actor : GetActors())
        if (actor && actor->GetNameStr() == name) return actor;
    return nullptr;
}

std::vector<tMesh*> const& tGirlScene::GetZones() const {
    // Static, because the caller gets a reference that must outlive this call.
    static std::vector<tMesh*> const kNone;
    return kNone;
}

// The leading :: picks the free function; without it this method would call itself forever.
void tGirlScene::PrepareLuaEnvironment(zrLua& L) { ::PrepareLuaEnvironment(L); }
