// The animation library and the host functions of animated sprites.
#include "animation/animationlibrary.h"

#include <cstring>

#include "animation/animatedsprite.h"
#include "animation/animatedtexture.h"
#include "foundation/debug.h"
#include "lua/luabind.h"

namespace {

// The Lua side of a sprite's script, built on the host functions below, which must be globals of
// the same state when these functions run. A fade only sets a step that frames applies per frame
// shown: fadeout(4) from alpha 1 steps by -0.25 to 0.75, 0.5, 0.25 and 0. frames takes numbers
// from 1 and passes them on from 0. run loads an animation, then compiles its script with a call
// to the wanted function, DoAnim by default, added at the end.
char const* const kAnimationLibrary = R"lua(
local framedelay = 16
alpha = 1
alphadelta = 0
alphacount = 0

function delay(ms) framedelay = ms end
function pause(ms) WaitLuaNextFrame(ms) end
function showFrame() WaitLuaNextFrame(framedelay) end
function fadeout(numberOfFrames)
  alphadelta = -alpha / numberOfFrames
  alphacount = numberOfFrames
end
function fadein(numberOfFrames)
  alphadelta = (1 - alpha) / numberOfFrames
  alphacount = numberOfFrames
end
function setAlpha(a)
  alpha = a
  SetAlpha(a)
end
function frames(framelist)
  count = table.getn(framelist)
  for i = 1, count do
    frame = framelist[i]
    if alphacount ~= 0 then
      alpha = alpha + alphadelta
      SetAlpha(alpha)
      alphacount = alphacount - 1
      if alphacount == 0 then alphadelta = 0 end
    end
    SetCurrentFrame(frame - 1)
    WaitLuaNextFrame(framedelay)
  end
end
function loop(times, framelist)
  for i = 1, times do frames(framelist) end
end
function run(t)
  local file = t[1]
  local image = t.image or ""
  local mask = t.mask or ""
  local anim = t.anim or "DoAnim"
  if Load(file, image, mask) then
    local chunk = loadstring(GetScript() .. "; " .. anim .. "()")
    if chunk then chunk() end
  end
end
function die() Die() end
function halt() Pause(true, -1) end
function isPlaying(depth) return IsPlaying(depth or -1) end
function endReferences() end
function stop(depth) Pause(true, depth or -1) end
function random(min, max) return Random(min, max) end
)lua";

// The sprite is looked up by its id on every call, because a script can outlive its sprite. A null
// result makes the host functions do nothing or return a neutral value.
TAnimatedSprite* Sprite(lua_State* L) { return FindAnimatedSprite(lua_tonumber(L, lua_upvalueindex(1))); }

template <typename T>
T Arg(lua_State* L, int index) {
    return LPCD::Type<T>::Get(L, index);
}

int SetCurrentFrame(lua_State* L) {
    if (TAnimatedSprite* sprite = Sprite(L)) sprite->SetCurrentFrame(Arg<int32_t>(L, 1));
    return 0;
}

int WaitLuaNextFrame(lua_State* L) {
    TAnimatedSprite* sprite = Sprite(L);
    // With the sprite gone the script still yields here where it can, so a loop of waits does not
    // run on without a pause.
    return sprite ? sprite->WaitLuaNextFrame(L) : qmAnimationYield(L);
}

int Die(lua_State* L) {
    if (TAnimatedSprite* sprite = Sprite(L)) sprite->Die();
    return 0;
}

int Pause(lua_State* L) {
    if (TAnimatedSprite* sprite = Sprite(L)) sprite->Pause(Arg<bool>(L, 1), Arg<int32_t>(L, 2));
    return 0;
}

int IsPlaying(lua_State* L) {
    TAnimatedSprite* sprite = Sprite(L);
    lua_pushboolean(L, sprite && sprite->IsPlaying(Arg<int32_t>(L, 1)));
    return 1;
}

