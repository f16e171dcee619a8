// tScene: loading a scene from its Lua file (the description table "scene_spec": atlases,
// background pictures, walk mesh, actors) and unloading it again.
//
// The new scene is built in the scene object itself, with its own Lua state in place before its
// scripts run, so that "scene" is the new scene from the first line of its file. Meanwhile the
// scene that was loaded waits in a holder; a load that fails dumps what it built and puts the
// old scene back, so a scene that fails to load leaves the previous one intact.
#include "scene/scene.h"

#include <utility>

#include "actors/girl.h"
#include "animation/animatedsprite.h"
#include "animation/animatedtexture.h"
#include "audio/sfxmanager.h"
#include "binding/zrluaerror.h"
#include "engine/platform.h"
#include "files/file.h"
#include "gfx/bestref.h"
#include "graphics/sprite.h"
#include "lua/lualoader.h"
#include "lua/script.h"
#include "scene/backgroundplane.h"
#include "settings/metrics.h"
#include "text/textgraphic.h"
#include "util/zrlog.h"
#include "world/luaenvironment.h"
#include "world/tgamestate.h"

namespace {

// Runs a scene load in stages: LoadSceneByName parks the current contents, LoadInto resolves the
// file name, PrepareForScripts sets up strings, sprite roots and the Lua state, RunSceneScripts
// yields the description table, and BuildFromDescription turns it into atlases, pictures, ground
// and actors. Frames are looked up by name in the shared atlas list, so atlases have to be loaded
// before the pictures and actors that use them. SwapContents moves a scene's own contents between
// two objects, while CopyKeptState carries values such as fade and music volume across the change.
// Unload tears down a failed load, a replaced scene or, through DumpScene, the current one.
tSceneFileLookup gSceneFileLookup = nullptr;

constexpr char kSharedScript[] = "quest/shared.lua";
constexpr char kLayoutScript[] = "layout.lua";
constexpr char kSharedStrings[] = "quest/strings_shared.xml";
constexpr char kHudAtlas[] = "quest/hud/pieces.xml";

// The string of the table's entry i, or empty when it is no string.
str StringEntry(zrLuaTable const& table, int i) {
    // The strict type test matters because lua_tostring also accepts numbers, so an entry 7 would
    // otherwise come back as "7". The text goes into a str before the pop, as Lua guarantees the
    // pointer only while the value is on the stack.
    table.getfield(i);
    lua_State* L = table.state();
    str text = lua_type(L, -1) == LUA_TSTRING ? str(lua_tostring(L, -1)) : str();
    lua_pop(L, 1);
    return text;
}

// A handle on the global name, or null when it is no table.
std::unique_ptr<zrLuaTable> GlobalTable(zrLua& L, char const* name) {
    // On success the table is left on the stack for the handle to take over; only the failing path
    // pops it here.
    L.getglobal(name);
    if (!lua_istable(L.state(), -1)) {
        lua_pop(L.state(), 1);
        return nullptr;
    }
    return std::make_unique<zrLuaTable>(L.state(), name);
}

// Logs a value of a scene's description (on top of the stack) whose type its key does not take;
// nothing for a value that is not there.
void LogWrongType(str const& scene, char const* key, lua_State* L, char const* wanted) {
    // The value stays on the stack, so the caller still has to pop it after the message.
    if (lua_isnil(L, -1)) return;
    LOGFAIL("Scene %s: %s is a %s, not %s; it is ignored\n", scene.c_str(), key, luaL_typename(L, -1), wanted);
}

// Fills the static table that PrepareForScripts uses as the base for each scene's strings: the
// platform's strings first, then the shared file merged in. The flag is set even when the merge
// fails, so the file is tried once and not again at the next load.
void LoadSpeechTableOnce() {
    if (tScene::s_SpeechTableLoaded) return;
    TPlatform* platform = TPlatform::GetInstance();
    if (platform && platform->GetStringTable()) tScene::s_SpeechTable = *platform->GetStringTable();
    if (!tScene::s_SpeechTable.MergeStringTable(str(kSharedStrings)))
        LOGFAIL("No shared string table %s\n", kSharedStrings);
    tScene::s_SpeechTableLoaded = true;
}

}  // namespace

