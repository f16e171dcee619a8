// Actor steps: walking the path search's waypoints on a walk mesh, turning by notches, staying
// on the mesh, clicks of the click-following actor and the arrival notice.
#include <algorithm>

#include "actorfixture.h"
#include "world/inventory.h"
#include "world/tgamestate.h"

namespace {

using V = tVector2<float>;

// The U-shaped walk mesh, and game time that passes 16 ms per step.
class WalkTest : public TimedActorTest {
protected:
    void SetUp() override {
        // The base fixture sets up first, then the mesh is loaded, then the scene is given its
        // address. The scene holds a pointer, not a copy, so a test that replaces mScene has to
        // set m_ground again before it spawns an actor.
        TimedActorTest::SetUp();
        Load(mGround, kUShape);
        mScene->m_ground = &mGround;
    }

    // Steps until the actor stands on its target; the waypoints in the order handed out.
    std::vector<V> WalkToTheEnd(tGirl* girl, int maxSteps = 2000) {
        // Each waypoint is read after a step, and one equal to the last recorded is dropped, so a
        // leg of many steps yields a single entry. An actor that already stands on its target
        // yields an empty list. maxSteps keeps a walk that never arrives from hanging the test:
        // the loop then just ends, and the caller's expectations have to notice it.
        std::vector<V> waypoints;
        for (int i = 0; i < maxSteps && !(girl->AtTarget() && girl->GetMotion() == MOTION::STAND); ++i) {
            Step();
            if (waypoints.empty() || waypoints.back() != girl->GetWaypoint()) waypoints.push_back(girl->GetWaypoint());
        }
        return waypoints;
    }

