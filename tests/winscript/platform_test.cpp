// The engine entry makes the window script and the game-state store and tears both down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/gamestate.h"
#include "engine/platform.h"
#include "foundation/quillmark.h"
#include "windows/windowmanager.h"
#include "winscript/windowscript.h"

namespace {

std::string gSeen;

void GameMain(TPlatform* platform, char const*) {
    TWindowScriptLink* script = platform->GetWindowManager()->GetScript();
    if (!script || !TGameState::GetInstance()) return;
    script->DoLuaString("SetState( 'visits', true ) SetState( '++count', 'x' ) seen = GetState( 'count' )");
    gSeen = TGameState::GetInstance()->GetState("visits").c_str();
    gSeen += "," + std::string(TGameState::GetInstance()->GetState("count").c_str());
}

class EnginePlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qmwinscriptXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        mOldCwd = std::filesystem::current_path();
        mOldHome = getenv("HOME") ? getenv("HOME") : "";
        setenv("HOME", mRoot.c_str(), 1);
        setenv("XDG_DATA_HOME", (mRoot + "/data").c_str(), 1);
        std::filesystem::current_path(mRoot);
        TPlatform::ClearConfig();
    }
    void TearDown() override {
        TPlatform::ClearConfig();
        std::filesystem::current_path(mOldCwd);
        setenv("HOME", mOldHome.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(mRoot);
    }
    std::string mRoot;
    std::string mOldHome;
    std::filesystem::path mOldCwd;
};

}  // namespace

TEST_F(EnginePlatformTest, TheGameStoreIsReachableFromTheWindowScriptForTheRunOnly) {
    gSeen.clear();
    char program[] = "test_winscript";
    char* argv[] = {program, nullptr};
    QuillmarkExec(1, argv, GameMain, false);
    EXPECT_EQ(gSeen, "1,1");
    EXPECT_EQ(TGameState::GetInstance(), nullptr);
    SetState("after", "1");
    EXPECT_EQ(TGameState::GetInstance(), nullptr);
}
