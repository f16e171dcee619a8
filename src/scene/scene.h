// tScene: one room of the adventure. It owns the room's background pictures, walk mesh, actors,
// camera, fades and its own Lua state, in which the room's scripts and the actors' coroutines
// run. The game keeps two scene slots: the main scene and an optional sub-scene (a close-up
// shown over it). Scripts never change scenes or open dialogs directly: they record requests
// (chain, sub-scene, return, game over, popup) that the next Update carries out between
// coroutine runs.
#pragma once

#include <memory>
#include <vector>

#include "actors/girlscene.h"
#include "actors/textspec.h"
#include "binding/baseobj.h"
#include "binding/zrenums.h"
#include "files/stringtable.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "graphics/drawspec.h"
#include "util/vector2.h"
#include "world/mesh.h"

class TAnimatedSprite;
class TAnimatedTexture;
class TScript;
class TSprite;
class TTextGraphic;
class tBGPlane;
class tGirl;

// Owns a text graphic, destroying it through TTextGraphic::Destroy.
struct tTextGraphicDeleter {
    void operator()(TTextGraphic* text) const;
};
using tTextGraphicPtr = std::unique_ptr<TTextGraphic, tTextGraphicDeleter>;

class tScene : public baseObj, public tGirlScene {
public:
    static tClassInfo civ;
    static baseObj* Factory();
    static void LuaAdd(zrLua& L);

    struct tPopupDef {
        str gfx;
        str title;
        str body;
    };

    tScene();
    ~tScene() override;

    // ---- loading (the second argument is accepted and not used) ----
    bool LoadSceneByName(str name, bool isSubScene = false);
    void DumpScene();
    bool IsLoaded() const { return !m_name.empty(); }
    str const& GetName() const { return m_name; }

    // Creates an actor from the description table on top of L's stack.
    tGirl* Spawn(zrLua& L, tVector2<float> pos);

    void SetAssetPath(str path);
    str const& GetAssetPath() const { return m_assetPath; }
    str ComputeAssetName(str const& name) const override;
    ZRRES LoadAtlas(str name);
    ZRRES LoadGround(str name);
    bool AddBGImage(str name, int layer, BLENDMODE blend);
    bool HasAtlasTexture(str const& frame) const override;
    bool AssignAtlasTexture(std::shared_ptr<TAnimatedSprite> sprite, str frame);
    void AssignAtlasTexture(str const& frame, std::shared_ptr<TAnimatedSprite> const& sprite) override;
    void InitializeText();
    void ReloadTextures();
    static void ValidateLua(zrLua& L, str file);

    // ---- stepping and drawing ----
    void Update();
    void Draw();
    void DrawOverHud();
    void DrawFade();
    void UpdateFade();
    void UpdateVolume();
    void ResetDrawEnvTransition();
    void UpdateDrawEnv();

    // ---- requests, carried out by the next Update ----
    void ChainTo(str name) { m_chainTo = name; }
    void ChainToSubScene(str name) { m_chainToSubScene = name; }
    void ReturnFromScene();
    void GameOver() { m_bGameOver = true; }
    void DoPopup(str gfx, str title, str body);
    str const& GetChainTo() const { return m_chainTo; }
    str const& GetChainToSubScene() const { return m_chainToSubScene; }
    bool IsGameOverPending() const { return m_bGameOver; }
    bool IsPopupPending() const { return m_bPopupPending; }
    tPopupDef const& GetPopup() const { return m_popup; }
    // On a sub-scene: the in-game window deletes it at the end of its step.
    bool IsCloseRequested() const { return m_bCloseSubScene; }
    void RequestClose() { m_bCloseSubScene = true; }
    // True when a sub-scene exists and is not this scene.
    bool HasSubScene() const;

    // ---- fade, music volume, draw-environment slide ----
    void SetFadeColor(TColor c) { m_fadeColor = c; }
    void SetFadeTarget(TColor c) { m_fadeTarget = c; }
    void SetFadeSpeed(float step) { m_fadeStep = step; }
    void SetFadeOverHud(bool on) { m_bFadeOverHud = on; }
    TColor GetFadeColor() const { return m_fadeColor; }
    void SetMusicVolumeCurrent(float v) { m_musicVolume = v; }
    void SetMusicVolumeTarget(float v) { m_musicVolumeTarget = v; }
    void SetMusicVolumeSpeed(float v) { m_musicVolumeSpeed = v; }
    bool IsMusicVolumeFadeDone() const { return m_musicVolume == m_musicVolumeTarget; }
    float GetMusicVolume() const { return m_musicVolume; }
    void SetDrawEnvSlidePos(float t) { m_drawEnvSlidePos = t; }
    void SetDrawEnvSlideSpeed(float s) { m_drawEnvSlideSpeed = s; }
    bool IsDrawEnvSlideDone() const { return m_drawEnvSlideSpeed == 0.0f; }
    TDrawSpec const& GetDrawEnv() const { return m_drawEnv; }