    tMesh mGround;
};

TEST_F(WalkTest, AWalkRoundTheGapVisitsTheCornersAndEndsFacingItsLastLeg) {
    tGirl* girl = mScene->Spawn("{name = 'G'}", V(50, 50));
    girl->WalkToXY(V(250, 50));
    std::vector<V> waypoints = WalkToTheEnd(girl);
    // The straight line from (50, 50) to (250, 50) would cross the gap of the U, so the path bends
    // at two inner corners before the target itself comes as the last waypoint.
    EXPECT_EQ(waypoints, (std::vector<V>{V(100, 100), V(200, 100), V(250, 50)}));
    EXPECT_EQ(girl->GetPosition(), V(250, 50));
    // The last leg runs from (200, 100) to (250, 50), which is right and up because y grows
    // downwards, hence NE.
    EXPECT_EQ(girl->GetFacing(), DIR::NE);
    EXPECT_EQ(girl->GetMotion(), MOTION::STAND);
}

// The footsteps are asked of the audio manager, which logs that the test has no such file: the
// log tells which steps sounded.
TEST_F(WalkTest, AWalkOnASoundingFloorStepsEveryStrideWithTheFeetInTurn) {
    // Counts the log lines that contain the given text. It reads the whole of gActorLog, so lines
    // left from an earlier case would be counted too.
    auto steps = [](char const* file) {
        return std::count_if(gActorLog.begin(), gActorLog.end(),
                             [file](std::string const& line) { return line.find(file) != std::string::npos; });
    };
    // left and right are the expected numbers of "_1" and "_2" sounds. A named floor sounds, an
    // empty floor name is silent, and an actor that ignores the ground mesh is silent even on a
    // named floor.
    struct Case {
        char const* floor;
        bool flying;
        long left, right;
    } const cases[] = {{"wood", false, 2, 2}, {"", false, 0, 0}, {"gravel", true, 0, 0}};
    // All cases share one scene, so the number gives each walker a name of its own.
    int walker = 0;
    for (Case const& c : cases) {
        mScene->m_footsteps = c.floor;
        tGirl* girl = mScene->Spawn("{name = 'G" + std::to_string(++walker) + "'}", V(20, 150));
        ASSERT_NE(girl, nullptr);
        if (c.flying) girl->AddFlag(AFLAG_IGNORE_GROUND_MESH);
        // Facing the way already, the actor spends no steps on turning, and the walk is one
        // straight leg.
        girl->SetFacingImmediate(DIR::E);
        StartRecording();
        girl->WalkToXY(V(210, 150));  // 190 pixels: four strides of 45
        WalkToTheEnd(girl);
        StopRecording();
        // For the silent floor the search still needs a real file name, so it looks for the "wood"
        // sounds and expects none.
        std::string floor = c.floor[0] ? c.floor : "wood";
        EXPECT_EQ(steps(("footstep_" + floor + "_1.ogg").c_str()), c.left) << c.floor;
        EXPECT_EQ(steps(("footstep_" + floor + "_2.ogg").c_str()), c.right) << c.floor;
        // The sum catches what the two searches above would miss, such as a footstep of another
        // floor or with another number.
        EXPECT_EQ(steps("footstep_"), c.left + c.right) << c.floor;
    }
}

TEST_F(WalkTest, AStepAdvancesOnePixelAndTheLastStepEndsOnTheWaypoint) {
    tGirl* girl = mScene->Spawn("{name = 'G'}", V(50, 150));
    girl->SetFacingImmediate(DIR::E);
    girl->WalkToXY(V(52.5f, 150));
    // The three steps go 50 to 51, 51 to 52, then only the remaining half pixel to 52.5. A last
    // step of full length would overshoot to 53, and the actor would never stand exactly on its
    // waypoint.
    Step();
    EXPECT_EQ(girl->GetPosition(), V(51, 150));
    Step();
    Step();
    EXPECT_EQ(girl->GetPosition(), V(52.5f, 150));
}

TEST_F(WalkTest, HalfTurnsTurnOneNotchEvery100MsBeforeWalking) {
    // notches lists the facings after the starting one, up to and including the final one. A half
    // turn is four notches of 45 degrees. Both ways round are equally long, so the lists also fix
    // which side is taken: N to S and S to N both pass through E, and W to E passes through S.
    struct Case {
        DIR from;
        V target;
        std::vector<DIR> notches;
    } const cases[] = {
        {DIR::N, V(150, 190), {DIR::NE, DIR::E, DIR::SE, DIR::S}},
        {DIR::S, V(150, 110), {DIR::SE, DIR::E, DIR::NE, DIR::N}},
        {DIR::W, V(190, 150), {DIR::SW, DIR::S, DIR::SE, DIR::E}},
    };
    for (Case const& c : cases) {
        // A fresh scene for each case lets the name 'G' be used again and leaves no actor of the
        // case before. The new scene has no link to the fixture's mesh until the next line sets
        // it.
        mScene = std::make_unique<tStubScene>();
        mScene->m_ground = &mGround;
        tGirl* girl = mScene->Spawn("{name = 'G'}", V(150, 150));
        girl->SetFacingImmediate(c.from);
        girl->WalkToXY(c.target);
        std::vector<DIR> seen;
        std::vector<int> atStep;
        // The loop ends as soon as enough facings were seen. The 60 steps are only a limit, as the
        // last notch is due at step 21.
        for (int i = 0; i < 60 && seen.size() < c.notches.size(); ++i) {
            EXPECT_EQ(girl->GetPosition(), V(150, 150)) << "turns on the spot";
            Step();
            // The first change is measured against the starting facing, later ones against the
            // last facing recorded, so the steps between two notches add nothing.
            if (seen.empty() ? girl->GetFacing() != c.from : seen.back() != girl->GetFacing()) {
                seen.push_back(girl->GetFacing());
                atStep.push_back(i);
            }
        }
        EXPECT_EQ(seen, c.notches);
        // 16 ms steps: the first notch at once, then whenever 100 ms have passed.
        EXPECT_EQ(atStep, (std::vector<int>{0, 7, 14, 21}));
        // The position was still the start before the step of the last notch, so one more step is
        // enough to show that walking begins right after the turn.
        Step();
        EXPECT_NE(girl->GetPosition(), V(150, 150)) << "walks once it faces the way";
    }
}

TEST_F(WalkTest, DirectionsFollowTheSceneAngleConvention) {
    struct Case {
        // d is an offset in scene coordinates with y growing downwards, so (0, -1) is N and (0, 1)
        // is S.
        V d;
        DIR dir;
    } const cases[] = {
        {V(-1, 0), DIR::W}, {V(1, 0), DIR::E},   {V(0, -1), DIR::N},  {V(0, 1), DIR::S},
        {V(1, -1), DIR::NE}, {V(1, 1), DIR::SE}, {V(-1, 1), DIR::SW}, {V(-1, -1), DIR::NW},
    };
    for (Case const& c : cases) EXPECT_EQ(DirFromVector(c.d), c.dir) << c.d.x << "," << c.d.y;
    // With four directions a diagonal lies exactly between two of them: (1, -1) counts as N, not
    // E. In the next line (1, 0.9) is just short of the diagonal and stays E.
    EXPECT_EQ(Dir4FromAngle(AngleFromVector(V(1, -1))), DIR::N);
    EXPECT_EQ(Dir4FromAngle(AngleFromVector(V(1, 0.9f))), DIR::E);
}

TEST_F(WalkTest, AWalkTowardsOffTheMeshStopsAtTheMeshEdge) {
    tGirl* girl = mScene->Spawn("{name = 'G'}", V(50, 150));
    girl->SetFacingImmediate(DIR::W);
    girl->WalkToXY(V(-20, 150));
    // The edge is 50 pixels away and a step covers one pixel, so 60 steps are ten more than
    // needed. Without the clamp the actor would end at x = -10.
    mScene->Steps(60);
    EXPECT_EQ(girl->GetPosition().x, 0.0f) << "clamped to the mesh edge";
    // The stored triangle index has to agree with a fresh lookup at the clamped position, so the
    // edge itself does not leave a stale index behind.
    EXPECT_EQ(girl->GetPolyIndex(), mGround.PolyCollide(girl->GetPosition()));
}

TEST_F(WalkTest, WithoutGroundTrianglesActorsWalkStraightToTheClick) {
    // This mesh was never loaded and has no triangles. It does not hold the actor back, unlike a
    // mesh whose loading failed, which the next test covers.
    tMesh empty;
    mScene->m_ground = &empty;
    tGirl* player = mScene->Spawn("{name = 'P'}", V(50, 50));
    player->SetMode(MODE::FOLLOWCLICKS);
    player->SetFacingImmediate(DIR::E);
    player->OnMouseDown(TPoint(60, 50));
    EXPECT_EQ(player->GetFinalTarget(), V(60, 50));
    // The click is 10 pixels away. The two spare steps show that the actor stops there and does
    // not run on.
    for (int i = 0; i < 12; ++i) Step();
    EXPECT_EQ(player->GetPosition(), V(60, 50));
}

// A walk mesh that did not load (an empty file, bytes that are no walk mesh; logged as it
// loaded) leaves its room without a floor: a click on the floor does nothing and logs nothing,
// a click on an actor runs its handler and then its arrival where the player stands, and a walk
// a script asks for ends at once, so the script waiting for it goes on. An actor that passes
// over the mesh still moves.
TEST_F(WalkTest, AWalkMeshThatDidNotLoadLeavesTheRoomWithoutAFloor) {
    // The text lists vertices by position and a triangle by vertex numbers. The result is the
    // '::halo' the door names below, a clickable triangle with its right angle at the actor's
    // position.
    ASSERT_EQ(RunTool("halo", "v 0 0\nv 40 0\nv 0 40\nt 0 1 2\n"), 0);
    int round = 0;
    for (std::string const& bytes : {std::string(), std::string("QMDC\x01\0\0\0 no walk mesh")}) {
        SCOPED_TRACE(bytes.empty() ? "empty file" : "bytes that are no walk mesh");
        tMesh broken;
        // Loading returns 0 on success, so any other value is the failure wanted here.
        ASSERT_NE(LoadBytes(broken, bytes), 0);
        EXPECT_TRUE(broken.IsMissing());
        mScene->m_ground = &broken;
        // Both rounds run in the same scene and Lua state. The round number goes into the actor
        // names and into the values the handlers store, so a value left from the first round
        // cannot satisfy the second round's checks.
        std::string const n = std::to_string(++round);
        // The doors stand at x = 200 and x = 400, far enough apart that a click on the second
        // cannot hit the halo of the first, which reaches only 40 pixels.
        float const doorX = 200.0f * static_cast<float>(round);
        tGirl* player = mScene->Spawn("{name = 'P" + n + "'}", V(50, 150));
        mScene->Spawn("{name = 'DOOR" + n + "', halo = '::halo', on_click = function() clicks = " + n +
                          " end, on_arrive = function(walker, door) arrived = walker.name .. '>' .. door.name end}",
                      V(doorX, 100));
        player->SetMode(MODE::FOLLOWCLICKS);
        player->SetFacingImmediate(DIR::E);

        // The failed load has logged by now, so the size is noted here and only lines added by the
        // floor click would show.
        size_t const logged = gActorLog.size();
        player->OnMouseDown(TPoint(150, 150));
        EXPECT_EQ(player->GetFinalTarget(), V(50, 150));
        EXPECT_EQ(gActorLog.size(), logged);

        // Five pixels right of and below the door's position lies inside its halo. The click
        // handler runs within OnMouseDown, the arrival only in the step that follows.
        player->OnMouseDown(TPoint(static_cast<int>(doorX) + 5, 105));
        EXPECT_EQ(mScene->Run("assert(clicks == " + n + ")"), "");
        mScene->Step();
        EXPECT_EQ(mScene->Run("assert(arrived == 'P" + n + ">DOOR" + n + "')"), "");

        // The command sets walked only after its yield returns, so the check below fails if the
        // refused walk leaves the script waiting.
        tGirl* walker = mScene->Spawn("{name = 'W" + n + "', command = function(self) self:WalkToXY({x = 90, y = 150});"
                                      " coroutine.yield(RESUME.ON_WALKTO); walked = " + n + " end}",
                                      V(50, 150));
        tGirl* flyer = mScene->Spawn("{name = 'F" + n + "'}", V(50, 150));
        flyer->AddFlag(AFLAG_IGNORE_GROUND_MESH);
        flyer->SetFacingImmediate(DIR::E);
        flyer->WalkToXY(V(60, 150));
        // Twelve steps are enough for the flyer's 10 pixels, and they also give the walker and the
        // player time to move if they wrongly could.
        for (int i = 0; i < 12; ++i) Step();
        EXPECT_EQ(mScene->Run("assert(walked == " + n + ")"), "");
        EXPECT_EQ(walker->GetPosition(), V(50, 150));
        EXPECT_EQ(player->GetPosition(), V(50, 150));
        EXPECT_EQ(flyer->GetPosition(), V(60, 150));
    }
}

TEST_F(WalkTest, TriangleChangesMarkNewPolyAndOffTheMeshIsMinusOne) {
    tGirl* girl = mScene->Spawn(
        "{name = 'G', command = function(self) result = coroutine.yield(RESUME.ON_NEWPOLY) end}", V(150, 150));
    girl->AddFlag(AFLAG_IGNORE_GROUND_MESH);
    // After the first step the coroutine is still waiting and result is unset. The second step
    // resumes it with ON_NEWPOLY, the change being from no triangle to the one under (150, 150).
    mScene->Step();
    EXPECT_EQ(mScene->Run("assert(result == nil)"), "");
    int first = girl->GetPolyIndex();
    EXPECT_GE(first, 0);
    mScene->Step();
    EXPECT_EQ(mScene->Run("assert(result == RESUME.ON_NEWPOLY)"), "");
    // The flag set above lets the actor stand off the mesh. There the index becomes -1 and the
    // name a null pointer, so callers have to test both before using them.
    girl->JumpToPoint(V(500, 500));
    mScene->Step();
    EXPECT_EQ(girl->GetPolyIndex(), -1);
    EXPECT_EQ(girl->GetPolyName(), nullptr);
}

TEST_F(WalkTest, ClicksOfTheClickFollowingActor) {
    // The fourth vertex belongs to no triangle, so it adds nothing to the clickable area and only
    // carries the label. Halo positions are relative to the actor: for the door at (250, 100) the
    // vertex (20, 60) becomes (270, 160).
    ASSERT_EQ(RunTool("halo", "v 0 0\nv 40 0\nv 0 40\nv 20 60 label=walkto\nt 0 1 2\n"), 0);
    tGirl* player = mScene->Spawn("{name = 'TAVIK'}", V(50, 150));
    // answer is a global looked up when the handler runs. It is nil for the first click, and the
    // test sets it later to change the reply without another actor.
    mScene->Spawn(R"({name = 'DOOR', halo = '::halo',
        on_click = function(self, other) clicks = (clicks or 0) + 1; return answer end,
        on_arrive = function(walker, target) arrived = walker.name .. '>' .. target.name end})",
                                V(250, 100));
    player->SetMode(MODE::FOLLOWCLICKS);

    // A ground click walks to the closest mesh point, with no label.
    player->OnMouseDown(TPoint(150, 150));
    EXPECT_EQ(player->GetFinalTarget(), V(150, 150));
    EXPECT_EQ(player->GetTargetLabel(), "");

    // On the actor: its handler, then a walk to its "walkto" point, labelled with its name.
    player->OnMouseDown(TPoint(255, 105));
    EXPECT_EQ(mScene->Run("assert(clicks == 1)"), "");
    EXPECT_EQ(player->GetFinalTarget(), V(270, 160));
    EXPECT_EQ(player->GetTargetLabel(), "DOOR");
    player->JumpToPoint(V(270, 160));
    // Target and label are set again after the jump, so the next step finds the player standing on
    // a labelled target. That step runs on_arrive and clears the label.
    player->SetFinalTarget(V(270, 160), "DOOR");
    mScene->Step();
    EXPECT_EQ(mScene->Run("assert(arrived == 'TAVIK>DOOR')"), "");
    EXPECT_EQ(player->GetTargetLabel(), "");

    // A handler answering IGNORE keeps the actor where it was going.
    ASSERT_EQ(mScene->Run("answer = RESPONSE.IGNORE"), "");
    player->StopWalking();
    // The player stands at (270, 160) after StopWalking, so an unchanged target means no new walk.
    // The count of 2 proves that the handler was still asked.
    player->OnMouseDown(TPoint(255, 105));
    EXPECT_EQ(player->GetFinalTarget(), V(270, 160));
    EXPECT_EQ(mScene->Run("assert(clicks == 2)"), "");

    // Other modes take no walk, but the click is seen.
    player->SetMode(MODE::CUTSCENE);
    player->OnMouseDown(TPoint(150, 150));
    EXPECT_EQ(player->GetFinalTarget(), V(270, 160));
    EXPECT_TRUE(player->WasClicked());
}

