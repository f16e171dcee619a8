// Spawning: an actor made from its Lua description table, registered in its scene and in the
// scene's Lua table, with its coroutine started on the description's "command".
#include "actors/girl.h"
#include "actors/girlscene.h"
#include "binding/zrluabind.h"
#include "binding/zrluaerror.h"
#include "util/zrlog.h"
#include "world/mesh.h"

namespace {
// The handler and pointer fields copied from the description into the actor's table.
constexpr char const* kCopiedFields[] = {"point_at_name", "point_at_color", "point_at_color_outline",
                                         "point_at_fn",   "point_at",       "on_collide",
                                         "on_arrive",     "on_use_inv",     "on_misuse_inv",
                                         "on_hit_edge",   "on_click",       "on_release",
                                         "cantuse"};

bool SameLuaState(lua_State* a, lua_State* b) {
    return lua_topointer(a, LUA_REGISTRYINDEX) == lua_topointer(b, LUA_REGISTRYINDEX);
}

// The description table on top of L, taken off the stack. An empty table of the scene's state
// (after a script error naming the call) when the stack is empty, its top is no table, or the
// table belongs to another Lua state than the scene's, where the actor's table cannot reach it.
zrLuaTable* TakeDescription(zrLua& L, zrLua& sceneState, bool& valid) {
    lua_State* s = L.state();
    valid = lua_gettop(s) >= 1 && lua_istable(s, -1) && SameLuaState(s, sceneState.state());
    if (valid) return new zrLuaTable(s, "actorspec");
    ZRASSERT(lua_gettop(s) >= 1);
    ZRASSERT(lua_istable(s, -1));
    char const* what = lua_gettop(s) < 1 ? "nothing" : lua_istable(s, -1) ? "a table of another Lua state" : luaL_typename(s, -1);
    GlobalLuaError(L, "Spawn", str::getFormatted("Spawn needs an actor description table, got %s", what));
    if (lua_gettop(s) >= 1) lua_pop(s, 1);
    lua_newtable(sceneState.state());
    return new zrLuaTable(sceneState.state(), "actorspec");
}

void RegisterAnims(tGirl* girl, zrLuaTable& table, zrLua& L) {
    table.getfield("anim");
    girl->RegisterAnimFileFromLua(L, lua_gettop(L.state()));
    lua_pop(L.state(), 1);
}

void ReadHotSpot(tGirl* girl, zrLuaTable& desc, zrLua& L) {
    lua_State* s = L.state();
    desc.getfield("hotspot");
    if (lua_istable(s, -1)) {
        girl->SetHotSpot(Get(TypeWrapper<tVector2<float>>(), L, -1));
    } else if (lua_type(s, -1) == LUA_TSTRING) {
        str label(lua_tostring(s, -1));
        if (girl->GetZone()) girl->SetHotSpot(girl->GetZone()->LookupVertByLabel(label));
        else LOGFAIL("named hotspot [%s] with no actor zone\n", label.c_str());
    }
    lua_pop(s, 1);
}

void RegisterInSceneTable(tGirlScene& scene, tGirl* girl, zrLua& L, str const& name) {
    zrLuaTable* sceneTable = scene.GetSceneTable();
    if (!sceneTable) {
        // Before the scene's table exists (a spawn from a file's main chunk) the actor lives in
        // the scene's list only.
        LOGFAIL("Spawn(%s) before the scene table exists: not registered by name\n", name.c_str());
        return;
    }
    if (sceneTable->hasfield(name.c_str()))
        GlobalLuaError(L, "Attempt to spawn duplicate actor", name);
    sceneTable->setfield(name.c_str(), girl->GetLuaObj());
}
}  // namespace

tGirl* SpawnGirl(tGirlScene& scene, zrLua& L, tVector2<float> pos) {
    scene.DepthSortNeeded();
    bool valid = false;
    zrLua& S = scene.GetLuaState();
    zrLuaTable* desc = TakeDescription(L, S, valid);
    tGirl* girl = tGirl::SuperFactory(S);
    lua_pop(S.state(), 1);
    girl->SetScene(&scene);
    scene.AddActor(girl);
    // The actor stands where it is spawned: its walk target is that point too, not the origin.
    girl->JumpToPoint(pos);
    girl->GenerateThread();

    girl->SetName(desc->getfield_as_string("name"));
    if (valid && desc->getfield_as_string("name").empty())
        GlobalLuaError(L, "Spawn", str::getFormatted("No name provided for actor #%d",
                                                     static_cast<int>(scene.GetActors().size())));
    RegisterAnims(girl, *desc, S);
    str image = desc->getfield_as_string("image");
    if (zrLuaTable* gfx = desc->getfield_as_table("gfx")) {
        RegisterAnims(girl, *gfx, S);
        if (gfx->hasfield("image")) image = gfx->getfield_as_string("image");
        delete gfx;
    }
    if (!girl->GetAnims().empty()) girl->CreateAnimSprite();
    girl->LoadImage(image);
    str halo = desc->getfield_as_string("halo");
    if (!halo.empty()) girl->LoadZone(halo);
    ReadHotSpot(girl, *desc, S);
    girl->UpdateZoneTransform();

    str name = desc->getfield_as_string("name");
    girl->SetName(name);
    zrLuaTable* table = girl->GetLuaObj();
    table->setstringvalue("name", name);
    RegisterInSceneTable(scene, girl, S, name);

    table->setfield("actorspec", desc);
    for (char const* field : kCopiedFields) table->copyfield(field, *desc);
    desc->getfield("command");
    if (lua_isfunction(S, -1) && girl->GetThread()) girl->StartBehaviour(S);
    else lua_pop(S, 1);
    delete desc;
    return girl;
}

int tGirl::lf_Spawn(zrLua& L) {
    if (!m_scene) {
        LOGFAIL("tGirl[%s]::Spawn without a scene\n", m_name.c_str());
        return 0;
    }
    lua_State* s = L.state();
    // The description is the last argument; the method's own table sits below it.
    lua_settop(s, 2);
    tGirl* girl = SpawnGirl(*m_scene, L, m_position);
    girl->PushLuaObj(L);
    return 1;
}
