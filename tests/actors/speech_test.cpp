// Actor speech: timing, the talking flag, the speech layout from scripts, the bubble choice and
// the bubble's placement with its tail on the speaker's mouth.
#include "actorfixture.h"
#include "graphics/texture.h"
#include "text/textsprite.h"

namespace {

using V = tVector2<float>;

// A texture of a given size that draws nothing.
class TSizedTexture : public TTexture {
public:
    // Mirroring needs the image size, since pixel x moves to width - x. This lets a test fix the
    // size without loading a picture.
    TSizedTexture(unsigned w, unsigned h) : mW(w), mH(h) {}
    unsigned GetWidth() const override { return mW; }
    unsigned GetHeight() const override { return mH; }
    void DrawSprite(TDrawSpec const&) override {}

private:
    unsigned mW, mH;
};

bool Talking(tGirl* girl) { return girl->TestFlag(AFLAG_TALKING); }

// A positive count is the number of steps the line stays up, starting right after SayRaw. Zero and
// negative counts mean no expiry, so such a line stays until another one, or an empty one,
// replaces it.
TEST_F(ActorTest, ALineShowsForItsStepsOrUntilReplaced) {
    struct Case {
        int frames;
        int shownSteps;  // -1: still shown after many steps
    } const cases[] = {{10, 10}, {1, 1}, {0, -1}, {-1, -1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.frames);
        mScene = std::make_unique<tStubScene>();
        tGirl* girl = mScene->Spawn("{name = 'G'}");
        girl->SayRaw("Hello there", c.frames);
        EXPECT_NE(girl->GetTextSprite(), nullptr);
        EXPECT_TRUE(Talking(girl));
        int steps = 0;
        // The limit of 50 ends the loop for the lines that never expire by themselves.
        while (girl->GetTextSprite() && steps < 50) {
            mScene->Step();
            ++steps;
        }
        if (c.shownSteps < 0) {
            EXPECT_NE(girl->GetTextSprite(), nullptr);
            // An empty line ends the speech, so both kinds of row reach the checks below with the
            // text gone and the talking flag cleared.
            girl->SayRaw("", 0);
        } else {
            EXPECT_EQ(steps, c.shownSteps);
        }
        EXPECT_EQ(girl->GetTextSprite(), nullptr);
        EXPECT_FALSE(Talking(girl));
    }
}

// A line without a voice file is silent: a wait for the voice holds after its reading time,
// 3 s plus 0.2 s a word and 0.4 s a mark at the default talk speed.
TEST_F(TimedActorTest, AWaitForTheVoiceOfASilentLineTakesItsReadingTime) {
    // Two words and one mark give 3 + 2 * 0.2 + 0.4 = 3.8 s. The 0 passed to Say keeps the text
    // from expiring first, so the coroutine takes it down itself after the wait.
    tGirl* girl = mScene->Spawn(R"({name = 'G', command = function(self)
        self:Say('Two words.', 0)
        result = coroutine.yield(RESUME.ON_VOXDONE)
        self:Say('', 0) end})");
    EXPECT_NE(girl->GetTextSprite(), nullptr);
    int steps = 0;
    // Run doubles as a probe here: the assert passes, and the returned text is empty, as long as
    // "result" is nil. The limit of 1000 steps keeps a wait that never ends from hanging the test.
    while (mScene->Run("assert(result == nil)").empty() && steps < 1000) {
        Step();
        ++steps;
    }
    EXPECT_EQ(mScene->Run("assert(result == RESUME.ON_VOXDONE)"), "");
    // 3.8 s of game time is 237.5 steps of 16 ms; the wait holds in the step after the deadline.
    EXPECT_EQ(steps, 239);
    EXPECT_EQ(girl->GetTextSprite(), nullptr);
}

// Three dots and the single UTF-8 ellipsis character are treated alike: the text is shown but the
// talking flag is not set.
TEST_F(ActorTest, AnEllipsisDoesNotMoveTheMouth) {
    for (char const* silent : {"...", "\xE2\x80\xA6"}) {
        // The ellipsis also serves as the actor's name, which gives the two actors of this loop
        // different names.
        tGirl* girl = mScene->Spawn(std::string("{name = '") + silent + "'}");
        girl->SayRaw(silent, 0);
        EXPECT_NE(girl->GetTextSprite(), nullptr);
        EXPECT_FALSE(Talking(girl));
    }
    tGirl* girl = mScene->Spawn("{name = 'G'}");
    girl->SayRaw("Well", 0);
    // An ellipsis leaves the flag alone rather than clearing it, so the result depends on the line
    // before.
    girl->SayRaw("...", 0);
    EXPECT_TRUE(Talking(girl)) << "the previous line's flag stays";
}

