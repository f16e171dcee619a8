// The actor tests' stand-in scene and recorders.
#include "actorfixture.h"

#include "audio/gameclock.h"
#include "binding/baseobj.h"
#include "binding/zrenums.h"
#include "binding/zrluaerror.h"
#include "foundation/timer.h"
#include "util/zrlog.h"

// Runs actors in a real Lua state without the game's own scene, and captures error dialogs and log
// lines in two global vectors. Recording starts before the scene is built and stops after it is
// destroyed, so messages from both ends are caught too. Scripts and actor descriptions go through
// the scene's one Lua state. Timed tests replace the platform timer with a counter that moves on
// after each step.
std::vector<tShownError> gActorErrors;
std::vector<std::string> gActorLog;

tStubScene::tStubScene() {
    m_lua.open();
    m_lua.openlibs();
    tClassInfo::AddAllClassInfoToLua(m_lua);
    AddEnumsToLua(m_lua);
    lua_newtable(m_lua);
    // lua_setglobal pops the copy, so the table itself is still on the stack when zrLuaTable is
    // built.
    lua_pushvalue(m_lua, -1);
    lua_setglobal(m_lua, "scene");
    m_table = std::make_unique<zrLuaTable>(m_lua.state(), "scene");
}

tStubScene::~tStubScene() {
    // The table holder has to be reset by hand: left to the member destructors, it would be
    // released only after the state had closed.
    for (tGirl* actor : m_actors) delete actor;
    m_table.reset();
    m_lua.close();
}

tGirl* tStubScene::CheckScreenPoint(TPoint const& point) {
    tVector2<float> w = WorldFromScreen(tVector2<float>(point.x, point.y));
    // Searched from the back, so where zones overlap the actor added last wins. Zones are tested
    // relative to their actor's position, and a negative PolyCollide result is a miss.
    for (auto it = m_actors.rbegin(); it != m_actors.rend(); ++it) {
        tMesh* zone = (*it)->GetZone();
        if (zone && zone->PolyCollide(w - (*it)->GetPosition()) >= 0) return *it;
    }
    return nullptr;
}

void tStubScene::Step() {
    // An index stays valid if an Update appends an actor, which is then stepped in this same pass.
    // It stands still after an erase: when actor 1 of 0, 1, 2 expires, the old actor 2 moves to
    // place 1 and is stepped next.
    for (size_t i = 0; i < m_actors.size();) {
        tGirl* actor = m_actors[i];
        actor->Update();
        if (actor->IsExpired()) {
            m_actors.erase(m_actors.begin() + static_cast<long>(i));
            delete actor;
        } else {
            ++i;
        }
    }
}

std::string tStubScene::Run(std::string const& code) {
    lua_State* s = m_lua.state();
    int top = lua_gettop(s);
    std::string error;
    // A compile error skips the call; either failure leaves its error value on top. One without a
    // text form becomes "?", so a failure never looks like the empty string of success.
    if (luaL_loadbuffer(s, code.data(), code.size(), "=test") || lua_pcall(s, 0, 0, 0))
        error = lua_tostring(s, -1) ? lua_tostring(s, -1) : "?";
    lua_settop(s, top);
    return error;
}

tGirl* tStubScene::Spawn(std::string const& description, tVector2<float> pos) {
    // The "return" makes the table constructor a chunk whose result stays on the stack for
    // SpawnGirl. A bad description marks the test as failed but does not stop it, and the caller
    // gets null.
    std::string chunk = "return " + description;
    lua_State* s = m_lua.state();
    if (luaL_loadbuffer(s, chunk.data(), chunk.size(), "=desc") || lua_pcall(s, 0, 1, 0)) {
        ADD_FAILURE() << lua_tostring(s, -1);
        lua_pop(s, 1);
        return nullptr;
    }
    return SpawnGirl(*this, m_lua, pos);
}

namespace {
void RecordError(str const&, str const& body, str const& title) {
    gActorErrors.push_back({body.c_str(), title.c_str()});
}
void RecordLog(char const* message) { gActorLog.push_back(message); }
}  // namespace

void StartRecording() {
    gActorErrors.clear();
    gActorLog.clear();
    SetLuaErrorDisplay(&RecordError);
    zrSetLogObserver(&RecordLog);
}

// Both vectors keep their contents until the next StartRecording.
void StopRecording() {
    zrSetLogObserver(nullptr);
    SetLuaErrorDisplay(nullptr);
}

bool LoggedSomewhere(std::string const& text) {
    for (std::string const& line : gActorLog)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void ActorTest::SetUp() {
    MeshTest::SetUp();
    StartRecording();
    mScene = std::make_unique<tStubScene>();
}

void ActorTest::TearDown() {
    mScene.reset();
    StopRecording();
    MeshTest::TearDown();
}

bool ActorTest::Logged(std::string const& text) const { return LoggedSomewhere(text); }

uint32_t TimedActorTest::sNow = 0;

void TimedActorTest::SetUp() {
    ActorTest::SetUp();
    // The counter is set again for each test because it is static. The third Step of a test
    // therefore runs at 1032.
    sNow = 1000;
    qmSetTimerSource([] { return sNow; });
    GameClock()->Reset();
    GameClock()->Start();
}

void TimedActorTest::TearDown() {
    GameClock()->Reset();
    qmSetTimerSource(nullptr);
    ActorTest::TearDown();
}

void TimedActorTest::Step() {
    mScene->Step();
    sNow += 16;
}