// An item of the bag in use while clicking and arriving.
class ItemWalkTest : public WalkTest {
protected:
    void SetUp() override {
        WalkTest::SetUp();
        // gGamestate is global and outlives a single test, so it is emptied before the item is
        // added. The key is then the only entry and has index 0. TearDown empties it again, so
        // that no later test clicks with an item in use.
        gGamestate.clear();
        tInventoryEntry key;
        key.text = "key";
        gGamestate.GetInventory(BAG_INV)->AddInventory("key", key, false);
        gGamestate.UseInventory(BAG_INV, 0);
        ASSERT_EQ(gGamestate.GetInvUsage(), "key");
    }
    void TearDown() override {
        gGamestate.clear();
        WalkTest::TearDown();
    }
};

TEST_F(ItemWalkTest, AGroundClickWithAnItemNeverWalks) {
    tGirl* player = mScene->Spawn("{name = 'P'}", V(50, 150));
    player->SetMode(MODE::FOLLOWCLICKS);
    // Each round defines the global handler anew with another answer. Even WALKTO, or no answer at
    // all, leaves the target at the player's own position.
    for (char const* answer : {"RESPONSE.INV_HANDLED", "RESPONSE.WALKTO", "nil"}) {
        ASSERT_EQ(mScene->Run(std::string("function on_misuse_inv(item, actor, at) misused = item .. at.x; return ") +
                              answer + " end"),
                  "");
        player->OnMouseDown(TPoint(150, 150));
        EXPECT_EQ(player->GetFinalTarget(), V(50, 150)) << answer;
        // The handler joins the item's name and the x of the click, so 'key150' shows that both
        // were passed on.
        EXPECT_EQ(mScene->Run("assert(misused == 'key150')"), "");
    }
    EXPECT_TRUE(Logged("CLICKED ON GROUND WITH OBJECT[key]"));
    EXPECT_TRUE(Logged("Got back INV_HANDLED: not walking there."));
}