// With no lookup installed, or when it returns false, LoadInto takes the scene name itself as the
// script file and leaves the asset path as it is.
void SetSceneFileLookup(tSceneFileLookup lookup) { gSceneFileLookup = lookup; }

// ---- asset names ----

void tScene::SetAssetPath(str path) {
    // A leading slash is only logged; the path is stored all the same. ComputeAssetName joins path
    // and name without a separator, so a folder has to end in its own slash.
    if (!path.empty() && path[0] == '/') LOGFAIL("ASSERT: %s\n", "path[0] != '/'");
    m_assetPath = path;
}

// With the asset path "rooms/hall/", "./fx/a" gives "rooms/hall/fx/a", "door" gives
// "rooms/hall/door", and "quest/hud/pieces.xml" stays as it is. The "./" test has to come first,
// because such a name also contains a slash and would otherwise be returned unchanged.
str tScene::ComputeAssetName(str const& name) const {
    if (name.length() >= 2 && name[0] == '.' && name[1] == '/') return m_assetPath + str(name.c_str() + 2);
    if (name.find('/') != str::npos) return name;
    return m_assetPath + name;
}

ZRRES tScene::LoadAtlas(str name) {
    str file = ComputeAssetName(name);
    std::shared_ptr<TAnimatedTexture> atlas = BestAnimatedRef(file);
    if (!atlas) {
        LOGFAIL("Failed to load atlas %s\n", file.c_str());
        return ZR_FAIL;
    }
    // Lookups walk this list from the front, so when two atlases have a frame of the same name,
    // the one loaded first supplies it.
    m_atlases.push_back(atlas);
    return ZR_OK;
}

// Takes the name without its extension: "floor" under "rooms/hall/" loads
// "rooms/hall/floor.dcombo". LoadCombolist reports success as 0, which is turned into a ZRRES
// here.
ZRRES tScene::LoadGround(str name) {
    return m_ground->LoadCombolist(ComputeAssetName(name + ".dcombo")) == 0 ? ZR_OK : ZR_FAIL;
}

// A plain query: unlike AssignAtlasTexture, it does not set the atlas's current frame and does not
// log a miss.
bool tScene::HasAtlasTexture(str const& frame) const {
    for (auto const& atlas : m_atlases)
        if (BestFrameByName(atlas, frame) != kNoFrame) return true;
    return false;
}

// The first atlas that has the frame wins. A null sprite is allowed: the atlas is still switched
// to the frame and the result is true.
bool tScene::AssignAtlasTexture(std::shared_ptr<TAnimatedSprite> sprite, str frame) {
    for (auto const& atlas : m_atlases) {
        uint32_t index = BestFrameByName(atlas, frame);
        if (index == kNoFrame) continue;
        atlas->SetCurrentFrame(int32_t(index));
        if (sprite) {
            sprite->SetTexture(atlas);
            sprite->SetCurrentFrame(int32_t(index));
        }
        return true;
    }
    LOGFAIL("AssignAtlasTexture(%s) failed\n", frame.c_str());
    return false;
}

// The same lookup with its arguments the other way round; the result is dropped, so a miss shows
// only in the log.
void tScene::AssignAtlasTexture(str const& frame, std::shared_ptr<TAnimatedSprite> const& sprite) {
    AssignAtlasTexture(sprite, frame);
}