TEST_F(ActorTest, SayLooksTheLineUpAndAnEmptyIdEndsTheSpeech) {
    tGirl* girl = mScene->Spawn("{name = 'G'}");
    girl->AddFlag(AFLAG_NO_VOX);
    girl->SetEmotion("cross");
    ASSERT_EQ(mScene->Run("scene.G:Say('LINE_1', 5)"), "");
    EXPECT_NE(girl->GetTextSprite(), nullptr);
    // The expiry is an absolute frame, the actor's current one plus the count passed to Say.
    EXPECT_EQ(girl->GetTextExpiry(), girl->GetFrame() + 5);
    ASSERT_EQ(mScene->Run("scene.G:Say('', 0)"), "");
    EXPECT_EQ(girl->GetTextSprite(), nullptr);
    // Ending the speech also drops the emotion, since it was not made lasting.
    EXPECT_EQ(girl->GetEmotion(), "");
}

// The box is stored as left, top, right, bottom, while scripts give x, y, w, h. Modifying x alone
// moves both sides and keeps the width of 400: 10 and 410. SetSaySpec starts from a width of 0, so
// the same x gives 10 and 10.
TEST_F(ActorTest, SetSaySpecStartsFromTheDefaultsAndModifySaySpecKeepsTheRest) {
    tGirl* girl = mScene->Spawn("{name = 'G'}");
    ASSERT_EQ(mScene->Run("scene.G:ModifySaySpec({x = 10, lineheight = 30, bubble = true})"), "");
    tTextSpec spec = girl->GetSaySpec();
    EXPECT_EQ(spec.m_font, "fonts/arial.mvec");
    EXPECT_EQ(spec.m_color.a, 1.0f);
    EXPECT_EQ(spec.m_box[0], 10);
    EXPECT_EQ(spec.m_box[2], 410) << "the width is kept";
    EXPECT_EQ(spec.m_lineHeight, 30);
    // A boolean true becomes flag value 1. Any number would be taken as the flags themselves,
    // while the string further down is logged and leaves 0.
    EXPECT_EQ(spec.m_bubbleFlags, 1);
    ASSERT_EQ(mScene->Run("scene.G:SetSaySpec({x = 10, bubble = 'yes'})"), "");
    spec = girl->GetSaySpec();
    EXPECT_EQ(spec.m_font, "");
    EXPECT_EQ(spec.m_color.a, 0.0f);
    EXPECT_EQ(spec.m_box[0], 10);
    EXPECT_EQ(spec.m_box[2], 10);
    EXPECT_EQ(spec.m_bubbleFlags, 0);
    EXPECT_TRUE(Logged("bubble field was neither boolean or number"));
    ASSERT_EQ(mScene->Run(R"(scene.G:ModifySaySpec({box = {x = 1, y = 2, w = 30, h = 40},
        bubble_1 = {bubble_file = 'b.png', bubble_mouth = {x = 5, y = 6}}, outline_size = 2,
        outline_color = {r = 1, g = 0, b = 1, a = 1}}))"),
              "");
    spec = girl->GetSaySpec();
    // Right and bottom are derived from the size: 1 + 30 = 31 and 2 + 40 = 42.
    EXPECT_EQ((std::vector<int>(spec.m_box, spec.m_box + 4)), (std::vector<int>{1, 2, 31, 42}));
    EXPECT_EQ(spec.m_bubbles[1].m_image, "b.png");
    EXPECT_EQ(spec.m_bubbles[1].m_mouth, V(5, 6));
    // Bubble 0 keeps the picture from the defaults, because only bubble_1 was named. In the
    // outline text below, red and blue at 1 give ff00ff, and alpha is not written.
    EXPECT_EQ(spec.m_bubbles[0].m_image, "quest/shared/bubble_a_small");
    EXPECT_STREQ(spec.OutlineDesc(nullptr).c_str(), "<outline color=\"ff00ff\" size=2\\>");
}

// Bubble 0's text box is 72 high (47 to 119). One line of 20 fits, but four lines need 80 and take
// bubble 1. Eight lines need 160, which no bubble holds, and the choice falls back to 0.
TEST_F(ActorTest, TheBubbleIsTheSmallestThatHoldsTheText) {
    tTextSpec spec;
    spec.m_lineHeight = 20;
    EXPECT_EQ(spec.PickBubbleDef("Hi"), 0);
    EXPECT_EQ(spec.PickBubbleDef("one\ntwo\nthree\nfour"), 1);
    EXPECT_EQ(spec.PickBubbleDef("1\n2\n3\n4\n5\n6\n7\n8"), 0);
}

