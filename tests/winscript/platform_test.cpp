// The engine entry makes the window script and the game-state store and tears both down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/gamestate.h"
#include "engine/platform.h"
#include "foundation/quillmark.h"
#include "windows/windowmanager.h"
#include "winscript/windowscript.h"
#include "privatehome.h"

namespace {

// Runs the engine entry once with a main function that uses the window script and the game-state
// store, then checks what is left afterwards. GameMain leaves its readings in gSeen, since the
// store it read from is gone by the time the test can look. The fixture moves the working
// directory into a private home and clears the platform configuration before and after the run.
std::string gSeen;

void GameMain(TPlatform* platform, char const*) {
    TWindowScriptLink* script = platform->GetWindowManager()->GetScript();
    if (!script || !TGameState::GetInstance()) return;
    // The script's true reads back as "1" and '++count' raises an unset count to 1, so gSeen
    // becomes "1,1".
    script->DoLuaString("SetState( 'visits', true ) SetState( '++count', 'x' ) seen = GetState( 'count' )");
    gSeen = TGameState::GetInstance()->GetState("visits").c_str();
    gSeen += "," + std::string(TGameState::GetInstance()->GetState("count").c_str());
}

class EnginePlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        mHome.emplace("qmwinscript");
        ASSERT_TRUE(mHome->made());
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mHome->path());
        TPlatform::ClearConfig();
    }
    void TearDown() override {
        TPlatform::ClearConfig();
        // The process steps out of the private home before that object is destroyed.
        std::filesystem::current_path(mOldCwd);
        mHome.reset();
    }
    std::optional<PrivateHome> mHome;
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
    // Setting a variable after the run must not bring a store into being.
    SetState("after", "1");
    EXPECT_EQ(TGameState::GetInstance(), nullptr);
}