bool tScene::AddBGImage(str name, int layer, BLENDMODE blend) {
    // The two symbolic depths become the ordinary layers 0 and 600; other values pass through
    // unchanged.
    if (layer == DEPTH_BACKMOST) layer = 0;
    else if (layer == DEPTH_FRONTMOST) layer = 600;
    // A name is first tried as an atlas frame, and only if no atlas has it is it loaded as a
    // picture file of its own. A frame therefore hides a file of the same name.
    for (auto const& atlas : m_atlases) {
        uint32_t index = BestFrameByName(atlas, name);
        if (index == kNoFrame) continue;
        atlas->SetCurrentFrame(int32_t(index));
        m_bounds.Union(m_bounds, atlas->GetBoundingBox(int32_t(index)));
        std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(layer);
        sprite->SetTexture(atlas);
        sprite->SetCurrentFrame(int32_t(index));
        sprite->mDrawSpec = TDrawSpec(TVec2(0, 0), 1, 1, 0);
        sprite->mDrawSpec.mBlendMode = blend;
        if (m_sprWorld) m_sprWorld->AddChild(sprite);
        return true;
    }
    auto plane = std::make_shared<tBGPlane>();
    plane->SetBlendMode(blend);
    // A picture that fails to load returns before it reaches m_planes or the bounds, so it leaves
    // no trace in the scene.
    if (!plane->LoadFile(ComputeAssetName(name), layer)) return false;
    m_planes.push_back(plane);
    tBGPlane::tRectI const& r = plane->GetRect();
    // The plane counts from the origin with its full size, and the bounds only grow: a union of
    // 800 by 600 with 1024 by 500 gives 1024 by 600.
    m_bounds.Union(m_bounds, TRect(0, 0, r.w, r.h));
    if (m_sprWorld) plane->AddPartsToSpriteHolder(m_sprWorld);
    return true;
}

// Needs the atlas with the frame "text_overlay" and the screen root in place, which is why
// PrepareForScripts calls it after both. Without the frame the overlay sprite is still created, so
// m_sprTextOverlay is set either way.
void tScene::InitializeText() {
    m_sprTextOverlay = TAnimatedSprite::Create(2000);
    if (!AssignAtlasTexture(m_sprTextOverlay, str("text_overlay")))
        LOGFAIL("Failed to get text_overlay.png frame\n");
    m_sprTextOverlay->mDrawSpec = TDrawSpec(TVec2(0, 0), 1, 1, 0);
    m_sprTextOverlay->SetVisible(false);
    if (m_sprScreen) m_sprScreen->AddChild(m_sprTextOverlay);
}

// Covers planes loaded from files and the actors. Pictures that AddBGImage made from an atlas
// frame are not in m_planes, so this pass does not touch them.
void tScene::ReloadTextures() {
    for (auto const& plane : m_planes) {
        plane->ReloadFile();
        if (m_sprWorld) plane->AddPartsToSpriteHolder(m_sprWorld);
    }
    for (tGirl* actor : m_actors)
        if (actor) actor->ReloadTextures();
}

// The leading :: picks the global function; without it the method would call itself.
void tScene::PrepareLuaEnvironment(zrLua& L) { ::PrepareLuaEnvironment(L); }

// Finds the error text for a script that RunScript has already reported as failed, by loading the
// file again and running it. Statements before the failing one are thus executed a second time in
// the same state.
void tScene::ValidateLua(zrLua& L, str file) {
    TFile f;
    if (!f.Open(file, kFileRead)) {
        LOGFAIL("Couldn't open %s\n", file.c_str());
        return;
    }
    unsigned long size = f.Size();
    std::string buffer(size, '\0');
    if (f.Read(buffer.data(), size) < size) {
        LOGFAIL("Couldn't read %s\n", file.c_str());
        return;
    }
    if (L.loadbuffer(buffer.data(), buffer.size(), file.c_str()) != 0) {
        // A Lua error value need not be a string, in which case lua_tostring gives null; the test
        // below turns that into an empty message.
        char const* message = lua_tostring(L.state(), -1);
        GlobalLuaError("script load", str(message ? message : ""));
        lua_pop(L.state(), 1);
        return;
    }
    if (qmLuaPCall(L.state(), 0, 0, 0) != 0) {
        char const* message = lua_tostring(L.state(), -1);
        GlobalLuaError("script execute", str(message ? message : ""));
        lua_pop(L.state(), 1);
    }
}

