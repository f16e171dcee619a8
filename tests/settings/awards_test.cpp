// The award list from the script, the medal names it sets and earning awards.
#include "settingsfixture.h"

#include "binding/zrlua.h"
#include "lua/luacompat.h"
#include "online/qmhiscores.h"
#include "settings/awardsmanager.h"

namespace {

// Feeds Lua award lists to the global award manager and checks the definitions, the configured
// medal names and the scores that follow. Load runs a script in the fixture's own Lua state, hands
// that state to the manager and expects the stack to come back empty. Tests that earn awards first
// create settings and a player, then read the result back through the settings and BestScore. The
// manager outlives each test, so TearDown initialises it again without a state.
class AwardsTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        L = luaL_newstate();
    }
    void TearDown() override {
        lua_close(L);
        gAwardsManager.InitializeAwardInfo(nullptr);
        SettingsTest::TearDown();
    }
    void Load(char const* list) {
        ASSERT_EQ(luaL_dostring(L, list), 0);
        gAwardsManager.InitializeAwardInfo(L);
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // Reads entry 0 of the score table. -1 means there is no hiscores object or no entry yet, so
    // it can't be mistaken for a score of 0.
    int BestScore() {
        int rank = 0, score = -1;
        char name[64], data[64];
        bool anonymous = false;
        TQmHiscores* hiscores = GetHiscores();
        if (!hiscores || hiscores->GetScoreCount(true) == 0) return -1;
        hiscores->GetScore(true, 0, &rank, name, sizeof name, &anonymous, &score, data, sizeof data);
        return score;
    }
    // These keys count from 1 while award definitions count from 0: definition 0 ends up under key
    // 1.
    static str MedalKey(int i) { return str::getFormatted("qmgamemedalname%d", i); }

    lua_State* L = nullptr;
};

}  // namespace

TEST_F(AwardsTest, TheListNamesTheFirstMedalsAndLeavesTheRest) {
    for (int i = 1; i <= 14; ++i) TPlatform::SetConfig(MedalKey(i), str::getFormatted("start%d", i));
    // Reading stops at the first entry that isn't a table, so 'after' is dropped and three
    // definitions remain. The points 2.9 are cut to 2, not rounded.
    Load("awardlist = { {'cake', 10}, {'rings', 2.9}, {'dress', 5}, 'stop', {'after', 1} }");
    EXPECT_EQ(gAwardsManager.GetNumAwardDefs(), 3);
    EXPECT_EQ(gAwardsManager.GetAwardDef(1)->points, 2);
    EXPECT_EQ(TPlatform::GetConfig(MedalKey(1), ""), "cake");
    EXPECT_EQ(TPlatform::GetConfig(MedalKey(3), ""), "dress");
    EXPECT_EQ(TPlatform::GetConfig(MedalKey(4), ""), "start4");
    EXPECT_EQ(TPlatform::GetConfig(MedalKey(14), ""), "start14");
}

TEST_F(AwardsTest, WithoutAListTheAwardsAreEmptyAndTheMedalsUntouched) {
    // Gives the manager something to lose, so the count of 0 below shows that loading replaces the
    // old definitions even when awardlist is not a table.
    gAwardsManager.AddAwardDef("old", 1);
    TPlatform::SetConfig(MedalKey(1), "start1");
    Load("awardlist = 'none'");
    EXPECT_EQ(gAwardsManager.GetNumAwardDefs(), 0);
    EXPECT_EQ(gAwardsManager.GetAwardDef(0), nullptr);
    EXPECT_EQ(TPlatform::GetConfig(MedalKey(1), ""), "start1");
}

TEST_F(AwardsTest, DefinitionsByIndex) {
    Load("awardlist = { {'a', 1}, {'b', 2} }");
    // A negative index gives the first definition, but one past the end gives null, so callers
    // need a null check only at the upper end.
    EXPECT_EQ(gAwardsManager.GetAwardDef(-1)->name, "a");
    EXPECT_EQ(gAwardsManager.GetAwardDef(1)->name, "b");
    EXPECT_EQ(gAwardsManager.GetAwardDef(2), nullptr);
    TSettings* settings = Make();
    EXPECT_EQ(settings->GetQMMedalName(1), "b");
    EXPECT_EQ(settings->GetQMMedalName(5), "");
}

TEST_F(AwardsTest, EarningKeepsTheMedalAndScoresThePointsOfTheAwardsHeld) {
    Load("awardlist = { {'cake', 10}, {'rings', 2.9}, {'dress', 5} }");
    TSettings* settings = Make();
    settings->CreateNewUser("Ann");
    gAwardsManager.EarnAward("cake");
    EXPECT_TRUE(gAwardsManager.HasAward("cake"));
    EXPECT_FALSE(gAwardsManager.HasAward("Cake"));
    EXPECT_EQ(BestScore(), 10);
    gAwardsManager.EarnAward("rings");
    // 10 for cake plus 2 for rings. Earning rings again leaves 12, since the total counts awards
    // held, not times earned.
    EXPECT_EQ(BestScore(), 12);
    gAwardsManager.EarnAward("rings");
    EXPECT_EQ(BestScore(), 12);
    // An award missing from the list is still kept as a medal, the third one, but adds no points.
    gAwardsManager.EarnAward("unlisted");
    EXPECT_TRUE(gAwardsManager.HasAward("unlisted"));
    EXPECT_EQ(BestScore(), 12);
    EXPECT_EQ(settings->NumEarnedMedals(), 3);
    EXPECT_EQ(settings->GetMedalName(0), "cake");
    EXPECT_EQ(settings->GetMedalGameData(0), "unused_soec_storage");
    EXPECT_EQ(settings->GetMedalName(9), "");
    EXPECT_EQ(settings->GetMedalType(9), 0);
}

TEST_F(AwardsTest, EarningWithoutSettingsKeepsNothingAndDoesNotCrash) {
    // Make is not called here, so there is no settings instance to hold the medal.
    Load("awardlist = { {'cake', 10} }");
    gAwardsManager.EarnAward("cake");
    EXPECT_FALSE(gAwardsManager.HasAward("cake"));
}

TEST_F(AwardsTest, TheListIsReadFromTheGamesOwnState) {
    zrLua lua;
    lua.open();
    ASSERT_EQ(luaL_dostring(lua.state(), "awardlist = { {'cake', 4} }"), 0);
    gAwardsManager.InitializeAwardInfo(lua);
    ASSERT_EQ(gAwardsManager.GetNumAwardDefs(), 1);
    EXPECT_EQ(gAwardsManager.GetAwardDef(0)->points, 4);
}
