// Actor animation choice: the name played from motion, facing, mirroring, speech and emotion.
#include "actorfixture.h"
#include "animation/animatedsprite.h"
#include "lua/script.h"
#include "scene/game.h"

namespace {

using V = tVector2<float>;

// Animations the actor's sprite defines; each records its name in the sprite's script.
constexpr char kDefined[] = R"(
    for _, name in ipairs({"DoStandS", "DoStandE", "DoWalkN", "DoWalkE", "DoTalkS", "DoStand", "DoWalk",
                           "DoTalk", "DoStandS_happy", "DoWalk_sad"}) do
        _G[name] = function() played = name end
    end)";

// Reads the global "played" from the sprite's own script and then clears it, so each call reports
// only what was started since the call before. The result is "" when nothing was. The name is
// copied into a std::string before the pop, because Lua may free the characters once the value has
// left the stack.
std::string Played(tGirl* girl) {
    lua_State* L = girl->GetAnimSprite()->GetScript()->GetState();
    lua_getglobal(L, "played");
    std::string name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setglobal(L, "played");
    return name;
}

// Turns a facing into a step on the screen, with y growing downward. The table relies on the
// numeric order of DIR: entry 0 is no movement, then the directions run clockwise from north, so d
// must lie in 0 to 8. Diagonals are not normalised: SE is (1, 1).
V Unit(DIR d) {
    static V const kSteps[] = {V(0, 0), V(0, -1), V(1, -1), V(1, 0), V(1, 1), V(0, 1), V(-1, 1), V(-1, 0), V(-1, -1)};
    return kSteps[static_cast<int>(d)];
}

// Names are looked up from specific to general. W without the flip flag finds no west animation
// and falls back to DoStand, while with the flag it plays DoStandE mirrored. For NE the vertical
// DoWalkN wins over DoWalkE. An emotion without a matching name is dropped (E, happy gives
// DoStandE), but DoWalk_sad is preferred to the mirrored DoWalkE. AFLAG_SPECIAL_ANIM suppresses
// the choice.
TEST_F(ActorTest, TheAnimationIsChosenFromMotionFacingSpeechAndEmotion) {
    struct Case {
        DIR facing;
        MOTION motion;
        unsigned flags;
        char const* emotion;
        char const* played;
        bool mirrored;
    } const cases[] = {
        {DIR::S, MOTION::STAND, 0, "", "DoStandS", false},
        {DIR::W, MOTION::STAND, AFLAG_X_FLIPPABLE, "", "DoStandE", true},
        {DIR::W, MOTION::STAND, 0, "", "DoStand", false},
        {DIR::NE, MOTION::WALK, 0, "", "DoWalkN", false},
        {DIR::SE, MOTION::WALK, 0, "", "DoWalkE", false},
        {DIR::NW, MOTION::WALK, AFLAG_X_FLIPPABLE, "", "DoWalkE", true},
        {DIR::W, MOTION::WALK, AFLAG_X_FLIPPABLE, "", "DoWalkE", true},
        {DIR::S, MOTION::STAND, AFLAG_TALKING, "", "DoTalkS", false},
        {DIR::E, MOTION::WALK, AFLAG_TALKING, "", "DoTalk", false},
        {DIR::S, MOTION::STAND, 0, "happy", "DoStandS_happy", false},
        {DIR::E, MOTION::STAND, 0, "happy", "DoStandE", false},
        {DIR::W, MOTION::WALK, AFLAG_X_FLIPPABLE, "sad", "DoWalk_sad", false},
        {DIR::S, MOTION::STAND, AFLAG_SPECIAL_ANIM, "", "", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(DirName(c.facing)) + " " + std::to_string(static_cast<int>(c.motion)) + " " +
                     std::to_string(c.flags) + " " + c.emotion);
        // A fresh scene for each row keeps flags, emotion and motion of the previous row out of
        // this one.
        mScene = std::make_unique<tStubScene>();
        tGirl* girl = mScene->Spawn("{name = 'G'}", V(100, 100));
        // The sprite has to exist first, since the test animations are defined in its script
        // state.
        girl->CreateAnimSprite();
        zrLua L(girl->GetAnimSprite()->GetScript()->GetState());
        ASSERT_EQ(luaL_dostring(L, kDefined), 0);
        girl->SetFacingImmediate(c.facing);
        EXPECT_EQ(Played(girl), "") << "no choice before the first walk step";
        girl->SetEmotion(c.emotion);
        // Flags are OR-ed with AFLAG_NON_SPEECH, so AddFlag gets a nonzero value even in rows that
        // list 0.
        girl->AddFlag(static_cast<AFLAG>(c.flags | AFLAG_NON_SPEECH));
        // The target lies along the row's facing, so the walk does not turn the actor elsewhere:
        // for NW it goes from (100, 100) toward (90, 90).
        if (c.motion == MOTION::WALK) girl->WalkToXY(girl->GetPosition() + Unit(c.facing) * 10.0f);
        else girl->StopWalking();
        EXPECT_EQ(girl->GetMotion(), c.motion);
        girl->SetAppropriateAnim();
        EXPECT_EQ(Played(girl), c.played);
        EXPECT_EQ(girl->IsXFlipped(), c.mirrored);
    }
}