    // ---- camera and screen area ----
    void SetCameraPosition(tVector2<float> p);
    tVector2<float> GetCameraPosition() const override { return m_camera; }
    tVector2<float> GetShownCameraPosition() const override { return m_shownCamera; }
    void SetCameraMargin(tVector2<float> m) { m_cameraMargin = m; }
    tVector2<float> GetCameraMargin() const { return m_cameraMargin; }
    void SetCameraFollowActor(tGirl* actor) { m_pCameraActor = actor; }
    tGirl* GetCameraActor() const { return m_pCameraActor; }
    void SetScreenSize(tVector2<float> s) { m_screenSize = s; }
    void SetScreenPosition(tVector2<float> p) { m_screenPos = p; }
    tVector2<float> GetScreenSize() const { return m_screenSize; }
    tVector2<float> GetScreenPosition() const { return m_screenPos; }
    tVector2<float> WorldFromScreen(TPoint p) const;
    using tGirlScene::ScreenFromWorld;
    using tGirlScene::WorldFromScreen;
    TRect GetScreenRect() const override;
    TRect const& GetBounds() const { return m_bounds; }
    void SetTextBounds(TRect r) { m_textBounds = r; }
    TRect const& GetTextBounds() const { return m_textBounds; }

    // ---- perspective ----
    void SetRoomScale(float y0, float y1, float s0, float s1);
    float ComputeRoomScale(float y) const override;

    // ---- footsteps: the room's floor kind (the script's "SetFootsteps"), until it unloads ----
    void SetFootsteps(str kind) { m_footsteps = kind; }
    str GetFootsteps() const override { return m_footsteps; }

    // ---- input ----
    bool OnMouseDown(TPoint const& p);
    bool OnMouseUp(TPoint const& p);
    bool OnMouseMove(TPoint const& p);
    void ForceMouseUpdate();
    bool OnKeyDown(ZRKEY key);
    tGirl* CheckScreenPoint(tVector2<float> const& p) const;
    tGirl* CheckScreenPoint(TPoint const& point) override;
    tGirl* CheckWorldPoint(tVector2<float> const& w) const;
    void DepthSortNeeded() override { m_bDepthSortNeeded = true; }
    void DepthSortActors();
    bool InFollowClicksMode() const;
    bool AnyWaitingForClick() const;
    tVector2<float> GetClickedAtWorld() const { return m_clickedWorld; }
    tVector2<float> GetClickedAtScreen() const { return m_clickedScreen; }
    tVector2<float> GetCursorPos() const { return m_cursorPos; }
    void UpdateMouseCursor();
    void SetMode(MODE mode) { m_mode = mode; }
    MODE GetMode() const override { return m_mode; }

    // ---- hover text ----
    void AssignFloatText(str text, tVector2<float> pos, TColor const* color, TColor const* outline);
    void PositionFloatText(tVector2<float> pos);
    void GenerateFloatText(tVector2<float> pos);
    void ExternalDumpFloatText();
    tGirl* GetHoverActor() const { return m_pHoverActor; }
    TTextGraphic* GetFloatText() const { return m_pFloatText.get(); }
    TRect const& GetFloatBox() const { return m_floatBox; }
    tVector2<float> GetFloatTextPos() const { return m_floatTextPos; }
    // Where the hover text was drawn in the last frame: above the pointer, or below it where an
    // actor's words lay above; empty when it was left out.
    TRect const& GetShownFloatBox() const { return m_shownFloatBox; }

    // ---- conversation and choice list ----
    void CreateChoiceText(str const& text) override;
    void DumpChoiceText() override;
    bool IsChoiceDone() const override { return !m_pChoiceText; }
    TTextGraphic* GetChoiceText() const { return m_pChoiceText.get(); }
    void SetConversationMode(bool on, tGirl* actor);
    bool IsConversationMode() const override { return m_bConversationMode; }
    tGirl* GetConversationActor() const { return m_pConversationActor; }
    tGirl* GetChoiceActor() const override { return m_pConversationActor; }
    tTextSpec const* GetChoiceTextSpec() const override { return &m_saySpec; }
    bool IsBGConversationAborted() const override;
    void AbortBGConversation(bool b);

    // ---- strings ----
    str grabstring(str label);
    // grabstring, or the label itself when the text is empty.
    str localisestring(str const& label) const override;
    TStringTable& GetStrings() { return m_strings; }