TEST_F(ItemWalkTest, ArrivingWithAnItemAsksTheTargetThenTheGlobalHandler) {
    // own is the target's on_use_inv in Lua source, expected the complete log. INV_HANDLED ends
    // the matter, INV_UNHANDLED passes the item on to the global handler, and with nil the global
    // handler is asked directly.
    struct Case {
        char const* own;
        char const* expected;
    } const cases[] = {
        {"function(item, walker, target) log = log .. 'own:' .. item; return RESPONSE.INV_HANDLED end", "own:key"},
        {"function(item, walker, target) log = log .. 'own;'; return RESPONSE.INV_UNHANDLED end",
         "own;global:key>BOX"},
        {"nil", "global:key>BOX"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.own);
        // A new scene gives each case an empty log and lets the names 'P' and 'BOX' be used again.
        mScene = std::make_unique<tStubScene>();
        mScene->m_ground = &mGround;
        ASSERT_EQ(mScene->Run("log = '' function on_use_inv(item, walker, target) log = log .. 'global:' .. item .. "
                              "'>' .. target.name end"),
                  "");
        tGirl* player = mScene->Spawn("{name = 'P'}", V(50, 150));
        // on_arrive writes to the log as well. As the expected logs are complete and lack
        // 'arrive', it must not run while an item is in use.
        mScene->Spawn(std::string("{name = 'BOX', on_arrive = function() log = log .. 'arrive' end, on_use_inv = ") +
                          c.own + "}",
                      V(60, 150));
        // The target is where the player already stands, so the next step counts as an arrival
        // without any walk. The label alone ties it to BOX, which stands 10 pixels away.
        player->SetFinalTarget(V(50, 150), "BOX");
        Step();
        // The log is also the message of the assert, so a failure shows what was really called.
        EXPECT_EQ(mScene->Run(std::string("assert(log == '") + c.expected + "', log)"), "");
        EXPECT_EQ(player->GetTargetLabel(), "");
    }
}

