// The scene list read from "quest/scenelist.lua", the start modes and the scene-choice window.
#include "frontendfixture.h"

#include <string>
#include <vector>

#include "frontend/choosescene.h"
#include "frontend/scenelist.h"
#include "gfx/cursormanager.h"
#include "scene/scene.h"
#include "settings/awardsmanager.h"
#include "world/tgamestate.h"

namespace {

// Feeds scene list scripts to the reader and checks the globals they fill: the scene descriptions,
// kSceneCount, and the cursor and award definitions. RecordLoad stands in for scene loading; it
// notes each name in gLoaded and answers with gLoadSucceeds, so start modes and jumps can be
// followed without real scenes. As globals outlive a test, SetUp resets them and TearDown removes
// the loader. Tests read a list before loading by number, since the number is an index into it.
std::vector<std::string> gLoaded;
bool gLoadSucceeds = true;

bool RecordLoad(str const& name) {
    gLoaded.push_back(name.c_str());
    return gLoadSucceeds;
}

class SceneListTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        gLoaded.clear();
        gLoadSucceeds = true;
        SetSceneLoader(&RecordLoad);
        InstallStartModes();
        g_SceneDescs.clear();
        gCurrentScene = 0;
        gGamestate.clear();
        gGamestate.SetScene(str(), false);
    }
    void TearDown() override {
        SetSceneLoader(nullptr);
        g_SceneDescs.clear();
        FrontEndTest::TearDown();
    }
    // The reader takes its text from the file, so the file is put in place first.
    void ReadList(std::string const& text) {
        AddFile("quest/scenelist.lua", text);
        InitializeSceneNames();
    }
    // Joins id and path in one string, so that a failed comparison shows both.
    static std::vector<std::string> Paths() {
        std::vector<std::string> out;
        for (tSceneDesc const& d : g_SceneDescs) out.push_back(std::string(d.id.c_str()) + "=" + d.GetFullPathFilename().c_str());
        return out;
    }
};

TEST_F(SceneListTest, ReadsScenesUpToTheFirstOtherEntryWithCursorsAndAwards) {
    // A plain entry serves as both id and file name, even the number 7; a table gives id, folder
    // and file name. The entry true ends the list, so never is not read, and the string stop does
    // the same for the cursors, so lost stays undefined.
    ReadList(
        "scenelist = { 'hall', 7, { 'Cellar \"B\"', 'quest/under/', 'cellar' }, true, 'never' }\n"
        "cursorlist = { { 'pointer', 'cursor/point', 3, 4 }, { 'grab', 'cursor/grab' }, 'stop', { 'lost', 'x' } }\n"
        "awardlist = { { 'first', 10 }, { 'second', 20 } }\n");
    EXPECT_EQ(Paths(), (std::vector<std::string>{"hall=quest/hall.lua", "7=quest/7.lua",
                                                 "Cellar \"B\"=quest/under/cellar.lua"}));
    EXPECT_EQ(Global("kSceneCount"), "3");
    EXPECT_TRUE(gCursorManager.HasCursorDef("pointer"));
    EXPECT_TRUE(gCursorManager.HasCursorDef("grab"));
    EXPECT_FALSE(gCursorManager.HasCursorDef("lost"));
    ASSERT_EQ(gAwardsManager.GetNumAwardDefs(), 2);
    // Award definitions count from 0.
    EXPECT_EQ(gAwardsManager.GetAwardDef(1)->name, "second");

    str file, folder;
    ASSERT_TRUE(LookUpSceneFile("cellar", file, folder));
    EXPECT_EQ(file, "quest/under/cellar.lua");
    EXPECT_EQ(folder, "quest/under/");
    EXPECT_FALSE(LookUpSceneFile("Cellar \"B\"", file, folder));  // an id, not a name
}

TEST_F(SceneListTest, WithoutAMainSceneNoSceneLoads) {
    ReadList("scenelist = { 'hall' }");
    // Takes out the recording loader that SetUp installed, so the load now depends on the main
    // scene, which is null here.
    SetSceneLoader(nullptr);
    ASSERT_EQ(*TheScene(), nullptr);
    EXPECT_FALSE(LoadSceneNumber(0));
    EXPECT_FALSE(SetStartMode(1));
}

TEST_F(SceneListTest, ABrokenOrMissingListLeavesTheSceneCountAsTheCaseSays) {
    struct Case {
        char const* text;
        size_t scenes;
        char const* count;
    };
    // The unclosed table is a syntax error, so its script never runs: the old entry stays and
    // kSceneCount remains nil. The other two texts leave an empty list and a count of 0.
    for (Case c : {Case{"scenelist = { 'a' ", 1, "nil"}, Case{"scenelist = 'a'", 0, "0"}, Case{"", 0, "0"}}) {
        // The old entry makes a list that was kept distinguishable from one that was cleared.
        g_SceneDescs.assign(1, tSceneDesc{"old", "old", "quest/"});
        Lua("kSceneCount = nil");
        ReadList(c.text);
        EXPECT_EQ(g_SceneDescs.size(), c.scenes) << c.text;
        EXPECT_EQ(Global("kSceneCount"), c.count) << c.text;
    }
}