TEST_F(ActorTest, ABoxOffTheScreenIsMovedBackByTheOverhang) {
    tGirl* girl = mScene->Spawn("{name = 'G'}", V(50, 300));
    ASSERT_EQ(mScene->Run(R"(scene.G:ModifySaySpec({x = -200, y = -100, w = 400, h = 60, bubble = 0,
        anchor = ANCHOR.TOP}))"),
              "");
    girl->SayRaw("Hello", 0);
    // The position is worked out in UpdateTextBubble, so each change of spec or camera needs
    // another call before GetTextPos shows it. Here it is (50 - 200, 300 - 100).
    girl->UpdateTextBubble();
    EXPECT_EQ(girl->GetTextPos(), V(-150, 200));
    ASSERT_EQ(mScene->Run("scene.G:ModifySaySpec({clamp = CLAMP.CLAMP_SCREEN})"), "");
    girl->UpdateTextBubble();
    // The box starts 150 to the left of the screen, so clamping moves it right by 150.
    EXPECT_EQ(girl->GetTextPos(), V(0, 200));
    // With the camera at y = 250 the box top is at 300 - 100 - 250 = -50 on the screen, and moving
    // it down by 50 gives 0.
    mScene->m_camera = V(0, 250);
    girl->UpdateTextBubble();
    EXPECT_EQ(girl->GetTextPos(), V(0, 0)) << "moved down by the overhang at the top";
}

// BUBBLE_AUTOFLIP mirrors the bubble for westward facings, and BUBBLE_FORCEFLIP reverses that
// outcome: SW comes out plain and E mirrored. Without BUBBLE_AUTOFLIP, W stays plain.
TEST_F(ActorTest, TheBubbleTailEndsOnTheMouthMirroredOrNot) {
    struct Case {
        DIR facing;
        int flags;
        bool mirrored;
    } const cases[] = {
        {DIR::W, BUBBLE_SHOW | BUBBLE_AUTOFLIP, true},
        {DIR::E, BUBBLE_SHOW | BUBBLE_AUTOFLIP, false},
        {DIR::SW, BUBBLE_SHOW | BUBBLE_AUTOFLIP | BUBBLE_FORCEFLIP, false},
        {DIR::E, BUBBLE_SHOW | BUBBLE_AUTOFLIP | BUBBLE_FORCEFLIP, true},
        {DIR::W, BUBBLE_SHOW, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(DirName(c.facing)) + " " + std::to_string(c.flags));
        mScene = std::make_unique<tStubScene>();
        tGirl* girl = mScene->Spawn("{name = 'G'}", V(400, 300));
        girl->SetFacingImmediate(c.facing);
        ASSERT_EQ(mScene->Run("scene.G:ModifySaySpec({bubble = " + std::to_string(c.flags) + "})"), "");
        girl->SayRaw("Hi", 0);
        ASSERT_NE(girl->GetBubbleSprite(), nullptr);
        EXPECT_EQ(girl->GetBubbleIndex(), 0);
        // The size has to be known before UpdateTextBubble, which uses it to find the mirrored
        // tail.
        girl->GetBubbleSprite()->SetTexture(std::make_shared<TSizedTexture>(300, 200));
        girl->UpdateTextBubble();
        TDrawSpec const& spec = girl->GetBubbleSprite()->mDrawSpec;
        EXPECT_EQ((spec.mFlags & TDrawSpec::kMirrorX) != 0, c.mirrored);
        // The mouth is 120 above the actor's position: 300 - 120 = 180.
        EXPECT_EQ(girl->GetMouthPos(), V(400, 180));
        // Bubble 0's tail pixel is (170, 168) of its image.
        float tailX = c.mirrored ? spec.mMatrix[2][0] + (300 - 170) : spec.mMatrix[2][0] + 170;
        // A plain bubble starts at 400 - 170 = 230. Mirrored, its tail is 300 - 170 = 130 from the
        // left, so it starts at 270. Both put the tail at 400.
        EXPECT_EQ(tailX, 400.0f);
        // The image top is at 180 - 168 = 12, which puts the text at 12 + 47 = 59. Its left edge
        // is 230 + 80 = 310 when plain, and 270 + (300 - 275) = 295 when mirrored.
        EXPECT_EQ(spec.mMatrix[2][1] + 168, 180.0f);
        // The text box is bubble 0's box (80, 47)-(275, 119), mirrored with it.
        EXPECT_EQ(girl->GetTextPos(), c.mirrored ? V(400 + 170 - 275, 180 - 121) : V(400 - 90, 180 - 121));
        EXPECT_EQ(girl->GetBubbleSprite()->mLayer, 1999);
    }
}

