// The story's speech helpers of assets/quest/shared.lua, run in a scene: a line waited for is
// taken away when its wait ends, but not a line the actor was given since.
#include <fstream>
#include <iterator>

#include "scenefixture.h"

#include "actors/girl.h"
#include "text/textgraphic.h"
#include "text/textsprite.h"

namespace {

char const kKeyFound[] = "Here it is, the key, just where the note said: under the stone hare, in the wet grass by the gate.";

class SharedSpeechTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        AddRoom();
        std::ifstream shared(std::string(QM_PROJECT_DIR) + "/assets/quest/shared.lua");
        AddFile("quest/shared.lua", std::string(std::istreambuf_iterator<char>(shared), {}));
        // A line stays for a time that grows with its length: the remark outlasts the note's line.
        AddStrings("quest/strings_talk.xml", {{"note_read", "Under the hare."}, {"key_found", kKeyFound}});
        // The hero tells what the note said in her own coroutine while the player plays on.
        AddFile("quest/talk.lua", R"(
scene_spec = {
  ground = "room",
  actorlist = {
    { name = "HERO", command = function(self)
        self:SetMode(MODE.FOLLOWCLICKS)
        SayAndWait(self, "note_read")
        told = true
      end },
  },
}
)");
        ASSERT_TRUE(mScene->LoadSceneByName("talk"));
        mHero = mScene->GetActorByName("HERO");
        ASSERT_NE(mHero, nullptr);
        mScene->Update();  // the hero's first step: she begins the line
    }

    std::string Saying() const {
        std::shared_ptr<TTextSprite> const& text = mHero->GetTextSprite();
        return text && text->GetTextGraphic() ? std::string(text->GetTextGraphic()->GetText().c_str()) : std::string();
    }

    // Steps until the hero's wait for her line is over.
    void UntilTold() {
        for (int step = 0; step < 2000 && Global(*mScene, "told") != "true"; ++step) mScene->Update();
        ASSERT_EQ(Global(*mScene, "told"), "true");
    }

    tGirl* mHero = nullptr;
};

TEST_F(SharedSpeechTest, TheEndOfAWaitTakesAwayItsOwnLine) {
    ASSERT_NE(Saying().find("Under the hare."), std::string::npos);
    UntilTold();
    EXPECT_EQ(Saying(), "");
}

// The answer to a click (a remark) comes while the earlier line is still waited for: it stays
// for its own time, not only until that wait ends.
TEST_F(SharedSpeechTest, TheEndOfAWaitLeavesALaterLine) {
    ASSERT_EQ(Run(*mScene, "Remark(scene.HERO, 'key_found')"), "");
    UntilTold();
    EXPECT_EQ(Saying(), kKeyFound);
}

}  // namespace
