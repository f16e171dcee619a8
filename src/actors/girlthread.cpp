// tGirl's behaviour coroutine: creating and starting it, and resuming it when one of the RESUME
// conditions it yielded holds.
#include "actors/girl.h"

#include "actors/girlscene.h"
#include "animation/animatedsprite.h"
#include "audio/sfxmanager.h"
#include "binding/zrluaerror.h"
#include "particles/luaparticlesystem.h"
#include "util/mousedown.h"
#include "util/zrlog.h"

namespace {
uint32_t Bit(RESUME code) { return 1u << (static_cast<unsigned>(code) & 31u); }
uint32_t Bit(int code) { return 1u << (static_cast<unsigned>(code) & 31u); }

// The other actor named by a yielded value: a string (or number), or a table's "name".
str OtherName(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) return str(lua_tostring(L, index));
    if (!lua_istable(L, index)) return str();
    lua_getfield(L, index, "name");
    str name = lua_isstring(L, -1) ? str(lua_tostring(L, -1)) : str();
    lua_pop(L, 1);
    return name;
}

// A behaviour that starts a coroutine before it yields (StartProc, or Spawn of an actor with a
// command) resumes the new one from inside its own resume. Each such level takes C stack, so
// the nesting is bounded well below what the stack holds; legitimate scripts nest a few levels.
constexpr int kMaxNestedResumes = 100;
int gResumeDepth = 0;

// Counts one resume in progress for as long as it lives.
class tResumeLevel {
public:
    tResumeLevel() { ++gResumeDepth; }
    ~tResumeLevel() { --gResumeDepth; }
    tResumeLevel(tResumeLevel const&) = delete;
    tResumeLevel& operator=(tResumeLevel const&) = delete;
};

bool AnimDone(tGirl const* girl) {
    return girl && girl->GetAnimSprite() && !girl->GetAnimSprite()->IsPlaying(-1);
}
}  // namespace

lua_State* tGirl::GenerateThread() {
    ZRASSERT(GetLuaObj() != NULL);
    ZRASSERT(GetScene() != NULL);
    if (!GetLuaObj() || !m_scene) return nullptr;
    zrLua& L = m_scene->GetLuaState();
    GetLuaObj()->push();
    lua_State* thread = L.newthread();
    lua_setfield(L, -2, "thread");
    lua_pop(L, 1);
    m_thread.assign(thread, false);
    return thread;
}

void tGirl::ResumeHelper(int nargs) {
    lua_State* thread = m_thread.state();
    if (!thread) return;
    if (gResumeDepth >= kMaxNestedResumes) return RefuseNestedResume();
    // A StartProc while it runs drops the table's reference to this coroutine: the registry
    // keeps it alive until the resume returns.
    lua_State* main = qmLuaMainThread(thread);
    lua_pushthread(thread);
    lua_xmove(thread, main, 1);
    int anchor = luaL_ref(main, LUA_REGISTRYINDEX);
    int status = 0;
    {
        tResumeLevel level;
        status = qmLuaResume(thread, nargs);
    }
    luaL_unref(main, LUA_REGISTRYINDEX, anchor);
    if (status != 0) {
        LOGFAIL("tGirl[%s]::lua_resume returned(%d)[stack #%d]\n", m_name.c_str(), status, lua_gettop(thread));
        char const* text = lua_tostring(thread, -1);
        zrLua L(thread);
        GlobalLuaError(L, "ResumeHelper", str(text ? text : "(no message)"));
        lua_settop(thread, 0);
        EndBehaviour();
        return;
    }
    // A StartProc during the run started a new coroutine, which already said what it waits on;
    // what the old one yielded afterwards is ignored.
    if (m_thread.state() != thread) {
        lua_settop(thread, 0);
        return;
    }
    m_resumeMask = 0;
    if (!qmLuaIsSuspended(thread)) {
        // The behaviour ran to its end: anything it returned is no wait, and the finished
        // coroutine cannot be resumed again.
        if (lua_gettop(thread) > 0)
            LOGIT("tGirl[%s] coroutine ended returning %d values; its behaviour is over\n", m_name.c_str(),
                  lua_gettop(thread));
        lua_settop(thread, 0);
        m_thread.assign(nullptr, false);
        return;
    }
    ReadYieldedConditions();
}

void tGirl::StartBehaviour(zrLua& from) {
    zrLua thread(m_thread.state());
    lua_xmove(from, thread, 1);
    PushLuaObj(thread);
    ResumeHelper(1);
}

void tGirl::RefuseNestedResume() {
    LOGFAIL("tGirl[%s] not resumed: %d coroutines are already being resumed inside one another\n", m_name.c_str(),
            gResumeDepth);
    GlobalLuaError("ResumeHelper", str::getFormatted("Actor %s: coroutines nested more than %d deep (a behaviour "
                                                     "starts another with StartProc or Spawn before it yields)",
                                                     m_name.c_str(), kMaxNestedResumes));
    EndBehaviour();
}

void tGirl::EndBehaviour() {
    // The dead coroutine is never resumed again, even where no scene removes the actor.
    m_thread.assign(nullptr, false);
    m_bExpired = true;
}

