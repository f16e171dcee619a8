// Spawning actors from their descriptions.
#include "actorfixture.h"

namespace {

using V = tVector2<float>;

// Spawn both builds the actor and runs its command to the first yield, so "started" and the resume
// mask are already set before any step.
TEST_F(ActorTest, ADescriptionSpawnsAnActorWithItsFieldsAndStartsItsCoroutine) {
    ASSERT_EQ(mScene->Run("started = nil"), "");
    tGirl* girl = mScene->Spawn(R"({name = "ALICE", hotspot = {x = 3, y = 4}, cantuse = "no",
        on_click = function() return 1 end,
        command = function(self) started = self.name; coroutine.yield(RESUME.ON_CLICK) end})",
                                V(10, 20));
    ASSERT_NE(girl, nullptr);
    EXPECT_EQ(mScene->GetActors(), std::vector<tGirl*>{girl});
    EXPECT_EQ(girl->GetNameStr(), "ALICE");
    EXPECT_EQ(girl->GetPosition(), V(10, 20));
    EXPECT_EQ(girl->GetHotSpot(), V(3, 4));
    EXPECT_EQ(girl->GetScene(), mScene.get());
    // The mask holds one bit per resume code: with ON_CLICK as code 4, it is 1 << 4 = 16.
    EXPECT_EQ(girl->GetResumeMask(), 1u << static_cast<int>(RESUME::ON_CLICK));
    // From Lua the actor is a table in "scene" under its name. It carries the description's own
    // fields and handlers, the description itself as actorspec, and its coroutine as thread. A
    // handler that was not described stays nil.
    EXPECT_EQ(mScene->Run(R"(
        assert(started == "ALICE")
        local a = scene.ALICE
        assert(a.this and a.name == "ALICE" and a.actorspec.name == "ALICE")
        assert(a.cantuse == "no" and type(a.on_click) == "function" and type(a.thread) == "thread")
        assert(a.on_arrive == nil))"),
              "");
    EXPECT_TRUE(gActorErrors.empty());
    mScene->Steps(3);
    EXPECT_EQ(girl->GetPosition(), V(10, 20)) << "a spawned actor stays where it was spawned";
}

// An actor without a command has an empty mask, so no condition can wake it. StartProc runs its
// function immediately: "ran" is set although no step has passed.
TEST_F(ActorTest, WithoutCommandTheCoroutineWaitsForStartProc) {
    tGirl* girl = mScene->Spawn(R"({name = "PROP"})");
    EXPECT_EQ(girl->GetResumeMask(), 0u);
    ASSERT_EQ(mScene->Run("scene.PROP:StartProc(function(self) ran = true coroutine.yield(RESUME.NOW) end)"), "");
    EXPECT_EQ(mScene->Run("assert(ran)"), "");
    EXPECT_EQ(girl->GetResumeMask(), 1u << static_cast<int>(RESUME::NOW));
}

// The child takes the parent's position, is added after it in the scene's actor list, and is
// returned to the script as the same table that scene.CHILD holds.
TEST_F(ActorTest, AnActorSpawnsAnotherWhereItStands) {
    tGirl* parent = mScene->Spawn("{name = 'PARENT'}", V(30, 40));
    ASSERT_EQ(mScene->Run("child = scene.PARENT:Spawn({name = 'CHILD'}); assert(child.name == 'CHILD')"), "");
    ASSERT_EQ(mScene->GetActors().size(), 2u);
    EXPECT_EQ(mScene->GetActors()[1]->GetPosition(), parent->GetPosition());
    EXPECT_EQ(mScene->Run("assert(scene.CHILD == child)"), "");
}