TEST_F(SceneListTest, StartModesStartNewLoadTheSavedSceneAndRefuseOthers) {
    ReadList("scenelist = { 'hall', 'yard', 'roof' }");
    TSettings* settings = MakeSettings();
    settings->CreateNewUser("Ann");
    EXPECT_FALSE(lf_IsSavedGamePresent());

    // A leftover value, to show that a new game clears the state before it is saved.
    gGamestate.Set("coins", 4);
    Lua("started = SetStartMode(STARTMODE.NEW)");
    EXPECT_EQ(Global("started"), "true");
    EXPECT_EQ(gLoaded, (std::vector<std::string>{"hall"}));
    EXPECT_EQ(gGamestate.Get("coins"), 0);
    EXPECT_TRUE(lf_IsSavedGamePresent());

    ASSERT_TRUE(LoadSceneNumber(2));
    EXPECT_EQ(gCurrentScene, 2);
    lf_SaveGame();
    // Moves the state away from the saved scene, so that roof can only come back from the save.
    gGamestate.SetScene("elsewhere", false);
    for (char const* mode : {"LOAD", "RESUME"}) {
        gLoaded.clear();
        Lua(std::string("started = SetStartMode(STARTMODE.") + mode + ")");
        EXPECT_EQ(Global("started"), "true") << mode;
        EXPECT_EQ(gLoaded, (std::vector<std::string>{"roof"})) << mode;
    }

    gLoaded.clear();
    // The activity mode succeeds without loading a scene, while 0 and 5 are refused.
    Lua("activity = SetStartMode(STARTMODE.ACTIVITY) none = SetStartMode(0) beyond = SetStartMode(5)");
    EXPECT_EQ(Global("activity"), "true");
    EXPECT_EQ(Global("none"), "false");
    EXPECT_EQ(Global("beyond"), "false");
    EXPECT_TRUE(gLoaded.empty());
    EXPECT_EQ(gGamestate.GetCurrentScene(), "roof");
    // Three scenes make 0 to 2 the valid numbers; both neighbours are refused.
    EXPECT_FALSE(LoadSceneNumber(3));
    EXPECT_FALSE(LoadSceneNumber(-1));
}

TEST_F(SceneListTest, ANewGameWhoseSceneFailsIsNotSaved) {
    ReadList("scenelist = { 'hall' }");
    MakeSettings()->CreateNewUser("Ann");
    // The save must wait for the scene to load, so a failed start leaves no saved game behind.
    gLoadSucceeds = false;
    EXPECT_FALSE(SetStartMode(1));
    EXPECT_FALSE(lf_IsSavedGamePresent());
}

TEST_F(SceneListTest, TheChoiceScreenReceivesTheEscapedListAndReadsItsButtons) {
    ReadList("scenelist = { 'one', 'tw\"o\\\\', 'three' }");
    gCurrentScene = 1;
    AddFile("assets/scripts/dialog.lua",
            "function UpdateSceneList(current, count, ids) gotCurrent = current gotCount = count"
            " gotSecond = ids[2] gotEntries = table.getn(ids) end\n"
            "MakeDialog { TChooseScene { name = 'chooser', w = 300, h = 200,"
            "  Button { name = 'button0', x = 0, y = 0, w = 20, h = 20 },"
            "  Button { name = 'button2', x = 0, y = 30, w = 20, h = 20 } } }");
    RunDriver("DoModal('scripts/dialog.lua')");
    EXPECT_EQ(Global("gotCurrent"), "1");
    EXPECT_EQ(Global("gotCount"), "3");
    EXPECT_EQ(Global("gotSecond"), "tw\"o\\");
    EXPECT_EQ(Global("gotEntries"), "3");

    Lua("none = GetCurrentSelectedScene()");
    // With no button on, the answer is 0, the same number as the first scene.
    EXPECT_EQ(Global("none"), "0");
    // The number in the button's name is the scene's index: button2 picks 2, which loads three.
    FindAs<TButton>("button2")->SetOn(true);
    Lua("picked = GetCurrentSelectedScene() jumped = JumpToScene(picked) outside = JumpToScene(9)");
    EXPECT_EQ(Global("picked"), "2");
    EXPECT_EQ(Global("jumped"), "true");
    EXPECT_EQ(Global("outside"), "false");
    EXPECT_EQ(gLoaded, (std::vector<std::string>{"three"}));

    gGamestate.Set("coins", 3);
    // StartAtScene clears the state and loads by number. JumpToActivity takes a name, which need
    // not be in the list. SetCurrentScene changes the number without loading anything.
    Lua("StartAtScene(0) JumpToActivity('yard') SetCurrentScene(2)");
    EXPECT_EQ(gGamestate.Get("coins"), 0);
    EXPECT_EQ(gLoaded, (std::vector<std::string>{"three", "one", "yard"}));
    EXPECT_EQ(gCurrentScene, 2);

    manager->PopModal(manager->GetTopModalWindow()->GetIdString());
    Idle();
    // The function outlives its window and then answers 0.
    Lua("after = GetCurrentSelectedScene()");
    EXPECT_EQ(Global("after"), "0");
}

}  // namespace