TEST_F(WalkTest, AnActorThatAlwaysAcceptsClicksTakesOnlyClicksOnItself) {
    ASSERT_EQ(RunTool("halo", "v 0 0\nv 40 0\nv 0 40\nt 0 1 2\n"), 0);
    tGirl* lever = mScene->Spawn(R"({name = 'LEVER', halo = '::halo',
        on_click = function(self, other) pulled = self.name .. other.name end})",
                                 V(150, 150));
    lever->AddFlag(AFLAG_ALWAYS_ACCEPT_CLICKS);
    // This click misses the lever's halo, so the handler stays quiet, yet the click is still
    // noted.
    lever->OnMouseDown(TPoint(50, 50));
    EXPECT_EQ(mScene->Run("assert(pulled == nil)"), "");
    EXPECT_TRUE(lever->WasClicked());
    lever->OnMouseDown(TPoint(155, 155));
    // With no other actor involved, the lever is passed as both self and other, which gives its
    // name twice.
    EXPECT_EQ(mScene->Run("assert(pulled == 'LEVERLEVER')"), "");
}

TEST_F(WalkTest, ScriptWalksGoToAnActorsFeetOrAMeshVertexWithoutArrivalHandler) {
    tGirl* walker = mScene->Spawn("{name = 'W'}", V(150, 150));
    mScene->Spawn("{name = 'T', on_arrive = function() arrived = true end}", V(250, 150));
    ASSERT_EQ(mScene->Run("scene.W:WalkTo(scene.T)"), "");
    EXPECT_EQ(walker->GetFinalTarget(), V(250, 150));
    EXPECT_EQ(walker->GetTargetLabel(), "");
    // An empty table is no actor: this is logged and the target becomes the walker's own position.
    // That is still (150, 150), because no step has run since the walk to T was asked for.
    ASSERT_EQ(mScene->Run("scene.W:WalkTo({})"), "");
    EXPECT_TRUE(Logged("this wasn't present"));
    EXPECT_EQ(walker->GetFinalTarget(), V(150, 150));
    ASSERT_EQ(RunTool("labelled", "v 0 0 label=home\nv 100 0\nv 0 100\nt 0 1 2\n"), 0);
    // The labelled mesh is loaded into the object the scene already points to, so 'home' can be
    // found without setting m_ground again.
    ASSERT_EQ(mGround.LoadCombolist("::labelled.dcombo"), 0);
    ASSERT_EQ(mScene->Run("scene.W:WalkTo('home'); scene.W:JumpToNamedPoint('home')"), "");
    EXPECT_EQ(walker->GetFinalTarget(), V(0, 0));
    EXPECT_EQ(walker->GetPosition(), V(0, 0));
    // The walker now stands on its target, which would be an arrival if it had a label. T's
    // handler stays silent.
    Step();
    EXPECT_EQ(mScene->Run("assert(arrived == nil)"), "");
}

