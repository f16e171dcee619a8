// The scene tests' fixture: a GL context, a private user folder with the settings (so chaining
// can save the game), scene files offered to the file layer from memory, walk meshes written
// by the qmdcombo tool, and recorders of the game's log lines and script error dialogs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../gl/glfixture.h"
#include "../graphics/imagefiles.h"
#include "engine/gamestate.h"
#include "graphics/assetmanager.h"
#include "scene/scene.h"
#include "sound/soundmanager.h"
#include "privatehome.h"

class SceneTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file offered to the file layer under its resource name.
    void AddFile(std::string const& name, std::string const& text) { mFiles.Add(name, text); }
    void AddPng(std::string const& name, int w, int h, TRgba colour);
    // Writes a walk mesh with the tool; its resource name is "quest/<name>.dcombo".
    void AddMesh(std::string const& name, std::string const& description);
    // A string table file of (label, text) rows.
    void AddStrings(std::string const& name, std::vector<std::pair<std::string, std::string>> const& rows);
    // Scene names without '/' are "quest/<name>.lua" with their assets in "quest/".
    // The room most tests use: "room" ("quest/room.lua") with three pictures, a 600x400 walk mesh and two
    // actors: HERO, who follows clicks, and DOOR, with a click zone (100, 100)-(200, 200), a
    // hover name and an "on_click" that records who clicked it in the global "clicked_by".
    void AddRoom();
    // Runs Lua source in the scene's state; the error text, empty on success.
    std::string Run(tScene& scene, std::string const& code);
    // A global of the scene's state as text ("nil" when absent).
    std::string Global(tScene& scene, char const* name);
    bool Logged(std::string const& text) const;

    std::optional<PrivateHome> mHome;
    std::string mRoot;
    TAssetManager mRegistry;
    TMemoryImages mFiles;
    std::unique_ptr<TGameState> mState;
    std::unique_ptr<TSoundManager> mSound;
    tScene* mScene = nullptr;
};

struct tShownSceneError {
    std::string body;
    std::string title;
};
extern std::vector<tShownSceneError> gSceneErrors;
extern std::vector<std::string> gSceneLog;