    // ---- actors ----
    std::vector<tGirl*> const& GetActors() const override { return m_actors; }
    // The scene owns the actor from now on (Spawn calls it).
    void AddActor(tGirl* actor) override;
    tGirl* GetActorByName(char const* name) const;
    tGirl* GetActorByName(str const& name) const;
    void DumpActors();
    std::vector<tMesh*> const& GetZones() const override { return m_zones; }
    void ZapZone(str name);

    // ---- what the actors and the HUD use ----
    zrLua& GetLua() { return m_lua; }
    zrLua& GetLuaState() override { return m_lua; }
    zrLuaTable* GetSceneTable() override { return GetLuaObj(); }
    void PrepareLuaEnvironment(zrLua& L) override;
    tMesh* GetGroundMesh() const override { return m_ground.get(); }
    bool IsFadeDone() const override;
    TScript* GetScript() const { return m_pScript.get(); }
    tMesh& GetGround() { return *m_ground; }
    tMesh const& GetGround() const { return *m_ground; }
    tTextSpec& GetSaySpec() { return m_saySpec; }
    void SetSaySpec(tTextSpec const& spec);
    std::shared_ptr<TSprite> GetWorldSprites() override { return m_sprWorld; }
    std::shared_ptr<TSprite> GetScreenSprites() override { return m_sprScreen; }
    std::shared_ptr<TSprite> GetOverHudSprites() override { return m_sprOverHud; }
    std::vector<std::shared_ptr<tBGPlane>> const& GetPlanes() const { return m_planes; }
    std::vector<std::shared_ptr<TAnimatedTexture>> const& GetAtlases() const { return m_atlases; }
    // Game steps since program start (the in-game window's count).
    static int GetGameTime();

    // The shared speech table: the platform's strings and "quest/strings_shared.xml".
    static TStringTable s_SpeechTable;
    static bool s_SpeechTableLoaded;

private:
    // Script methods that differ from the native calls.
    void lf_AdjustBGVoxAlpha(float alpha);
    void lf_SetTextBoundsXY(int x, int y);
    void lf_SetTextBoundsLTRB(int l, int t, int r, int b);
    int lf_ModifySaySpec(zrLua& L);
    int lf_Spawn(zrLua& L);
    MODE lf_GetMode();
    void lf_PauseGame();
    void lf_QuitGame();
    void lf_QuitToLastMenu();
    void lf_DoInvAdd(str item, BAG bag);
    void lf_DisplayFlash(str movie);
    int lf_ConversationMode(zrLua& L);
    bool lf_IsBGConversationAborted();
    int lf_grabspeechline(zrLua& L);
    int lf_grabstring(zrLua& L);
    int lf_grabformattedstring(zrLua& L);
    int lf_SetCameraFollowActor(zrLua& L);
    tVector2<float> lf_GetCameraPosition();
    float lf_ComputeRoomScale(float y);

    tScene(tScene const&) = delete;
    tScene& operator=(tScene const&) = delete;

    void CarryOutRequests();
    void OpenSubScene(str const& name);
    void ChainToNow(str const& name);
    void FollowCameraActor();
    void ShowCamera();
    void DrawActorTexts(bool overHud);
    void DrawFloatText();
    // Whether the box lies over the words an actor is saying.
    bool CoversSpeech(TRect const& box) const;
    // The actor's effect has a sprite of its own in one of the holders' trees.
    bool IsPartyDrawnBySprite(tGirl const& actor) const;
    void StepActors();
    void RemoveExpired(size_t index);
    void UpdateDrawEnvSlide();
    void ShowPopup();
    // DumpScene, optionally leaving the sounds playing.
    void Unload(bool stopSounds);
    // On the main scene: stops the sound effects and the voice-over.
    void StopSceneSounds();
    // Loads the named scene into this empty scene; false, with the failure logged, when its
    // scripts fail or leave no description.
    bool LoadInto(str const& name);
    // Gives the scene its strings, holders, first atlas and a Lua state of its own.
    void PrepareForScripts(str const& name);
    // Runs the shared and the scene's script in the scene's state; the "scene_spec" table, or null.
    std::unique_ptr<zrLuaTable> RunSceneScripts(str const& scriptFile);
    void BuildFromDescription(zrLuaTable& spec, str const& scriptFile);
    // Gives the actors spawned before the scene's table existed their fields in it.
    void RegisterEarlyActors();
    // What a load replaces, exchanged with another scene: the loaded scene waits in a holder
    // while the new one is built here.
    void SwapContents(tScene& other);
    // What survives a load (fade, music, screen area, say spec, asset folder, requests), copied.
    void CopyKeptState(tScene const& other);
    void LoadAtlases(zrLuaTable& spec);
    void LoadBGImages(zrLuaTable& spec);
    void LoadGroundFromSpec(zrLuaTable& spec);
    void SpawnActorList(zrLuaTable& spec, str const& scriptFile);
    // Picks the choice-list line under the point; false when the point misses every line.
    bool PickChoice(TPoint const& p);

