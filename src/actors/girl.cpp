// tGirl: construction and destruction, names, flags and mode, the click zone, the animation
// registry and the simple accessors of the scene actor.
#include "actors/girl.h"

#include <algorithm>

#include "actors/girlscene.h"
#include "animation/animatedsprite.h"
#include "animation/animatedtexture.h"
#include "binding/zrluaerror.h"
#include "gfx/bestref.h"
#include "gfx/fxsprite.h"
#include "graphics/sprite.h"
#include "particles/luaparticlesystem.h"
#include "util/zrlog.h"
#include "world/mesh.h"

// Creates and tears down scene actors and keeps their flags, click zone and table of animation
// names. Flag changes go through SetFlags, which also moves the sprites between the scene's
// holders. RegisterAnimFile runs an animation's script in a Lua state of its own and notes its
// functions in m_anims, where PlayAnim later finds the file for a name. Zone scale, drawing scale
// and walk speed share GetBGScale. Without a scene, file names and positions are used unchanged.
tClassInfo tGirl::civ = {"tGirl", &tGirl::Factory, &tGirl::LuaAdd, nullptr};
static tClassInfoAutoReg gGirlReg(&tGirl::civ);

baseObj* tGirl::Factory() { return new tGirl; }

// The caller owns the returned actor and has to take the table off L's stack.
tGirl* tGirl::SuperFactory(zrLua& L) {
    tGirl* girl = new tGirl;
    girl->CreateLuaObj(L);
    girl->PushLuaObj(L);
    return girl;
}

tGirl::tGirl() {
    m_classInfo = &civ;
    // Speech of actors: a box above the head, white text in the default font, in a bubble.
    m_saySpec.m_box[0] = -200;
    // Read as left, top, right, bottom, the box is 400 wide and 160 high and ends 40 above the
    // actor's position.
    m_saySpec.m_box[1] = -200;
    m_saySpec.m_box[2] = 200;
    m_saySpec.m_box[3] = -40;
    m_saySpec.m_flags = 5;
    m_saySpec.m_font = "fonts/arial.mvec";
    m_saySpec.m_lineHeight = 20;
    m_saySpec.m_color = TColor{1, 1, 1, 1};
    m_saySpec.m_bubbleFlags = BUBBLE_SHOW;
}

// The scene's holders share the sprites, so they are taken out here, not just released. m_fxParty
// needs its own reset because DumpParty leaves it alone.
tGirl::~tGirl() {
    DumpZone();
    DumpImageSprite();
    DumpAnimSprite();
    DumpLuaObj();
    m_thread.assign(nullptr, false);
    DumpText();
    DumpParty();
    m_fxParty.reset();
}

// Once the actor has a Lua table, its name field wins over m_name; GetNameC still returns m_name.
str tGirl::GetNameStr() const {
    if (!GetLuaObj()) return m_name;
    return GetLuaObj()->getfield_as_string("name");
}

void tGirl::ReportFlagZero(char const* what) {
    str name = m_name;
    if (m_thread.state()) {
        zrLua L(m_thread.state());
        GlobalLuaError(L, name.c_str(), str(what));
    } else {
        GlobalLuaError(name.c_str(), str(what));
    }
}

void tGirl::AddFlag(AFLAG flag) {
    if (flag == 0) return ReportFlagZero("AddFlag(0)");
    SetFlags(m_flags | static_cast<unsigned>(flag));
}

void tGirl::ClearFlag(AFLAG flag) {
    if (flag == 0) return ReportFlagZero("ClearFlag(0)");
    SetFlags(m_flags & ~static_cast<unsigned>(flag));
}

// The screen flag decides the sprites' holder: an actor whose picture was made before the flag
// came (a spec's image) moves it to the screen holder, or back to the world's.
void tGirl::SetFlags(unsigned flags) {
    // Must be read before m_flags changes, since the holder is chosen from the flags.
    std::shared_ptr<TSprite> before = GetSceneSpriteHolder();
    m_flags = flags;
    MoveSpritesToHolder(before, GetSceneSpriteHolder());
}

bool tGirl::TestFlag(AFLAG flag) const {
    if (flag == 0) {
        const_cast<tGirl*>(this)->ReportFlagZero("TestFlag(0)");
        return false;
    }
    return (m_flags & static_cast<unsigned>(flag)) != 0;
}

void tGirl::SetMode(MODE mode) {
    // The cursor over the scene depends on the click-following actor.
    if (mode == MODE::FOLLOWCLICKS && m_mode != mode) {
        gNeedMouseUpdate = true;
        if (m_scene) m_scene->NeedMouseUpdate();
    }
    m_mode = mode;
}

// Click zone.

void tGirl::LoadZone(str name) {
    tMesh* zone = new tMesh;
    zone->SetName(m_name);
    str file = name + ".dcombo";
    if (m_scene) file = m_scene->ComputeAssetName(file);
    // A failed load is only logged: the new mesh still replaces the old zone.
    if (zone->LoadCombolist(file) != 0) LOGFAIL("tGirl[%s]::LoadZone(%s) failed\n", m_name.c_str(), file.c_str());
    AssignZone(zone);
}

