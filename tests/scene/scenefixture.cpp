// The scene tests' fixture.
#include "scenefixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "binding/zrluaerror.h"
#include "engine/platform.h"
#include "files/encryptionkey.h"
#include "files/file.h"
#include "settings/settings.h"
#include "util/zrlog.h"
#include "world/tgamestate.h"

// Builds the surroundings in which a tScene can load, draw and save, and takes them down again, so
// that tests don't see each other's files or state. SetUp first moves into a private folder and
// points the file layer at it, then makes the managers, installs the recorders and creates the
// scene last; TearDown removes the scene first. These two lists are global because the recorders
// are plain functions without access to the fixture. The Add helpers supply scene files from
// memory, and Run and Global reach into a scene's Lua state.
std::vector<tShownSceneError> gSceneErrors;
std::vector<std::string> gSceneLog;

namespace {
// The body comes before the title in the callback's parameters; the texts are copied into the
// record.
void RecordError(str const&, str const& body, str const& title) { gSceneErrors.push_back({body.c_str(), title.c_str()}); }
void RecordLog(char const* message) { gSceneLog.push_back(message); }

// The scene list of the tests: a name without '/' is "quest/<name>.lua" with its assets in
// "quest/".
bool QuestScenes(str const& name, str& scriptFile, str& folder) {
    // A name with a slash is refused before either output is written.
    if (name.find('/') != str::npos) return false;
    scriptFile = str("quest/") + name + ".lua";
    folder = str("quest/");
    return true;
}
}  // namespace

void SceneTest::SetUp() {
    GLTest::SetUp();
    mHome.emplace("qmscene.");
    ASSERT_TRUE(mHome->made());
    mRoot = mHome->path();
    // AddMesh writes its work files under relative names, so they land in the private folder too.
    std::filesystem::current_path(mRoot);
    std::filesystem::create_directories(mRoot + "/user/common");
    // The file layer keeps the disk path each "user:" name resolved to; an earlier test's
    // folder must not receive this test's files.
    TFile::ShutDownFileSystem();
    TFile::mUserDir = (mRoot + "/user").c_str();
    TFile::mCommonDir = (mRoot + "/user/common").c_str();
    TPlatform::ClearConfig();
    // Set after ClearConfig, which would otherwise drop the key again.
    TPlatform::SetConfig(TPlatform::kEncryptionKey, BuildEncryptionKey());
    mState = std::make_unique<TGameState>();
    mSound = std::make_unique<TSoundManager>();
    TSettings::CreateSettings();
    gSceneErrors.clear();
    gSceneLog.clear();
    SetLuaErrorDisplay(&RecordError);
    zrSetLogObserver(&RecordLog);
    gGamestate.clear();
    // Both values of the flag are used, so neither the current nor the last scene name survives
    // from an earlier test; some tests expect the last one to be empty.
    gGamestate.SetScene(str(), false);
    gGamestate.SetScene(str(), true);
    AddFile("quest/shared.lua", "shared_loaded = true\n");
    SetSceneFileLookup(&QuestScenes);
    mScene = new tScene();
    *TheScene() = mScene;
}

void SceneTest::TearDown() {
    // The sub-scene goes while the main scene still exists. Deleting a null pointer does nothing,
    // so tests without a sub-scene need no check.
    delete *SubScene();
    *SubScene() = nullptr;
    delete mScene;
    *TheScene() = nullptr;
    SetSceneFileLookup(nullptr);
    TSettings::DeleteSettings();
    mSound.reset();
    mState.reset();
    // The recorders are removed only after the scene and the managers are gone, so messages from
    // their destruction still have a receiver.
    zrSetLogObserver(nullptr);
    SetLuaErrorDisplay(nullptr);
    TFile::ShutDownFileSystem();
    TFile::mUserDir = str();
    TFile::mCommonDir = str();
    TPlatform::ClearConfig();
    // Leaves the private folder before mHome is reset, so the process doesn't keep a working
    // directory that may no longer exist.
    std::filesystem::current_path("/");
    mHome.reset();
    // The base class goes last because the scene's graphics need its GL context until they are
    // freed.
    GLTest::TearDown();
}