void tGirl::ReadYieldedConditions() {
    lua_State* thread = m_thread.state();
    zrLua L(thread);
    int top = lua_gettop(thread);
    for (int i = 1; i <= top; ++i) {
        int code = L.tointeger(i);
        switch (static_cast<RESUME>(code)) {
        case RESUME::ON_DELAY:
            m_wakeFrame = m_frame + (i < top ? L.tointeger(i + 1) : 0);
            ++i;
            break;
        case RESUME::ON_CLICK: m_bClicked = false; break;
        case RESUME::ON_NEWPOLY: m_bNewPoly = false; break;
        case RESUME::ON_OTHER_WALKTO:
        case RESUME::ON_OTHER_ANIM:
            m_otherName = i < top ? OtherName(thread, i + 1) : str();
            ++i;
            break;
        default: break;
        }
        m_resumeMask |= Bit(code);
    }
    lua_settop(thread, 0);
}

void tGirl::RunScript(RESUME code) {
    lua_State* thread = m_thread.state();
    if (!thread) return;
    if (code == RESUME::NONE) return ResumeHelper(0);
    lua_pushinteger(thread, static_cast<int>(code));
    ResumeHelper(1);
}

bool tGirl::TestCondition(RESUME code) const {
    switch (code) {
    case RESUME::ON_WALKTO: return AtTarget();
    case RESUME::ON_ANIM: return AnimDone(this);
    case RESUME::ON_MUSICDONE: return g_SFXManager.IsMusicMostlyDone();
    case RESUME::ON_MUSICQUITEDONE: return g_SFXManager.IsMusicQuiteDone();
    case RESUME::ON_VOXDONE: return g_SFXManager.IsVoxMostlyDone();
    case RESUME::ON_VOXQUITEDONE: return g_SFXManager.IsVoxQuiteDone();
    case RESUME::ON_BGABORT: return m_scene && m_scene->IsBGConversationAborted();
    case RESUME::ON_BGVOXDONE: return g_SFXManager.IsBGVoxMostlyDone();
    case RESUME::ON_BGVOXQUITEDONE: return g_SFXManager.IsBGVoxQuiteDone();
    case RESUME::ON_PARTY: return IsPartyDone();
    case RESUME::ON_DELAY: return m_frame >= m_wakeFrame;
    case RESUME::NOW: return true;
    case RESUME::ON_CLICK: return m_bClicked;
    case RESUME::ON_MOUSE_NOT_DOWN: return !IsMouseDown();
    case RESUME::ON_NEWPOLY: return m_bNewPoly;
    case RESUME::ON_FADE: return m_scene && m_scene->IsFadeDone();
    case RESUME::ON_CHOICE: return m_scene && m_scene->IsChoiceDone();
    case RESUME::ON_OTHER_WALKTO: {
        tGirl* other = m_scene ? m_scene->FindActor(m_otherName) : nullptr;
        return other && other->AtTarget();
    }
    case RESUME::ON_OTHER_ANIM: return AnimDone(m_scene ? m_scene->FindActor(m_otherName) : nullptr);
    default: return false;
    }
}

RESUME tGirl::IsTimeToRunScript() {
    static RESUME const kOrder[] = {
        RESUME::ON_WALKTO,        RESUME::ON_ANIM,          RESUME::ON_MUSICDONE, RESUME::ON_MUSICQUITEDONE,
        RESUME::ON_VOXDONE,       RESUME::ON_VOXQUITEDONE,  RESUME::ON_BGABORT,   RESUME::ON_BGVOXDONE,
        RESUME::ON_BGVOXQUITEDONE, RESUME::ON_PARTY,        RESUME::ON_DELAY,     RESUME::NOW,
        RESUME::ON_CLICK,         RESUME::ON_MOUSE_NOT_DOWN, RESUME::ON_NEWPOLY,  RESUME::ON_FADE,
        RESUME::ON_CHOICE,        RESUME::ON_OTHER_WALKTO,  RESUME::ON_OTHER_ANIM,
    };
    for (RESUME code : kOrder) {
        if (!(m_resumeMask & Bit(code)) || !TestCondition(code)) continue;
        return code == RESUME::ON_BGABORT ? RESUME::ON_ABORT : code;
    }
    return RESUME::NONE;
}

void tGirl::Signal() {
    if (m_resumeMask & Bit(RESUME::ON_SIGNAL)) m_resumeMask |= Bit(RESUME::NOW);
}

int tGirl::lf_StartProc(zrLua& L) {
    lua_State* s = L.state();
    int top = lua_gettop(s);
    if (top < 1 || !lua_isfunction(s, top)) {
        char const* text = top >= 1 ? lua_tostring(s, top) : nullptr;
        LOGFAIL("tGirl::StartProc wasn't passed a function [%s]\n", text ? text : luaL_typename(s, top));
        return 0;
    }
    // The running coroutine may be the one replaced: keep it referenced until the call ends.
    GetLuaObj()->PushSelfOnto(L);
    lua_getfield(s, -1, "thread");
    lua_remove(s, -2);
    if (GenerateThread()) {
        lua_pushvalue(s, top);
        StartBehaviour(L);
    }
    lua_settop(s, top);
    return 0;
}