// ---- loading ----

bool tScene::LoadSceneByName(str name, bool) {
    // The loaded scene waits in a holder while the new one is built here, at the address it
    // keeps, so everything the new scene's file does to "scene" while it runs stays with the
    // new scene. A load that fails puts the old scene back as it was.
    tScene loaded;
    // SwapContents does not touch the kept values, so the holder needs its own copy of them before
    // anything changes. The failure path copies them back from there.
    loaded.CopyKeptState(*this);
    SwapContents(loaded);
    // PrepareForScripts sets this game value to 0, so it is remembered here for the failure path.
    int const oldCanReturn = gGamestate.Get("canreturnfromscene");
    if (!LoadInto(name)) {
        LOGFAIL("Scene %s not loaded; the scene stays as it was\n", name.c_str());
        m_name = str();  // its metrics never began
        Unload(false);
        SwapContents(loaded);
        // Undoes what the failed load did to the kept values, for example the asset path LoadInto
        // set or a scene its scripts asked to chain to.
        CopyKeptState(loaded);
        gGamestate.Set("canreturnfromscene", oldCanReturn);
        return false;
    }
    // The old scene is unloaded in its own place, then the new one comes back.
    SwapContents(loaded);
    // Actors keep the scene pointer AddActor gave them, and SwapContents does not change it, so
    // the old ones are destroyed while this object holds them again. Passing false leaves the
    // sounds alone, as the new scene's file may have started some already.
    Unload(false);
    SwapContents(loaded);
    TPlatform::ReleaseFreeMemory();  // what the load and the old scene freed
    // Comes after the old scene's Unload, which reports the end of that scene, so the metrics see
    // one scene end before the next begins.
    MET_BeginScene(name);
    gNeedMouseUpdate = true;  // the new room's label and cursor for the pointer where it is
    return true;
}

// Fails only when a script fails or scene_spec is no table. A missing atlas, picture or ground is
// logged on the way and the scene still counts as loaded.
bool tScene::LoadInto(str const& name) {
    str scriptFile = name;
    str listedFile, listedFolder;
    if (gSceneFileLookup && gSceneFileLookup(name, listedFile, listedFolder)) {
        scriptFile = listedFile;
        SetAssetPath(listedFolder);
    }
    // The old scene's sounds stop and its cached voice files go before the new scripts run, so
    // sounds that the new scene's file starts keep playing.
    StopSceneSounds();
    g_SFXManager.DumpVox();
    ResetDrawEnvTransition();
    // Set before the scripts run, because the failure messages of the later stages quote it.
    m_name = name;
    PrepareForScripts(name);
    std::unique_ptr<zrLuaTable> spec = RunSceneScripts(scriptFile);
    if (!spec) return false;
    BuildFromDescription(*spec, scriptFile);
    return true;
}

void tScene::PrepareForScripts(str const& name) {
    LoadSpeechTableOnce();
    // The scene's own strings are merged into a copy, so they do not pile up in the shared table
    // from one scene to the next.
    m_strings = s_SpeechTable;
    str const stringFile = ComputeAssetName("strings_" + name + ".xml");
    if (!m_strings.MergeStringTable(stringFile))
        LOGIT("No string table %s for scene %s\n", stringFile.c_str(), name.c_str());
    m_strings.mQuiet = true;
    // Cleared before the scripts run, so a value that they set themselves stands.
    gGamestate.Set("canreturnfromscene", 0);

    m_camera = {0, 0};
    m_shownCamera = {0, 0};
    m_cameraMargin = {140, 140};
    // The roots have to exist before anything is hung on them: InitializeText adds to the screen
    // root, and AddBGImage adds to the world root.
    m_sprOverHud = TSprite::Create(0);
    m_sprScreen = TSprite::Create(0);
    m_sprWorld = TSprite::Create(0);
    // Loaded first because InitializeText takes its overlay frame from it; it also comes first in
    // later lookups by name.
    LoadAtlas(str(kHudAtlas));
    InitializeText();

    m_pScript = std::make_unique<TScript>(nullptr);
    // m_lua refers to the state that m_pScript holds, so it must not be used once the script
    // object is gone; Unload clears it first.
    m_lua.assign(m_pScript->GetState(), false);
    m_lua.openlibs();
    ::PrepareLuaEnvironment(m_lua);
}