void SceneTest::AddPng(std::string const& name, int w, int h, TRgba colour) {
    AddFile(name, WritePng(w, h, [colour](int, int) { return colour; }));
}

void SceneTest::AddMesh(std::string const& name, std::string const& description) {
    std::ofstream(name + ".txt") << description;
    std::string command = std::string("'") + QM_TOOLS_BIN_DIR + "/qmdcombo' '" + name + ".txt' '" + name +
                          ".dcombo' 2>/dev/null";
    // A failed assertion returns from this helper only, not from the test that called it. The
    // tool's own messages are discarded, so the description is printed to show which mesh failed.
    ASSERT_EQ(std::system(command.c_str()), 0) << description;
    std::ifstream in(name + ".dcombo", std::ios::binary);
    AddFile("quest/" + name + ".dcombo", std::string(std::istreambuf_iterator<char>(in), {}));
}

void SceneTest::AddStrings(std::string const& name, std::vector<std::pair<std::string, std::string>> const& rows) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n<Row><Cell><Data>LABEL</Data></Cell>"
                      "<Cell><Data>TEXT</Data></Cell></Row>\n";
    // Labels and texts go in unescaped, so they must already be valid as XML content.
    for (auto const& [label, text] : rows)
        xml += "<Row>\n<Cell><Data ss:Type=\"String\">" + label + "</Data></Cell>\n<Cell><Data ss:Type=\"String\">" +
               text + "</Data></Cell>\n</Row>\n";
    xml += "</Table></Worksheet></Workbook>\n";
    AddFile(name, xml);
}

void SceneTest::AddRoom() {
    AddPng("quest/a.png", 8, 8, Solid(255, 0, 0));
    AddPng("quest/a2.png", 8, 8, Solid(0, 255, 0));
    AddPng("quest/c.png", 8, 8, Solid(0, 0, 255));
    // The names tie the files together: "room" is the script's ground, "doorzone" is DOOR's halo,
    // and the string table carries the scene's name. Each rectangle is two triangles that share
    // the corners 0 and 2.
    AddMesh("room", "v 0 0\nv 600 0\nv 600 400\nv 0 400\nt 0 1 2\nt 0 2 3\n");
    AddMesh("doorzone", "v 100 100\nv 200 100\nv 200 200\nv 100 200\nt 0 1 2\nt 0 2 3\n");
    AddStrings("quest/strings_room.xml", {{"door_label", "Front door"}});
    AddFile("quest/room.lua", R"(
scene_spec = {
  bg_image = { "quest/a.png", { "quest/a2.png", 5, blend = 2 }, "", "quest/c.png" },
  ground = "room",
  actorlist = {
    { name = "HERO", command = function(self) self:SetMode(MODE.FOLLOWCLICKS) end },
    { name = "DOOR", halo = "doorzone", point_at_name = "door_label",
      on_click = function(by, door) clicked_by = by.name end },
  },
}
)");
}

std::string SceneTest::Run(tScene& scene, std::string const& code) {
    lua_State* L = scene.GetLua().state();
    if (!L) return "no Lua state";
    // A compile error and a runtime error both leave one message on the stack, so a single branch
    // reads it and pops it.
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") || lua_pcall(L, 0, 0, 0)) {
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    return std::string();
}

std::string SceneTest::Global(tScene& scene, char const* name) {
    lua_State* L = scene.GetLua().state();
    if (!L) return "no Lua state";
    lua_getglobal(L, name);
    // Nil and booleans are handled first because lua_tostring gives null for them. Numbers come
    // back as text, 1 as "1", and a table or function as "?". The text is copied before the pop,
    // after which Lua may free it.
    std::string text = lua_isnil(L, -1) ? "nil" : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                                                         : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_pop(L, 1);
    return text;
}

// Finds the text anywhere inside a single line, among the lines recorded since gSceneLog was last
// cleared.
bool SceneTest::Logged(std::string const& text) const {
    for (std::string const& line : gSceneLog)
        if (line.find(text) != std::string::npos) return true;
    return false;
}