// The mouth is at 100 - 120 = -20, so an upright bubble would lie above the screen. Flipped, the
// tail is 200 - 168 = 32 below the image top, which puts that top at -52 and the text at -52 +
// (200 - 119) = 29.
TEST_F(ActorTest, ABubbleHighUpIsMirroredVertically) {
    tGirl* girl = mScene->Spawn("{name = 'G'}", V(400, 100));
    ASSERT_EQ(mScene->Run("scene.G:ModifySaySpec({bubble = BUBBLE.BUBBLE_SHOW + BUBBLE.BUBBLE_AUTOVFLIP})"), "");
    girl->SayRaw("Hi", 0);
    ASSERT_NE(girl->GetBubbleSprite(), nullptr);
    girl->GetBubbleSprite()->SetTexture(std::make_shared<TSizedTexture>(300, 200));
    girl->UpdateTextBubble();
    TDrawSpec const& spec = girl->GetBubbleSprite()->mDrawSpec;
    EXPECT_NE(spec.mFlags & TDrawSpec::kMirrorY, 0u);
    EXPECT_EQ(spec.mMatrix[2][1] + (200 - 168), -20.0f) << "the tail still ends on the mouth";
    EXPECT_EQ(girl->GetTextPos().y, -20.0f + 168 - 119);
}

// Unclamped, the text starts 90 left of the actor and is 195 wide. At x = 760 it would span 670 to
// 865, so it moves to 577, where text and rim end at 800. At x = 20 it would start at -70 and
// moves to 28. At 400 it fits and stays.
TEST_F(ActorTest, ABubbleKeptOnTheScreenMovesInWithItsText) {
    struct Case {
        float x;
        float textX;  // bubble 0's box (80, 47)-(275, 119) with the balloon's rim of 28 on the screen
    } const cases[] = {{760, 800 - 28 - 195}, {20, 28}, {400, 400 - 90}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.x);
        mScene = std::make_unique<tStubScene>();
        tGirl* girl = mScene->Spawn("{name = 'G'}", V(c.x, 300));
        ASSERT_EQ(mScene->Run("scene.G:ModifySaySpec({bubble = BUBBLE.BUBBLE_SHOW, clamp = CLAMP.CLAMP_SCREEN})"), "");
        girl->SayRaw("Hi", 0);
        ASSERT_NE(girl->GetBubbleSprite(), nullptr);
        girl->GetBubbleSprite()->SetTexture(std::make_shared<TSizedTexture>(300, 200));
        girl->UpdateTextBubble();
        EXPECT_EQ(girl->GetTextPos(), V(c.textX, 180 - 121));
        // Clamping shifts the balloon by the same amount as the text, so the tail may leave the
        // mouth: at x = 760 both move by 577 - 670 = -93, which puts the tail at 667.
        EXPECT_EQ(girl->GetBubbleSprite()->mDrawSpec.mMatrix[2][0] + 170, c.x + (c.textX - (c.x - 90)))
            << "the balloon moves with the text";
    }
}

// A line from the scene's choice actor is handed to the scene as choice text and creates no text
// sprite. The actor must therefore be registered as m_choiceActor before it speaks.
TEST_F(ActorTest, TheChoiceActorsLinesBecomeTheScenesChoiceList) {
    tGirl* chooser = mScene->Spawn("{name = 'CHOICE'}");
    tGirl* other = mScene->Spawn("{name = 'OTHER'}");
    mScene->m_choiceActor = chooser;
    chooser->SayRaw("1. Yes\n2. No", 0);
    EXPECT_EQ(mScene->m_choiceText, "1. Yes\n2. No");
    EXPECT_EQ(chooser->GetTextSprite(), nullptr);
    other->SayRaw("Hm", 0);
    EXPECT_EQ(mScene->m_choiceText, "") << "any new line removes the choice list";
}

TEST_F(ActorTest, TextOnTheActorHangsUnderItsImageSprite) {
    tGirl* girl = mScene->Spawn("{name = 'G'}", V(100, 100));
    girl->AddFlag(AFLAG_TEXT_ON_ACTOR);
    // Bubble flags of 0 leave the text without a balloon, so the text sprite is the one attached
    // to the image here.
    ASSERT_EQ(mScene->Run("scene.G:ModifySaySpec({bubble = 0})"), "");
    girl->SayRaw("Hello", 0);
    girl->UpdateTextBubble();
    girl->UpdateImage();
    ASSERT_NE(girl->GetImageSprite(), nullptr);
    EXPECT_EQ(girl->GetImageSprite()->mParent, mScene->m_world.get());
    EXPECT_EQ(girl->GetTextSprite()->mParent, girl->GetImageSprite().get());
    EXPECT_EQ(girl->GetTextSprite()->mLayer, 2);
    // The image sprite outlives the line, so the text must be removed from its children when the
    // speech ends, or it would stay attached there.
    girl->SayRaw("", 0);
    EXPECT_TRUE(girl->GetImageSprite()->mChildren.empty()) << "the ended line leaves its parent";
}

}  // namespace
