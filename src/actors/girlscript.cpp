// tGirl's script interface: the methods of the Lua class "tGirl", in registration order.
#include "actors/girl.h"
#include "actors/girlscene.h"
#include "binding/zrluabind.h"
#include "util/zrlog.h"
#include "world/mesh.h"

// Binds the C++ methods to the names by which scripts call them on an actor's table. Most are
// bound directly, with typed arguments, while the lf_ methods get the Lua state, read their
// arguments from its stack and return the number of results they leave there. WalkTo accepts
// either an actor's table or the label of a point in the ground mesh and reduces both to a
// position for WalkToXY. ModifySaySpec wraps its table argument and passes it on to the speech
// code.
void tGirl::LuaAdd(zrLua& L) {
    L.setmethod(&tGirl::SetEmotion, "SetEmotion");
    L.setmethod(&tGirl::ClearEmotion, "ClearEmotion");
    L.setmethod(&tGirl::GetEmotion, "GetEmotion");
    L.setmethod(&tGirl::LastingEmotion, "LastingEmotion");
    L.setmethod(&tGirl::QuickEmotion, "QuickEmotion");
    L.setmethod(&tGirl::GetPartyOffset, "GetPartyOffset");
    L.setmethod(&tGirl::SetPartyOffset, "SetPartyOffset");
    L.setmethod(&tGirl::LoadParty, "LoadParty");
    L.setmethod(&tGirl::LoadPartyDepth, "LoadPartyDepth");
    L.setmethod(&tGirl::LoadPartyContainer, "LoadPartyContainer");
    L.setmethod(&tGirl::DumpParty, "DumpParty");
    L.setmethod(&tGirl::IsPartyDone, "IsPartyDone");
    L.setmethod(&tGirl::SetWalkSpeed, "SetWalkSpeed");
    L.setmethod(&tGirl::GetWalkSpeed, "GetWalkSpeed");
    L.setmethod(&tGirl::SetTint, "SetTint");
    L.setmethod(&tGirl::SetAlpha, "SetAlpha");
    L.setmethod(&tGirl::GetAlpha, "GetAlpha");
    L.setmethod(&tGirl::SetScale, "SetScale");
    L.setmethod(&tGirl::SetScaleXY, "SetScaleXY");
    L.setmethod(&tGirl::SetScaleX, "SetScaleX");
    L.setmethod(&tGirl::SetScaleY, "SetScaleY");
    L.setmethod(&tGirl::GetScaleX, "GetScaleX");
    L.setmethod(&tGirl::GetScaleY, "GetScaleY");
    L.setmethod(&tGirl::SetShearX, "SetShearX");
    L.setmethod(&tGirl::SetShearY, "SetShearY");
    L.setmethod(&tGirl::GetShearX, "GetShearX");
    L.setmethod(&tGirl::GetShearY, "GetShearY");
    L.setmethod(&tGirl::SetRadians, "SetRadians");
    L.setmethod(&tGirl::GetRadians, "GetRadians");
    L.setmethod(&tGirl::LoadImage, "LoadImage");
    L.setmethod(&tGirl::HasGraphics, "HasGraphics");
    L.setmethod(&tGirl::GetImageSize, "GetImageSize");
    // The script name differs from the method's name here, as with Face, FaceNow, FaceActor,
    // DumpAnimFile and Say. Scripts depend on the string alone, so a method can be renamed freely
    // but its string cannot.
    L.setmethod(&tGirl::RegisterAnimFile, "LoadAnimFile");
    L.setmethod(&tGirl::UnregisterAnimFile, "DumpAnimFile");
    L.setmethod(&tGirl::PlayAnim_LL, "PlayAnim_LL");
    L.setmethod(&tGirl::PlayAnim, "PlayAnim");
    L.setmethod(&tGirl::SetMode, "SetMode");
    L.setmethod(&tGirl::GetMode, "GetMode");
    L.setmethod(&tGirl::Signal, "Signal");
    L.setmethod(&tGirl::Expire, "Expire");
    L.setmethod(&tGirl::AddFlag, "AddFlag");
    L.setmethod(&tGirl::ClearFlag, "ClearFlag");
    L.setmethod(&tGirl::TestFlag, "TestFlag");
    L.setmethod(&tGirl::LoadZone, "LoadZone");
    L.setmethod(&tGirl::DumpZone, "DumpZone");
    L.setmethod(&tGirl::GetZoneWalkToPoint, "GetZoneWalkToPoint");
    L.setmethod(&tGirl::SetPointAtCursor, "SetPointAtCursor");
    L.setmethod(&tGirl::AtTarget, "AtTarget");
    L.setmethod(&tGirl::SetDesiredFacing, "Face");
    L.setmethod(&tGirl::SetFacingImmediate, "FaceNow");
    L.setmethod(&tGirl::SetFacingByActor, "FaceActor");
    L.setmethod(&tGirl::SetDesiredAngle, "SetDesiredAngle");
    L.setmethod(&tGirl::SetDepthMode, "SetDepthMode");
    L.setmethod(&tGirl::SetDepthValue, "SetDepthValue");
    L.setmethod(&tGirl::GetDepthValue, "GetDepthValue");
    L.setmethod(&tGirl::GetPosition, "GetPosition");
    L.setmethod(&tGirl::GetScreenPosition, "GetScreenPosition");
    L.setmethod(&tGirl::SetPositionXY, "SetPositionXY");
    L.setmethod(&tGirl::SetPosition, "SetPosition");
    L.setmethod(&tGirl::JumpToNamedPoint, "JumpToNamedPoint");
    L.setmethod(&tGirl::JumpToPoint, "JumpToPoint");
    L.setmethod(&tGirl::GetPolyName, "GetPolyName");
    L.setmethod(&tGirl::lf_WalkTo, "WalkTo");
    L.setmethod(&tGirl::StopWalking, "StopWalking");
    L.setmethod(&tGirl::WalkToXY, "WalkToXY");
    L.setmethod(&tGirl::lf_Spawn, "Spawn");
    L.setmethod(&tGirl::lf_StartProc, "StartProc");
    L.setmethod(&tGirl::SetSaySpec, "SetSaySpec");
    L.setmethod(&tGirl::lf_ModifySaySpec, "ModifySaySpec");
    L.setmethod(&tGirl::StopMouth, "StopMouth");
    // Say takes a string id, which is localised and may be voiced; SayRaw and its variants take
    // the text itself.
    L.setmethod(&tGirl::SayID, "Say");
    L.setmethod(&tGirl::SayRawEx, "SayRawEx");
    L.setmethod(&tGirl::SayRaw, "SayRaw");
    L.setmethod(&tGirl::SayRawBG, "SayRawBG");
    L.setmethod(&tGirl::TextToImage, "TextToImage");
    L.setmethod(&tGirl::AltTextToImage, "AltTextToImage");
    L.setmethod(&tGirl::SetPolygon, "SetPolygon");
    L.setmethod(&tGirl::WasClicked, "WasClicked");
    L.setmethod(&tGirl::GetBGScale, "GetBGScale");
}

