// The actor tests' fixture: a small stand-in scene (Lua state with the game's classes and
// enums, the global "scene" table, an optional ground mesh, sprite holders), stepping its
// actors and deleting the expired ones after their step, and recorders of the script error
// dialogs and of the game's log lines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../world/meshfixture.h"
#include "actors/girl.h"
#include "actors/girlscene.h"
#include "binding/zrluaobj.h"
#include "graphics/sprite.h"

class tStubScene : public tGirlScene {
public:
    tStubScene();
    ~tStubScene() override;

    zrLua& GetLuaState() override { return m_lua; }
    zrLuaTable* GetSceneTable() override { return m_table.get(); }
    void AddActor(tGirl* actor) override { m_actors.push_back(actor); }
    std::vector<tGirl*> const& GetActors() const override { return m_actors; }
    tMesh* GetGroundMesh() const override { return m_ground; }
    str GetFootsteps() const override { return m_footsteps; }
    std::vector<tMesh*> const& GetZones() const override { return m_zones; }
    tVector2<float> GetCameraPosition() const override { return m_camera; }
    tGirl* CheckScreenPoint(TPoint const& point) override;
    std::shared_ptr<TSprite> GetWorldSprites() override { return m_world; }
    std::shared_ptr<TSprite> GetScreenSprites() override { return m_screen; }
    std::shared_ptr<TSprite> GetOverHudSprites() override { return m_overHud; }
    bool IsBGConversationAborted() const override { return m_bgAborted; }
    bool IsFadeDone() const override { return m_fadeDone; }
    bool IsChoiceDone() const override { return m_choiceDone; }
    tGirl* GetChoiceActor() const override { return m_choiceActor; }
    void CreateChoiceText(str const& text) override { m_choiceText = text.c_str(); }
    void DumpChoiceText() override { m_choiceText.clear(); }

    // One game step: every actor's Update, each expired actor deleted right after its step.
    void Step();
    void Steps(int n) { for (int i = 0; i < n; ++i) Step(); }
    // Runs Lua source in the scene's state; the error text, empty on success.
    std::string Run(std::string const& code);
    // Spawns from a description written in Lua (a table constructor).
    tGirl* Spawn(std::string const& description, tVector2<float> pos = {});

    zrLua m_lua;
    std::unique_ptr<zrLuaTable> m_table;
    std::vector<tGirl*> m_actors;
    tMesh* m_ground = nullptr;
    str m_footsteps;
    std::vector<tMesh*> m_zones;
    tVector2<float> m_camera;
    std::shared_ptr<TSprite> m_world = TSprite::Create(0);
    std::shared_ptr<TSprite> m_screen = TSprite::Create(0);
    std::shared_ptr<TSprite> m_overHud = TSprite::Create(0);
    bool m_bgAborted = false;
    bool m_fadeDone = true;
    bool m_choiceDone = true;
    tGirl* m_choiceActor = nullptr;
    std::string m_choiceText;
};

struct tShownError {
    std::string body;
    std::string title;
};

class ActorTest : public MeshTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Whether some log line since SetUp contains the text.
    bool Logged(std::string const& text) const;

    std::unique_ptr<tStubScene> mScene;
};

// Game time that the test drives: the platform timer is replaced, the game clock runs from 0,
// and Step() lets 16 ms pass after each game step.
class TimedActorTest : public ActorTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void Step();
    static uint32_t sNow;
};

// The script error dialogs shown and the log lines written since StartRecording.
extern std::vector<tShownError> gActorErrors;
extern std::vector<std::string> gActorLog;
void StartRecording();
void StopRecording();
bool LoggedSomewhere(std::string const& text);