    bool m_bPopupPending = false;
    tPopupDef m_popup;
    std::shared_ptr<TAnimatedSprite> m_sprTextOverlay;
    tTextGraphicPtr m_pChoiceText;
    TDrawSpec m_drawEnv;
    float m_drawEnvSlidePos = 1.0f;
    float m_drawEnvSlideSpeed = 0.0f;
    tVector2<float> m_drawEnvSizeFrom{80, 60}, m_drawEnvSize{800, 600}, m_drawEnvBaseSize{800, 600};
    tVector2<float> m_drawEnvScale{1, 1}, m_drawEnvSizeTo{800, 600};
    tVector2<float> m_drawEnvPosFrom{640, 480}, m_drawEnvPos{0, 0}, m_drawEnvPosTo{0, 0};
    std::shared_ptr<TSprite> m_sprOverHud;
    std::shared_ptr<TSprite> m_sprScreen;
    std::shared_ptr<TSprite> m_sprWorld;
    str m_chainTo;
    str m_chainToSubScene;
    bool m_bConversationMode = false;
    bool m_bBGConversationAborted = false;
    tGirl* m_pConversationActor = nullptr;
    bool m_bGameOver = false;
    str m_assetPath;
    str m_name;
    TStringTable m_strings;
    bool m_bDepthSortNeeded = true;
    std::unique_ptr<tMesh> m_ground = std::make_unique<tMesh>();  // never null
    std::vector<tGirl*> m_actors;
    std::vector<tMesh*> m_zones;  // owned
    std::vector<std::shared_ptr<tBGPlane>> m_planes;
    std::unique_ptr<TScript> m_pScript;
    zrLua m_lua;
    tGirl* m_pCameraActor = nullptr;
    tVector2<float> m_cameraMargin{140, 140};
    tGirl* m_pHoverActor = nullptr;
    TRect m_bounds;
    TRect m_textBounds{10, 10, 790, 590};
    tVector2<float> m_camera{0, 0};
    tVector2<float> m_shownCamera{0, 0};  // the camera of the last frame drawn: what the pointer sees
    tVector2<float> m_screenSize{800, 600};
    tVector2<float> m_screenPos{0, 0};
    MODE m_mode = MODE::NONE;
    tTextGraphicPtr m_pFloatText;
    tVector2<float> m_floatTextPos{0, 0};
    TRect m_floatBox;
    TRect m_shownFloatBox;
    float m_roomY0 = 0, m_roomY1 = 600, m_roomScale0 = 1, m_roomScale1 = 1;
    tTextSpec m_saySpec;
    TColor m_fadeColor{0, 0, 0, 1};
    TColor m_fadeTarget{0, 0, 0, 0};
    float m_fadeStep = 0.025f;
    bool m_bFadeOverHud = false;
    std::vector<std::shared_ptr<TAnimatedTexture>> m_atlases;
    bool m_bCloseSubScene = false;
    float m_musicVolume = 1, m_musicVolumeTarget = 1, m_musicVolumeSpeed = 1;
    str m_footsteps;
    tVector2<float> m_clickedWorld{0, 0}, m_clickedScreen{0, 0}, m_cursorPos{0, 0};
};

// How a scene name becomes its script file and asset folder: the scene list installs it. Without
// one, or when it answers false, the name is the script file and the asset folder stays.
using tSceneFileLookup = bool (*)(str const& name, str& scriptFile, str& folder);
void SetSceneFileLookup(tSceneFileLookup lookup);

// The scene slots: each returns the address of its slot.
tScene** TheScene();
tScene** SubScene();
// The sub-scene slot when a sub-scene exists, else the main slot.
tScene** ActiveScene();

// Deletes the sub-scene, when there is one, and empties its slot.
void DumpSubScene();
// Unloads the main scene, when there is one, and forgets the cached voice-over sounds.
void DumpTheScene();

// An inventory item is in use.
bool InUseMode();

// The scene's part of every game Lua state: the hover-box, HUD-switch and helper functions
// ("GlobalLuaError", "SetToolTipFillColor", ... "MET_Count") and, when a main scene exists, the
// global "scene".
void AddSceneGlobalsToLua(zrLua& L);

// ---- the hover box ----
void DrawToolTipBox(TRect const& r);
void PushBoxBackOnScreen(TRect& box, TRect const& bounds);
bool GrabColorFromField(zrLuaTable& table, char const* field, TColor& out);
void SetToolTipFillColor(TColor c);
void SetToolTipEdgeColor(TColor c);
void SetToolTipMargins(int x, int y);

// "AdjustBGVoxAlpha" stores its value here; nothing reads it.
extern float g_BGVoxAlpha;