int tGirl::lf_WalkTo(zrLua& L) {
    lua_State* s = L.state();
    // In a method call the actor's own table is at index 1 and the argument at 2. With a single
    // value on the stack, that value is read as a label, and a table counts as an actor only at
    // index 2.
    int where = lua_gettop(s) >= 2 ? 2 : 1;
    // Standing still is the fallback: a table without an actor, or a label in a scene without a
    // ground mesh, leaves the target at the present position.
    tVector2<float> target = m_position;
    if (lua_istable(s, where) && where == 2) {
        lua_getfield(s, where, "this");
        // The void pointer may only be cast back to the type it was stored as, so the "this" field
        // has to hold a baseObj pointer. The dynamic_cast below then rejects objects that are no
        // tGirl, and a null pointer passes through it as null, so both cases end in the same log
        // message.
        baseObj* object = lua_islightuserdata(s, -1) ? static_cast<baseObj*>(lua_touserdata(s, -1)) : nullptr;
        lua_pop(s, 1);
        tGirl* other = dynamic_cast<tGirl*>(object);
        if (other) {
            target = other->GetPosition();
        } else {
            LOGFAIL("this wasn't present\n");
            L.stackdump("walkto");
        }
    } else {
        str label = Get(TypeWrapper<str>(), L, where);
        tMesh* ground = m_scene ? m_scene->GetGroundMesh() : nullptr;
        if (ground) target = ground->LookupVertByLabel(label);
    }
    // The target is a copied point: a walk to another actor goes to where that actor stood at the
    // call and does not follow it.
    WalkToXY(target);
    return 0;
}

int tGirl::lf_ModifySaySpec(zrLua& L) {
    lua_State* s = L.state();
    // The description is the last argument, on top of the stack; anything but a table is logged
    // and leaves the speech settings as they were.
    if (!lua_istable(s, -1)) {
        LOGFAIL("tGirl[%s]::ModifySaySpec without a table\n", m_name.c_str());
        return 0;
    }
    // The wrapper takes the table from the top of the stack, as Spawn's does with its description,
    // so it gets a copy and the argument itself stays in place.
    lua_pushvalue(s, -1);
    zrLuaTable table(s, "sayspec");
    ModifySaySpec(table);
    return 0;
}
