// The scene list and the start modes.
#include "frontend/scenelist.h"

#include <memory>

#include "frontend/frontendscript.h"
#include "gfx/cursormanager.h"
#include "lua/script.h"
#include "scene/scene.h"
#include "settings/awardsmanager.h"
#include "settings/settings.h"
#include "util/zrlog.h"
#include "world/tgamestate.h"

// Runs the scene list script in a temporary Lua state and turns its tables into g_SceneDescs and
// cursor definitions, then installs LookUpSceneFile for the scene loader. The start modes build on
// that list: a new game goes through LoadSceneNumber(0), a saved one takes its scene name from
// gGamestate, and both end in LoadMainSceneByName. InitializeSceneNames therefore has to run
// before a new game can start.
std::vector<tSceneDesc> g_SceneDescs;
int gCurrentScene = 0;

namespace {

char const* const kSceneListFile = "quest/scenelist.lua";
tSceneLoader gSceneLoader = nullptr;

// A string or number field as its text; anything else is empty.
str TextAt(lua_State* L, int table, int i) {
    lua_rawgeti(L, table, i);
    str text = lua_isstring(L, -1) ? str(lua_tostring(L, -1)) : str();
    lua_pop(L, 1);
    return text;
}

// A missing or non-numeric field reads as 0, because lua_tonumber returns 0 for it; a cursor entry
// without coordinates gets the hot spot (0, 0).
float NumberAt(lua_State* L, int table, int i) {
    lua_rawgeti(L, table, i);
    float value = float(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return value;
}

// A plain entry "intro" serves as both id and name in "quest/", giving "quest/intro.lua". A table
// holds id, folder, name in that order: {"Park", "quest/park/", "gate"} gives
// "quest/park/gate.lua". The first entry of another type, nil included, ends the list, so entries
// after a gap are not read.
void ReadSceneList(lua_State* L) {
    g_SceneDescs.clear();
    lua_getglobal(L, "scenelist");
    if (!lua_istable(L, -1)) {
        LOGFAIL("scenelist wasn't a table\n");
    } else {
        // An absolute index stays valid while the loop pushes entries; a negative one would shift
        // with each push.
        int list = lua_gettop(L);
        for (int i = 1;; ++i) {
            lua_rawgeti(L, list, i);
            int type = lua_type(L, -1);
            if (type == LUA_TSTRING || type == LUA_TNUMBER) {
                str text(lua_tostring(L, -1));
                g_SceneDescs.push_back(tSceneDesc{text, text, str("quest/")});
            } else if (type == LUA_TTABLE) {
                int entry = lua_gettop(L);
                g_SceneDescs.push_back(tSceneDesc{TextAt(L, entry, 1), TextAt(L, entry, 3), TextAt(L, entry, 2)});
            } else {
                lua_pop(L, 1);
                break;
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    SetFrontEndNumber("kSceneCount", double(g_SceneDescs.size()));
}

// Each entry is {name, image stem, x, y}; the stem "arrow" names the images "arrow.hw" and
// "arrow.sw". Reading stops at the first entry that is not a table.
void ReadCursorList(lua_State* L) {
    lua_getglobal(L, "cursorlist");
    if (!lua_istable(L, -1)) {
        LOGFAIL("No cursorlist table\n");
        lua_pop(L, 1);
        return;
    }
    int list = lua_gettop(L);
    for (int i = 1;; ++i) {
        lua_rawgeti(L, list, i);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        int entry = lua_gettop(L);
        str stem = TextAt(L, entry, 2);
        gCursorManager.AddCursorDef(TextAt(L, entry, 1), stem + ".hw", stem + ".sw",
                                    tVector2<float>(NumberAt(L, entry, 3), NumberAt(L, entry, 4)));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

bool LoadCurrentPlayersGame() {
    // A player without a saved game starts from an empty game state.
    lf_LoadGame();
    return true;
}

}  // namespace

void InitializeSceneNames() {
    auto script = std::make_unique<TScript>();
    if (!script->RunScript(kSceneListFile)) {
        LOGFAIL("RunScript failed\n");
        return;
    }
    // The state belongs to the script object, so everything needed from it must be read before
    // this function returns.
    lua_State* L = script->GetState();
    gAwardsManager.InitializeAwardInfo(L);
    ReadSceneList(L);
    ReadCursorList(L);
    SetSceneFileLookup(&LookUpSceneFile);
}

bool LookUpSceneFile(str const& name, str& scriptFile, str& folder) {
    tSceneDesc const* desc = FindSceneDesc(name);
    if (!desc) return false;
    scriptFile = desc->GetFullPathFilename();
    folder = desc->folder;
    return true;
}

tSceneDesc const* FindSceneDesc(str const& name) {
    // Names must match exactly, and the first of two equal names wins. The result points into
    // g_SceneDescs, so it must not be kept across a new reading of the list.
    for (tSceneDesc const& desc : g_SceneDescs)
        if (desc.name == name) return &desc;
    return nullptr;
}

bool LoadSceneNumber(int index) {
    if (index < 0 || index >= int(g_SceneDescs.size())) {
        LOGFAIL("LoadSceneNumber(%d): no such scene\n", index);
        return false;
    }
    gCurrentScene = index;
    str name = g_SceneDescs[size_t(index)].name;
    gGamestate.SetScene(name, true);
    return LoadMainSceneByName(name);
}

bool StartNewGame() {
    gGamestate.clear();
    // The state is cleared first because LoadSceneNumber records the new scene in it. Saving waits
    // for a successful load, so lf_SaveGame is not called for a game whose first scene failed.
    if (!LoadSceneNumber(0)) return false;
    lf_SaveGame();
    return true;
}

bool LoadDefaultGame() {
    // Must come first: the scene name below is read from the game state this call fills.
    LoadCurrentPlayersGame();
    return LoadMainSceneByName(gGamestate.GetCurrentScene());
}

bool StartActivityMode() { return LoadCurrentPlayersGame(); }

void InstallStartModes() {
    tStartModeHandlers handlers;
    handlers.startNewGame = &StartNewGame;
    handlers.loadDefaultGame = &LoadDefaultGame;
    handlers.startActivityMode = &StartActivityMode;
    handlers.isSavedGamePresent = &lf_IsSavedGamePresent;
    SetStartModeHandlers(handlers);
}

void SetSceneLoader(tSceneLoader loader) { gSceneLoader = loader; }

bool LoadMainSceneByName(str const& name) {
    // Checked before TheScene, so a replacement loader works even without a main scene.
    if (gSceneLoader) return gSceneLoader(name);
    tScene* scene = *TheScene();
    if (!scene) {
        LOGFAIL("No main scene to load scene %s\n", name.c_str());
        return false;
    }
    return scene->LoadSceneByName(name, false);
}
