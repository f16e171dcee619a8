// The diary's entries and its script methods.
#include <gtest/gtest.h>

#include <string>

#include "binding/zrlua.h"
#include "lua/luacompat.h"
#include "world/tdiary.h"

namespace {

// Checks that adding an entry matches on the first text while removing matches on the second,
// directly in C++ and then through Lua. The script fixture publishes its diary as the global
// "diary", so a script's changes can be checked on the C++ object.
std::string Texts(tDiaryEntry const& e) {
    return std::string(e.first.c_str()) + "|" + e.second.c_str() + "|" + e.third.c_str();
}

TEST(DiaryTest, ASecondEntryWithTheSameFirstTextReplacesTheFirstInPlace) {
    tDiary diary;
    diary.AddDiaryEntry({"A", "B", "C"});
    diary.AddDiaryEntry({"Q", "R", "S"});
    // The second "A" overwrites index 0, so "Q" stays at index 1 and the count stays 2.
    diary.AddDiaryEntry({"A", "X", "Y"});
    ASSERT_EQ(diary.GetEntries().size(), 2u);
    EXPECT_EQ(Texts(diary.GetEntries()[0]), "A|X|Y");
    EXPECT_EQ(diary.GetEntryByName("Q"), 1);
    EXPECT_EQ(diary.GetEntryByName("none"), -1);
}

TEST(DiaryTest, RemovingMatchesTheSecondTextOfEveryEntry) {
    tDiary diary;
    diary.AddDiaryEntry({"A", "B", "C"});
    diary.AddDiaryEntry({"K", "L", "M"});
    diary.AddDiaryEntry({"D", "B", "E"});
    // "A" is only a first text, so nothing goes; "B" is the second text of two entries and takes
    // both.
    diary.RemoveDiaryEntry("A");
    EXPECT_EQ(diary.GetEntries().size(), 3u);
    diary.RemoveDiaryEntry("B");
    ASSERT_EQ(diary.GetEntries().size(), 1u);
    EXPECT_EQ(Texts(diary.GetEntries()[0]), "K|L|M");
    diary.RemoveDiaryEntry(nullptr);
    EXPECT_EQ(diary.GetEntries().size(), 1u);
}

class DiaryScriptTest : public testing::Test {
protected:
    void SetUp() override {
        L.open();
        L.openlibs();
        tClassInfo::AddAllClassInfoToLua(L);
        mDiary.CreateLuaObj(L);
        mDiary.PushLuaObj(L);
        L.setglobal("diary");
    }
    void TearDown() override {
        // The Lua object is dropped while its state is still open.
        mDiary.DumpLuaObj();
        L.close();
    }
    std::string Run(std::string const& code) {
        std::string error;
        // A syntax error fails the load and a runtime error fails the call; both leave the message
        // on top of the stack.
        if (luaL_loadbuffer(L.state(), code.data(), code.size(), "=test") || lua_pcall(L.state(), 0, 0, 0))
            error = lua_tostring(L.state(), -1);
        lua_settop(L.state(), 0);
        return error;
    }
    zrLua L;
    tDiary mDiary;
};

TEST_F(DiaryScriptTest, TheLastThreeValuesOfTheCallBecomeTheEntry) {
    struct Case {
        char const* call;
        char const* texts;
    } const cases[] = {
        {"diary:AddDiaryEntry('a', 'b', 'c')", "a|b|c"},
        {"diary:AddDiaryEntry('x', 'y')", "|x|y"},
        {"diary:AddDiaryEntry('n', 42, {})", "n|42|"},
        {"diary:AddDiaryEntry('p', 'q', 'r', 's')", "q|r|s"},
    };
    for (Case const& c : cases) {
        // No entry has this second text, so the diary keeps growing from case to case and the new
        // entry is the last one.
        ASSERT_EQ(Run(std::string("diary:RemoveDiaryEntry('__none')\n") + c.call), "") << c.call;
        ASSERT_FALSE(mDiary.GetEntries().empty()) << c.call;
        EXPECT_EQ(Texts(mDiary.GetEntries().back()), c.texts) << c.call;
    }
}

TEST_F(DiaryScriptTest, ScriptsRemoveEntriesAndTheFactoryMakesDiaries) {
    // The factory's diary is a separate object: its entry must not appear in mDiary.
    ASSERT_EQ(Run("diary:AddDiaryEntry('a', 'b', 'c')\ndiary:RemoveDiaryEntry('b')\n"
                  "made = Factory('tDiary')\nassert(made ~= nil)\nmade:AddDiaryEntry('1', '2', '3')"),
              "");
    EXPECT_TRUE(mDiary.GetEntries().empty());
}

}  // namespace