// The scripts run in one Lua state, so globals set by the shared script and the layout are there
// for the scene's file. The first failure ends the load with null, after ValidateLua has reported
// the error.
std::unique_ptr<zrLuaTable> tScene::RunSceneScripts(str const& scriptFile) {
    if (!m_pScript->RunScript(str(kSharedScript))) {
        LOGFAIL("%s failed\n", kSharedScript);
        ValidateLua(m_lua, str(kSharedScript));
        return nullptr;
    }
    // The room's layout table (where its props and doors stand, as the art was drawn) comes
    // before its script, which places them from it; a room without one places its own.
    str const layoutFile = ComputeAssetName(str(kLayoutScript));
    if (qmLuaResourceExists(layoutFile) && !m_pScript->RunScript(layoutFile)) {
        LOGFAIL("%s failed; scene %s is not loaded\n", layoutFile.c_str(), m_name.c_str());
        ValidateLua(m_lua, layoutFile);
        return nullptr;
    }
    if (!m_pScript->RunScript(scriptFile)) {
        LOGFAIL("FILENAME %s failed\n", scriptFile.c_str());
        ValidateLua(m_lua, scriptFile);
        return nullptr;
    }
    std::unique_ptr<zrLuaTable> spec = GlobalTable(m_lua, "scene_spec");
    if (!spec) LOGFAIL("%s: scene_spec wasn't a table\n", scriptFile.c_str());
    return spec;
}

void tScene::BuildFromDescription(zrLuaTable& spec, str const& scriptFile) {
    // The bounds start empty and grow as LoadBGImages adds pictures. This runs after the scene's
    // file, so a screen size or position set while that file ran is replaced here.
    m_bounds = TRect(0, 0, 0, 0);
    m_screenSize = {800, 600};
    m_screenPos = {0, 0};
    LoadAtlases(spec);
    LoadBGImages(spec);
    LoadGroundFromSpec(spec);

    if (GetLuaObj()) LOGFAIL("ASSERT: %s\n", "GetLuaObj() == NULL");
    else CreateLuaObj(m_lua);
    // From here on "scene" is this object's own table. For a sub-scene the name changes its
    // meaning at this point, since AddSceneGlobalsToLua had set it to the main scene.
    PushLuaObj(m_lua);
    m_lua.setglobal("scene");
    m_ground->CreateLuaObj(m_lua);
    if (GetLuaObj()) GetLuaObj()->setfield("mesh", m_ground->GetLuaObj());
    RegisterEarlyActors();

    SpawnActorList(spec, scriptFile);
}

// Actors spawned while the scene's file ran came before the scene table existed, so they are
// entered under their names now. A field that already exists is kept: of two early actors with the
// same name, the first gets it.
void tScene::RegisterEarlyActors() {
    zrLuaTable* table = GetLuaObj();
    if (!table) return;
    for (tGirl* actor : m_actors) {
        char const* name = actor ? actor->GetNameC() : nullptr;
        if (name && *name && actor->GetLuaObj() && !table->hasfield(name)) table->setfield(name, actor->GetLuaObj());
    }
}