// Takes ownership of zone. The comparison keeps a zone that is assigned again from being deleted;
// null just removes the old one.
void tGirl::AssignZone(tMesh* zone) {
    if (m_zone != zone) delete m_zone;
    m_zone = zone;
    UpdateZoneTransform();
}

void tGirl::DumpZone() {
    delete m_zone;
    m_zone = nullptr;
}

void tGirl::UpdateZoneTransform() {
    if (!m_zone) return;
    // Only the hot spot goes into the offset. The actor's position is added by the users of the
    // zone, such as HasZoneWalkToPoint and Draw.
    m_zone->AssignOffset(-m_hotspot);
    if (!TestFlag(AFLAG_HALO_NO_SCALE)) m_zone->AssignScale(GetEffectiveScale());
}

bool tGirl::GetZonePoint(str label, tVector2<float>& out) const {
    return m_zone && m_zone->LookupVertByLabel(label, out);
}

bool tGirl::HasZoneWalkToPoint(tVector2<float>* out) const {
    tVector2<float> point;
    if (!GetZonePoint("walkto", point)) return false;
    // Zone points are relative to the actor unless the halo is fixed: with the actor at (300,
    // 400), a point (20, 10) gives (320, 410).
    if (!TestFlag(AFLAG_FIXED_HALO)) point += m_position;
    if (out) *out = point;
    return true;
}

tVector2<float> tGirl::GetZoneWalkToPoint() const {
    // Stays the result when the zone has no such point, as HasZoneWalkToPoint then leaves it
    // untouched.
    tVector2<float> point = m_position;
    HasZoneWalkToPoint(&point);
    return point;
}

// Animation registry.

void tGirl::RegisterAnimFile(str file) {
    str asset = m_scene ? m_scene->ComputeAssetName(file) : file;
    std::shared_ptr<TAnimatedTexture> anim = BestAnimatedRef(asset);
    if (!anim) {
        LOGFAIL("tGirl::RegisterAnimFile(%s) failed\n", file.c_str());
        return;
    }
    // Makes the next PlayAnim search the registry instead of keeping to the current file.
    m_animFile = str();
    str script = anim->GetScript();
    // A bare state: its globals after the run are exactly the functions the script defines.
    zrLua L;
    L.open();
    if (L.loadbuffer(script.c_str(), script.length(), asset.c_str()) != 0 || qmLuaPCall(L, 0, 0, 0) != 0)
        LOGFAIL("tGirl::RegisterAnimFile(%s): %s\n", file.c_str(), lua_tostring(L, -1));
    // Drops an error message, if there is one. After a failed run the loop still registers the
    // functions defined up to then.
    lua_settop(L, 0);
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        // The key's type is tested first because lua_tostring would convert a number key in place
        // and confuse lua_next.
        if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) {
            str name(lua_tostring(L, -2));
            auto entry = std::find_if(m_anims.begin(), m_anims.end(),
                                      [&](tAnimName const& a) { return a.m_name == name; });
            // A name is listed once; the file registered last takes it over.
            if (entry != m_anims.end()) entry->m_file = file;
            else m_anims.push_back({name, file});
        }
        lua_pop(L, 1);
    }
}

void tGirl::RegisterAnimFileFromLua(zrLua& L, int index) {
    lua_State* s = L.state();
    if (lua_isstring(s, index)) {
        RegisterAnimFile(str(lua_tostring(s, index)));
        return;
    }
    if (!lua_istable(s, index)) return;
    // The list ends at the first entry that is missing, empty or not a string.
    for (int i = 1;; ++i) {
        lua_rawgeti(s, index, i);
        str file = lua_isstring(s, -1) ? str(lua_tostring(s, -1)) : str();
        lua_pop(s, 1);
        if (file.empty()) break;
        RegisterAnimFile(file);
    }
}

void tGirl::UnregisterAnimFile(str file) {
    std::erase_if(m_anims, [&](tAnimName const& a) { return a.m_file == file; });
    if (m_animFile == file) m_animFile = str();
}

// Accessors.

float tGirl::GetBGScale() const {
    if (m_scene && TestFlag(AFLAG_SCALE_BY_Y)) return m_scene->ComputeRoomScale(m_position.y);
    return 1.0f;
}

tVector2<float> tGirl::GetEffectiveScale() const { return m_scale * GetBGScale(); }

// Scaled like the picture, so an actor drawn at half size also covers half the distance.
float tGirl::GetWalkSpeed() const { return m_walkSpeed * GetBGScale(); }

// DrawPoly gives the corners the image's upper left, upper right, lower left and lower right, in
// this order.
void tGirl::SetPolygon(tVector2<float> a, tVector2<float> b, tVector2<float> c, tVector2<float> d) {
    m_polygon[0] = a;
    m_polygon[1] = b;
    m_polygon[2] = c;
    m_polygon[3] = d;
}

char const* tGirl::GetPolyName() const {
    tMesh* ground = m_scene ? m_scene->GetGroundMesh() : nullptr;
    if (!ground || m_polyIndex < 0) return nullptr;
    return ground->LookupPolyLabelByIndex(m_polyIndex);
}

tVector2<float> tGirl::GetScreenPosition() const {
    if (TestFlag(AFLAG_FIXED_SCREEN) || !m_scene) return m_position;
    return m_scene->ScreenFromWorld(m_position);
}