TEST_F(WalkTest, SetPositionKeepsTheWalkTarget) {
    tGirl* walker = mScene->Spawn("{name = 'W'}", V(150, 150));
    walker->SetFacingImmediate(DIR::E);
    walker->WalkToXY(V(160, 150));
    Step();
    ASSERT_EQ(mScene->Run("scene.W:SetPositionXY(140, 150)"), "");
    // Facing E is set again so that the next step is spent on walking and not on a turn. One pixel
    // from 140 gives 141.
    walker->SetFacingImmediate(DIR::E);
    Step();
    EXPECT_EQ(walker->GetPosition(), V(141, 150)) << "walks on towards the old waypoint";
}

TEST_F(WalkTest, AClickOffTheMeshAsksTheEdgeActorAndWalksToTheClampedPoint) {
    tGirl* player = mScene->Spawn("{name = 'P'}", V(50, 150));
    // EDGE has no halo and stands at (0, 0), so it is not hit by the click. It is asked because
    // the click lies off the mesh, and the target is the clamped click (0, 150), not the actor's
    // position.
    mScene->Spawn("{name = 'EDGE', on_click = function() edge = true end}", V(0, 0));
    player->SetMode(MODE::FOLLOWCLICKS);
    player->OnMouseDown(TPoint(-40, 150));
    EXPECT_EQ(mScene->Run("assert(edge)"), "");
    EXPECT_EQ(player->GetTargetLabel(), "EDGE");
    EXPECT_EQ(player->GetFinalTarget(), V(0, 150));
}