// Calling it twice restores both objects. Only the contents change places: actors keep the scene
// pointer they had, so contents left in the other object are merely parked there. A new member
// that belongs to one scene needs a line here, or a failed load would not restore it.
void tScene::SwapContents(tScene& other) {
    using std::swap;
    SwapLuaObj(other);
    swap(m_bPopupPending, other.m_bPopupPending);
    swap(m_popup, other.m_popup);
    swap(m_sprTextOverlay, other.m_sprTextOverlay);
    swap(m_pChoiceText, other.m_pChoiceText);
    swap(m_drawEnv, other.m_drawEnv);
    swap(m_drawEnvSlidePos, other.m_drawEnvSlidePos);
    swap(m_drawEnvSlideSpeed, other.m_drawEnvSlideSpeed);
    swap(m_drawEnvSizeFrom, other.m_drawEnvSizeFrom);
    swap(m_drawEnvSize, other.m_drawEnvSize);
    swap(m_drawEnvBaseSize, other.m_drawEnvBaseSize);
    swap(m_drawEnvScale, other.m_drawEnvScale);
    swap(m_drawEnvSizeTo, other.m_drawEnvSizeTo);
    swap(m_drawEnvPosFrom, other.m_drawEnvPosFrom);
    swap(m_drawEnvPos, other.m_drawEnvPos);
    swap(m_drawEnvPosTo, other.m_drawEnvPosTo);
    swap(m_sprOverHud, other.m_sprOverHud);
    swap(m_sprScreen, other.m_sprScreen);
    swap(m_sprWorld, other.m_sprWorld);
    swap(m_bConversationMode, other.m_bConversationMode);
    swap(m_bBGConversationAborted, other.m_bBGConversationAborted);
    swap(m_pConversationActor, other.m_pConversationActor);
    swap(m_name, other.m_name);
    swap(m_strings, other.m_strings);
    swap(m_bDepthSortNeeded, other.m_bDepthSortNeeded);
    swap(m_ground, other.m_ground);
    swap(m_actors, other.m_actors);
    swap(m_zones, other.m_zones);
    swap(m_planes, other.m_planes);
    swap(m_pScript, other.m_pScript);
    // The state pointers are exchanged by hand through assign, in step with the script objects
    // that hold the states.
    lua_State* const state = m_lua.state();
    m_lua.assign(other.m_lua.state(), false);
    other.m_lua.assign(state, false);
    swap(m_pCameraActor, other.m_pCameraActor);
    swap(m_cameraMargin, other.m_cameraMargin);
    swap(m_pHoverActor, other.m_pHoverActor);
    swap(m_bounds, other.m_bounds);
    swap(m_camera, other.m_camera);
    swap(m_shownCamera, other.m_shownCamera);
    swap(m_mode, other.m_mode);
    swap(m_pFloatText, other.m_pFloatText);
    swap(m_floatTextPos, other.m_floatTextPos);
    swap(m_floatBox, other.m_floatBox);
    swap(m_roomY0, other.m_roomY0);
    swap(m_roomY1, other.m_roomY1);
    swap(m_roomScale0, other.m_roomScale0);
    swap(m_roomScale1, other.m_roomScale1);
    swap(m_atlases, other.m_atlases);
    swap(m_clickedWorld, other.m_clickedWorld);
    swap(m_clickedScreen, other.m_clickedScreen);
}