// Ending a line is what drops an emotion. LastingEmotion makes it survive that, and QuickEmotion
// restores the dropping, so the same empty SayID gives a different result each time.
TEST_F(ActorTest, EmotionsLastOnlyWhenAskedTo) {
    tGirl* girl = mScene->Spawn("{name = 'G'}");
    girl->SetEmotion("happy");
    girl->ClearEmotion();
    EXPECT_EQ(girl->GetEmotion(), "");
    girl->SetEmotion("happy");
    girl->LastingEmotion();
    girl->SayID("", 0);
    EXPECT_EQ(girl->GetEmotion(), "happy");
    girl->QuickEmotion();
    girl->SayID("", 0);
    EXPECT_EQ(girl->GetEmotion(), "");
}

TEST_F(ActorTest, FlagsModesAndSpeedFromScripts) {
    tGirl* girl = mScene->Spawn("{name = 'G'}");
    // Run hands back the error text, so "" means that every assert in the script held. A negative
    // walk speed is stored as 0.
    EXPECT_EQ(mScene->Run(R"(
        local g = scene.G
        g:AddFlag(AFLAG.AFLAG_X_FLIPPABLE)
        assert(g:TestFlag(AFLAG.AFLAG_X_FLIPPABLE) and not g:TestFlag(AFLAG.AFLAG_TALKING))
        g:ClearFlag(AFLAG.AFLAG_X_FLIPPABLE)
        assert(not g:TestFlag(AFLAG.AFLAG_X_FLIPPABLE))
        g:SetMode(MODE.STATIC)
        assert(g:GetMode() == MODE.STATIC)
        g:SetWalkSpeed(-1)
        assert(g:GetWalkSpeed() == 0)
        g:SetDepthValue(123)
        assert(g:GetDepthValue() == 123)
        assert(g:GetPolyName() == nil)
        local p = g:GetZoneWalkToPoint()
        assert(p.x == 0 and p.y == 0))"),
              "");
    EXPECT_EQ(girl->GetMode(), MODE::STATIC);
    EXPECT_TRUE(gActorErrors.empty());
    // This flag is a global, so it is cleared first to show that SetMode is what raises it, and
    // cleared again afterwards.
    gNeedMouseUpdate = false;
    girl->SetMode(MODE::FOLLOWCLICKS);
    EXPECT_TRUE(gNeedMouseUpdate) << "the cursor follows the new click-following actor";
    gNeedMouseUpdate = false;
    // Testing for no flag at all answers false and reports an error. The error list was checked to
    // be empty above, so the single entry comes from this call.
    EXPECT_FALSE(girl->TestFlag(AFLAG_NONE));
    ASSERT_EQ(gActorErrors.size(), 1u);
    EXPECT_EQ(gActorErrors[0].body.substr(0, 12), "#TestFlag(0)");
}

TEST_F(ActorTest, FaceActorWithoutAnActorChangesNothing) {
    tGirl* girl = mScene->Spawn("{name = 'G'}");
    mScene->Spawn("{name = 'H'}", V(0, -50));
    // An empty table has no "this" to lead to an actor, so the call is logged and the facing keeps
    // its initial S. H stands 50 above G, which makes the valid call below turn G north.
    ASSERT_EQ(mScene->Run("scene.G:FaceActor({})"), "");
    EXPECT_TRUE(Logged("object.this was not userdata"));
    EXPECT_TRUE(Logged("SetFacingByActor with bad actors"));
    EXPECT_EQ(girl->GetDesiredFacing(), DIR::S);
    ASSERT_EQ(mScene->Run("scene.G:FaceActor(scene.H)"), "");
    EXPECT_EQ(girl->GetDesiredFacing(), DIR::N);
}

TEST_F(ActorTest, DepthModesMoveTheSpritesBetweenHolders) {
    tGirl* girl = mScene->Spawn("{name = 'G'}");
    girl->CreateAnimSprite();
    EXPECT_EQ(girl->GetAnimSprite()->mParent, mScene->m_world.get());
    girl->SetDepthMode(DEPTH_OVER_HUD);
    EXPECT_EQ(girl->GetAnimSprite()->mParent, mScene->m_overHud.get());
    // Leaving the over-HUD depth must also bring the sprite back to the world holder, with depth
    // and layer both at 0.
    girl->SetDepthMode(DEPTH_BACKMOST);
    EXPECT_EQ(girl->GetAnimSprite()->mParent, mScene->m_world.get());
    EXPECT_EQ(girl->GetDepthValue(), 0);
    EXPECT_EQ(girl->GetAnimSprite()->mLayer, 0);
    girl->SetDepthMode(static_cast<DEPTH>(5));
    EXPECT_TRUE(Logged("Unknown depthmode 5"));
}

// A picture made before the screen flag is set (a spec's image, then the flag in its command)
// goes with the flag to the screen holder, and back to the world's when it is cleared.
TEST_F(ActorTest, TheScreenFlagMovesTheSpritesBetweenHolders) {
    tGirl* girl = mScene->Spawn("{name = 'G'}");
    girl->CreateAnimSprite();
    girl->AddFlag(AFLAG_FIXED_SCREEN);
    EXPECT_EQ(girl->GetAnimSprite()->mParent, mScene->m_screen.get());
    // Adding an unrelated flag must not send the sprite back to the world while the screen flag is
    // still set.
    girl->AddFlag(AFLAG_NO_VOX);
    EXPECT_EQ(girl->GetAnimSprite()->mParent, mScene->m_screen.get());
    girl->ClearFlag(AFLAG_FIXED_SCREEN);
    EXPECT_EQ(girl->GetAnimSprite()->mParent, mScene->m_world.get());
}

}  // namespace