int Load(lua_State* L) {
    TAnimatedSprite* sprite = Sprite(L);
    lua_pushboolean(L, sprite && sprite->Init(Arg<str>(L, 1), Arg<str>(L, 2), Arg<str>(L, 3)));
    return 1;
}

int GetScript(lua_State* L) {
    TAnimatedSprite* sprite = Sprite(L);
    // Without a sprite or an animation this is an empty string, not nil, so the concatenation in
    // the library's run does not raise an error.
    str script = sprite && sprite->GetAnimatedTexture() ? sprite->GetAnimatedTexture()->GetScript() : str();
    lua_pushstring(L, script.c_str());
    return 1;
}

int SetAlpha(lua_State* L) {
    if (TAnimatedSprite* sprite = Sprite(L)) sprite->SetAlpha(Arg<float>(L, 1));
    return 0;
}

int SetLayer(lua_State* L) {
    if (TAnimatedSprite* sprite = Sprite(L)) sprite->SetLayer(Arg<int32_t>(L, 1));
    return 0;
}

int RemoveSprite(lua_State* L) {
    if (TAnimatedSprite* sprite = Sprite(L)) sprite->RemoveSprite();
    return 0;
}

int Random(lua_State* L) {
    // Needs no sprite, so it works after the sprite has been removed.
    lua_pushnumber(L, TAnimatedSprite::Random(Arg<uint32_t>(L, 1), Arg<uint32_t>(L, 2)));
    return 1;
}

struct THostFunction {
    char const* name;
    lua_CFunction function;
};

// These names are the globals that the library and the animation scripts call; renaming one here
// breaks them.
THostFunction const kHostFunctions[] = {
    {"SetCurrentFrame", SetCurrentFrame}, {"WaitLuaNextFrame", WaitLuaNextFrame},
    {"Die", Die},                         {"Pause", Pause},
    {"IsPlaying", IsPlaying},             {"Load", Load},
    {"GetScript", GetScript},             {"SetAlpha", SetAlpha},
    {"SetLayer", SetLayer},               {"RemoveSprite", RemoveSprite},
    {"Random", Random},
};

// Lua 5.1 can yield from a C function only when no C function stands between it and the resume.
bool CanYield(lua_State* L) {
    // lua_pushthread returns 1 for the main thread, which cannot yield. It pushes the thread in
    // both cases, hence a pop on both paths.
    if (lua_pushthread(L) == 1) {
        lua_pop(L, 1);
        return false;
    }
    lua_pop(L, 1);
    lua_Debug frame;
    // Level 0 is the host function itself, which may yield, so the check starts with its caller. A
    // script that waits inside pcall, for example, has a C function in between and is refused.
    for (int level = 1; lua_getstack(L, level, &frame) == 1; ++level) {
        lua_getinfo(L, "S", &frame);
        if (strcmp(frame.what, "C") == 0) return false;
    }
    return true;
}

}  // namespace

void qmRunAnimationLibrary(lua_State* L) {
    int top = lua_gettop(L);
    lua_dobuffer(L, kAnimationLibrary, strlen(kAnimationLibrary), "ganimationscript");
    // Drops whatever the chunk or a failed load left on the stack, so the caller finds it as it
    // was.
    lua_settop(L, top);
}

void qmRegisterAnimationHostFunctions(lua_State* L, double spriteId) {
    for (THostFunction const& host : kHostFunctions) {
        // The id becomes upvalue 1 of the closure, where Sprite reads it. lua_pushcclosure pops
        // the number and lua_setglobal pops the closure, so the stack stays level.
        lua_pushnumber(L, spriteId);
        lua_pushcclosure(L, host.function, 1);
        lua_setglobal(L, host.name);
    }
}

int qmAnimationYield(lua_State* L) {
    // When yielding is not possible the wait returns at once with no results and the script
    // carries on.
    if (!CanYield(L)) return 0;
    // Lua 5.1 requires lua_yield to be the return expression of a C function, so WaitLuaNextFrame
    // must return this result directly and do nothing after it.
    return lua_yield(L, 0);
}