// Each bad description still yields an actor with an empty name, so callers get a non-null pointer
// and the mistake shows up as one reported error.
TEST_F(ActorTest, SpawnErrorsAreReportedAndSpawningGoesOn) {
    struct Case {
        char const* description;
        char const* errorText;
    } const cases[] = {
        {"{}", "No name provided for actor #1"},
        {"{name = ''}", "No name provided for actor #1"},
        {"42", "Spawn needs an actor description table, got number"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.description);
        // The message counts actors, so a new scene is needed for each row to say "#1". The error
        // list is global and outlives the scene, hence the separate clear.
        mScene = std::make_unique<tStubScene>();
        gActorErrors.clear();
        tGirl* girl = mScene->Spawn(c.description);
        ASSERT_NE(girl, nullptr);
        EXPECT_EQ(girl->GetNameStr(), "");
        ASSERT_EQ(gActorErrors.size(), 1u);
        EXPECT_NE(gActorErrors[0].body.find(c.errorText), std::string::npos) << gActorErrors[0].body;
        EXPECT_EQ(gActorErrors[0].title, "#Spawn");
        EXPECT_EQ(lua_gettop(mScene->m_lua.state()), 0);
    }
}

TEST_F(ActorTest, SpawnOnAnEmptyStackIsAScriptErrorNotACrash) {
    // Nothing was pushed, so SpawnGirl must check the stack before it reads a description from the
    // top.
    tGirl* girl = SpawnGirl(*mScene, mScene->m_lua, V());
    ASSERT_NE(girl, nullptr);
    ASSERT_EQ(gActorErrors.size(), 1u);
    EXPECT_NE(gActorErrors[0].body.find("got nothing"), std::string::npos);
}

// Separate Lua states cannot share tables, so the description is refused even though it has a
// valid name. It is still taken off the stack it came from, which leaves that stack empty.
TEST_F(ActorTest, ADescriptionFromAnotherLuaStateIsRefused) {
    zrLua other;
    other.open();
    lua_newtable(other);
    lua_pushstring(other, "STRANGER");
    lua_setfield(other, -2, "name");
    tGirl* girl = SpawnGirl(*mScene, other, V());
    ASSERT_NE(girl, nullptr);
    EXPECT_EQ(girl->GetNameStr(), "");
    ASSERT_EQ(gActorErrors.size(), 1u);
    EXPECT_NE(gActorErrors[0].body.find("got a table of another Lua state"), std::string::npos);
    EXPECT_EQ(lua_gettop(other), 0);
}

// Both actors live on in the scene, but the name leads to the later one: the second spawn replaces
// the entry in the scene table.
TEST_F(ActorTest, ADuplicateNameIsReportedAndTheSceneTableReachesTheSecond) {
    tGirl* first = mScene->Spawn("{name = 'TWIN'}");
    tGirl* second = mScene->Spawn("{name = 'TWIN'}");
    EXPECT_EQ(mScene->GetActors(), (std::vector<tGirl*>{first, second}));
    ASSERT_EQ(gActorErrors.size(), 1u);
    EXPECT_EQ(gActorErrors[0].title, "#Attempt to spawn duplicate actor");
    lua_getglobal(mScene->m_lua, "scene");
    lua_getfield(mScene->m_lua, -1, "TWIN");
    lua_getfield(mScene->m_lua, -1, "this");
    // The cast matters because lua_touserdata gives a void pointer. Comparing it with a tGirl
    // pointer directly would skip the adjustment to the baseObj part, whose address may differ.
    EXPECT_EQ(lua_touserdata(mScene->m_lua, -1), static_cast<baseObj*>(second));
    lua_settop(mScene->m_lua, 0);
}

// The tool builds a triangle whose vertex at (40, 0) is labelled "feet", and a hotspot given as a
// string is looked up among such labels. An unknown label and a missing zone both end at (0, 0),
// the latter with a log entry.
TEST_F(ActorTest, ANamedHotSpotComesFromTheZone) {
    ASSERT_EQ(RunTool("halo", "v 0 0\nv 40 0 label=feet\nv 0 40\nt 0 1 2\n"), 0);
    tGirl* withZone = mScene->Spawn("{name = 'A', halo = '::halo', hotspot = 'feet'}");
    EXPECT_EQ(withZone->GetHotSpot(), V(40, 0));
    tGirl* unknownLabel = mScene->Spawn("{name = 'B', halo = '::halo', hotspot = 'hands'}");
    EXPECT_EQ(unknownLabel->GetHotSpot(), V(0, 0));
    tGirl* noZone = mScene->Spawn("{name = 'C', hotspot = 'feet'}");
    EXPECT_EQ(noZone->GetHotSpot(), V(0, 0));
    EXPECT_TRUE(Logged("named hotspot [feet] with no actor zone"));
}

}  // namespace