// These values run on across a scene change, so a fade or a music ramp in progress is not cut off
// by a load. LoadSceneByName uses the copy both ways: to save them and to restore them after a
// failure.
void tScene::CopyKeptState(tScene const& other) {
    m_fadeColor = other.m_fadeColor;
    m_fadeTarget = other.m_fadeTarget;
    m_fadeStep = other.m_fadeStep;
    m_bFadeOverHud = other.m_bFadeOverHud;
    m_musicVolume = other.m_musicVolume;
    m_musicVolumeTarget = other.m_musicVolumeTarget;
    m_musicVolumeSpeed = other.m_musicVolumeSpeed;
    m_screenSize = other.m_screenSize;
    m_screenPos = other.m_screenPos;
    m_textBounds = other.m_textBounds;
    m_saySpec = other.m_saySpec;
    m_assetPath = other.m_assetPath;
    m_chainTo = other.m_chainTo;
    m_chainToSubScene = other.m_chainToSubScene;
    m_bGameOver = other.m_bGameOver;
    m_bCloseSubScene = other.m_bCloseSubScene;
    m_cursorPos = other.m_cursorPos;
}

void tScene::LoadAtlases(zrLuaTable& spec) {
    spec.getfield("atlas");
    lua_State* L = spec.state();
    if (lua_type(L, -1) == LUA_TSTRING) {
        str name(lua_tostring(L, -1));
        lua_pop(L, 1);
        if (!name.empty()) LoadAtlas(name);
        return;
    }
    if (!lua_istable(L, -1)) {
        LogWrongType(m_name, "atlas", L, "a string or a table");
        lua_pop(L, 1);
        return;
    }
    zrLuaTable atlases(L, "atlas");
    // An entry that is no string comes back empty from StringEntry and is skipped; the rest of the
    // list still loads.
    for (int i = 1, n = atlases.getn(); i <= n; ++i) {
        str name = StringEntry(atlases, i);
        if (!name.empty()) LoadAtlas(name);
    }
}

void tScene::LoadBGImages(zrLuaTable& spec) {
    spec.getfield("bg_image");
    lua_State* L = spec.state();
    if (lua_type(L, -1) == LUA_TSTRING) {
        str name(lua_tostring(L, -1));
        lua_pop(L, 1);
        // A single picture gets layer 1, the same as the first entry of a list.
        AddBGImage(name, 1, BLENDMODE_NORMAL);
        return;
    }
    if (!lua_istable(L, -1)) {
        LogWrongType(m_name, "bg_image", L, "a string or a table");
        lua_pop(L, 1);
        return;
    }
    zrLuaTable images(L, "bg_image");
    // A plain string takes its position as its layer, so {"sky", "trees"} puts sky on 1 and trees
    // on 2. A table entry names its own layer: {"fog", 50} goes on 50 wherever it stands in the
    // list.
    for (int i = 1;; ++i) {
        images.getfield(i);
        int type = lua_type(L, -1);
        if (type == LUA_TSTRING) {
            str name(lua_tostring(L, -1));
            lua_pop(L, 1);
            AddBGImage(name, i, BLENDMODE_NORMAL);
            continue;
        }
        // The nil after the last entry ends the loop here without a message. A value of another
        // type is logged and ends the list too, so entries after it are not loaded.
        if (type != LUA_TTABLE) {
            LogWrongType(m_name, "an entry of bg_image", L, "a string or a table");
            lua_pop(L, 1);
            break;
        }
        zrLuaTable entry(L, "bg_image entry");
        str name = StringEntry(entry, 1);
        if (name.empty()) break;
        entry.getfield(2);
        int layer = zrLua(L).tointeger(-1);
        lua_pop(L, 1);
        entry.getfield("blend");
        BLENDMODE blend = static_cast<BLENDMODE>(zrLua(L).tointeger(-1));
        lua_pop(L, 1);
        AddBGImage(name, layer, blend);
    }
}

void tScene::LoadGroundFromSpec(zrLuaTable& spec) {
    spec.getfield("ground");
    lua_State* L = spec.state();
    if (lua_type(L, -1) == LUA_TSTRING) {
        str ground(lua_tostring(L, -1));
        if (LoadGround(ground) != ZR_OK) LOGFAIL("LoadGround(%s) failed\n", ground.c_str());
    } else {
        LogWrongType(m_name, "ground", L, "a string");
        LOGFAIL("No ground string or table detected\n");
        // Unless the scene's own code loaded one, there is no floor.
        if (m_ground->GetPolys().empty()) m_ground->MarkMissing();
    }
    lua_pop(L, 1);
}