TEST_F(WalkTest, AClickOnAZoneWalksToItsWalkToPoint) {
    // A zone's vertices are used here as scene coordinates, not relative to an actor, so the
    // target is the labelled vertex itself. The click at (110, 160) lies inside the triangle.
    ASSERT_EQ(RunTool("zone", "v 100 150\nv 200 150\nv 100 200\nv 120 180 label=walkto\nt 0 1 2\n"), 0);
    tMesh zone;
    ASSERT_EQ(zone.LoadCombolist("::zone.dcombo"), 0);
    zone.SetName("RUG");
    mScene->m_zones.push_back(&zone);
    tGirl* player = mScene->Spawn("{name = 'P'}", V(50, 50));
    player->SetMode(MODE::FOLLOWCLICKS);
    player->OnMouseDown(TPoint(110, 160));
    EXPECT_EQ(player->GetFinalTarget(), V(120, 180));
    EXPECT_EQ(player->GetTargetLabel(), "RUG");
}

TEST_F(WalkTest, TheZoneIsPlacedBeforeTheFirstFrame) {
    ASSERT_EQ(RunTool("halo", "v 0 0\nv 40 0\nv 0 40\nt 0 1 2\n"), 0);
    tGirl* girl = mScene->Spawn("{name = 'G', halo = '::halo', hotspot = {x = 20, y = 40}}", V(300, 300));
    ASSERT_NE(girl->GetZone(), nullptr);
    // No step has run since Spawn, so the offset must already be set by then. It is the hotspot
    // negated.
    EXPECT_EQ(girl->GetZone()->GetOffset(), V(-20, -40));
    // The image's top-left corner stands 20 left and 40 above the feet.
    EXPECT_GE(girl->GetZone()->PolyCollide(V(285, 265) - girl->GetPosition()), 0);
    EXPECT_LT(girl->GetZone()->PolyCollide(V(305, 305) - girl->GetPosition()), 0);
}

}  // namespace