// Runs last, when atlases, ground and the scene's Lua table are ready for the actors.
void tScene::SpawnActorList(zrLuaTable& spec, str const& scriptFile) {
    spec.getfield("actorlist");
    lua_State* L = spec.state();
    if (!lua_istable(L, -1)) {
        LogWrongType(m_name, "actorlist", L, "a table");
        lua_pop(L, 1);
        LOGFAIL("No actor defined in %s\n", scriptFile.c_str());
        return;
    }
    zrLuaTable actors(L, "actorlist");
    for (int i = 1, n = actors.getn(); i <= n; ++i) {
        // Spawn reads the description from the top of the stack, so nothing may be pushed between
        // these two calls.
        actors.getfield(i);
        tGirl* actor = Spawn(m_lua, {0, 0});
        // The camera follows the first listed actor unless the scene's file has already chosen
        // one. If that first spawn gives null, later entries do not take its place.
        if (i == 1 && !m_pCameraActor) m_pCameraActor = actor;
    }
}

tGirl* tScene::Spawn(zrLua& L, tVector2<float> pos) { return SpawnGirl(*this, L, pos); }

// The scene owns the actor from here on, and DumpActors deletes it. An actor must not be added
// twice, or it would be deleted twice.
void tScene::AddActor(tGirl* actor) {
    if (!actor) return;
    actor->SetScene(this);
    m_actors.push_back(actor);
    m_bDepthSortNeeded = true;
}

// ---- unloading ----

void tScene::DumpScene() { Unload(true); }

void tScene::StopSceneSounds() {
    // Sounds are shared by the whole game, so only the main scene may stop them; a closing
    // sub-scene must not silence the room behind it.
    if (*TheScene() != this) return;
    g_SFXManager.KillSFX();
    g_SFXManager.KillVox();
}

void tScene::Unload(bool stopSounds) {
    // An empty name means that no scene was begun for the metrics, so none is ended.
    if (!m_name.empty()) {
        MET_EndScene(m_name);
        m_name = str();
    }
    m_bPopupPending = false;
    m_mode = MODE::NONE;
    m_footsteps = str();
    m_planes.clear();
    // The mesh, the actors and the scene each give up their Lua objects while the state still
    // exists. Only then is m_lua cleared and the script object that holds the state destroyed;
    // resetting it earlier would leave them working on a dead state.
    m_ground->DumpLuaObj();
    for (tMesh* zone : m_zones) delete zone;
    m_zones.clear();
    m_ground->Dump();
    DumpActors();
    DumpLuaObj();
    m_lua.assign(nullptr, false);
    m_pScript.reset();
    if (stopSounds) StopSceneSounds();
    m_bConversationMode = false;
    m_bBGConversationAborted = false;
    m_pFloatText.reset();
    m_pChoiceText.reset();
    // Back to a neutral room scale: 1 at both ends of the range from 0 to 600.
    m_roomY0 = 0;
    m_roomY1 = 600;
    m_roomScale0 = 1;
    m_roomScale1 = 1;
    m_atlases.clear();
    m_camera = {0, 0};
    m_shownCamera = {0, 0};
    m_cameraMargin = {140, 140};
    m_clickedWorld = {0, 0};
    m_clickedScreen = {0, 0};
}

void tScene::DumpActors() {
    for (tGirl*& actor : m_actors) {
        delete actor;
        // Each entry is nulled as its actor goes, so code that walks the list during a later
        // deletion finds null instead of a dangling pointer.
        actor = nullptr;
    }
    m_actors.clear();
    // These three point into the list just deleted and own nothing, so they are only cleared.
    m_pConversationActor = nullptr;
    m_pCameraActor = nullptr;
    m_pHoverActor = nullptr;
}
