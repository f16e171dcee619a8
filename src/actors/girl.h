// tGirl: the actor. Every character and every prop in a scene is one tGirl.
//
// It owns a Lua table in its scene's Lua state and a coroutine that runs its behaviour, resumed
// when one of the RESUME conditions it yielded holds; it walks on the scene's walk mesh, turns by
// 45-degree notches, shows an animated sprite or an image chosen from motion, facing and speech,
// speaks in text boxes and bubbles and may carry a particle effect and a click zone ("halo").
//
// The scene calls, per 16 ms step: Update() for every actor, then deletes the actors whose
// IsExpired() is set (never while their code runs); per drawn frame: UpdateImage() and
// UpdateTextBubble() before the sprite tree is drawn, DrawTextA() and DrawParty() after it,
// and Draw() for the zone's debug outline. Clicks go to OnMouseDown / OnMouseUp / OnMouseMove
// (girlinteract.cpp holds what a click on a thing does).
#pragma once

#include <memory>
#include <vector>

#include "actors/textspec.h"
#include "binding/baseobj.h"
#include "binding/zrenums.h"
#include "binding/zrlua.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "util/vector2.h"

class tGirlScene;
class tMesh;
class TSprite;
class TAnimatedSprite;
class TTextSprite;
class TTexture;
class TFxSprite;
class TLuaParticleSystem;
class TDrawSpec;

// Direction helpers of the scene's angle convention: the angle of (dx, dy) is atan2(dy, -dx),
// 0 pointing West and pi/2 South.
DIR Dir8FromAngle(float angle);
DIR Dir4FromAngle(float angle);
DIR DirFromVector(tVector2<float> const& v);
float AngleFromVector(tVector2<float> const& v);
DIR MirrorDir(DIR d);
char const* DirName(DIR d);

// Debug outlines in screen pixels: a line, and a closed rectangle.
void LineDraw(tVector2<float> const& a, tVector2<float> const& b, TColor32 color);
void BoxDraw(TRect const& r, TColor32 color);

class tGirl : public baseObj {
public:
    struct tAnimName {
        str m_name;
        str m_file;
    };

    static tClassInfo civ;
    static baseObj* Factory();
    static void LuaAdd(zrLua& L);
    // A new actor with its object table in L (left on L's stack).
    static tGirl* SuperFactory(zrLua& L);

    tGirl();
    ~tGirl() override;
    virtual void Draw();

    // Scene binding.
    void SetScene(tGirlScene* scene) { m_scene = scene; }
    tGirlScene* GetScene() const { return m_scene; }

    // Names.
    void SetName(str name) { m_name = name; }
    str GetNameStr() const;
    char const* GetNameC() const { return m_name.c_str(); }

    // Coroutine and resume conditions.
    lua_State* GenerateThread();
    // Resumes the coroutine with nargs values from its stack and reads what it yielded.
    void ResumeHelper(int nargs);
    // Runs the function on top of from's stack (taken off it) in the coroutine, with the actor's
    // table as its argument, up to its first yield.
    void StartBehaviour(zrLua& from);
    void RunScript(RESUME code);
    RESUME IsTimeToRunScript();
    void Signal();
    void CallPointAtFn(bool shown);
    uint32_t GetResumeMask() const { return m_resumeMask; }
    lua_State* GetThread() const { return m_thread.state(); }

    // The step and its removal.
    void Update();
    void Expire() { m_bExpired = true; }
    bool IsExpired() const { return m_bExpired; }

    // Mouse, offered by the scene.
    void OnMouseDown(TPoint const& point);
    void OnMouseUp(TPoint const& point);
    void OnMouseMove(TPoint const& point);
    bool WasClicked() const { return m_bClicked; }

    // Flags and mode.
    void AddFlag(AFLAG flag);
    void ClearFlag(AFLAG flag);
    bool TestFlag(AFLAG flag) const;
    void SetMode(MODE mode);
    MODE GetMode() const { return m_mode; }
    MOTION GetMotion() const { return m_motion; }

    // Position, targets and walking.
    tVector2<float> GetPosition() const { return m_position; }
    void SetPosition(tVector2<float> p) { m_position = p; }
    void SetPositionXY(float x, float y) { m_position = {x, y}; }
    tVector2<float> GetScreenPosition() const;
    tVector2<float> GetWaypoint() const { return m_waypoint; }
    void SetWaypoint(tVector2<float> p) { m_waypoint = p; }
    tVector2<float> GetFinalTarget() const { return m_finalTarget; }
    str const& GetTargetLabel() const { return m_targetLabel; }
    void SetFinalTarget(tVector2<float> p, str label);
    bool AtTarget() const { return m_position == m_finalTarget; }
    void WalkToXY(tVector2<float> p);
    void StopWalking();
    void JumpToPoint(tVector2<float> p);
    void JumpToNamedPoint(str label);
    void ComputePathToTarget();
    void WalkToTarget();
    void UpdateFacing();
    void MoveAndCollide();
    void StepSounds(float moved);
    int GetPolyIndex() const { return m_polyIndex; }
    char const* GetPolyName() const;
    void SetWalkSpeed(float f) { m_walkSpeed = f > 0 ? f : 0; }
    float GetWalkSpeed() const;
    float GetBGScale() const;
    tVector2<float> GetEffectiveScale() const;

    // Facing.
    DIR GetFacing() const { return m_facing; }
    DIR GetDesiredFacing() const { return m_desiredFacing; }
    void SetDesiredFacing(DIR d) { m_desiredFacing = d; }
    void SetFacingImmediate(DIR d);
    void SetDesiredAngle(float a) { m_desiredAngle = a; }
    float GetDesiredAngle() const { return m_desiredAngle; }
    void SetFacingByActor(tGirl* other);

    // Click zone ("halo") and hot spot.
    void LoadZone(str name);
    void AssignZone(tMesh* zone);
    void DumpZone();
    tMesh* GetZone() const { return m_zone; }
    bool GetZonePoint(str label, tVector2<float>& out) const;
    bool HasZoneWalkToPoint(tVector2<float>* out) const;
    tVector2<float> GetZoneWalkToPoint() const;
    // Places the zone where the actor stands (offset and scale); done on spawn, on every drawn
    // frame and on every step, so a click hits the zone from the first step on.
    void UpdateZoneTransform();
    void SetHotSpot(tVector2<float> p) { m_hotspot = p; }
    tVector2<float> GetHotSpot() const { return m_hotspot; }
    void SetPointAtCursor(str name) { m_pointAtCursor = name; }
    str const& GetPointAtCursor() const { return m_pointAtCursor; }

    // Animation registry and animation choice.
    void RegisterAnimFile(str file);
    void RegisterAnimFileFromLua(zrLua& L, int index);
    void UnregisterAnimFile(str file);
    std::vector<tAnimName> const& GetAnims() const { return m_anims; }
    void CreateAnimSprite();
    void DumpAnimSprite();
    void DumpImageSprite();
    void SelectAnimFile(str file);
    void LoadImage(str file);
    bool PlayAnim_LL(str name);
    bool PlayAnim(str name);
    void SetAppropriateAnim();
    bool IsXFlipped() const { return m_bXFlip != 0; }
    str const& GetAnimFile() const { return m_animFile; }
    std::shared_ptr<TAnimatedSprite> const& GetAnimSprite() const { return m_sprAnim; }
    std::shared_ptr<TSprite> const& GetImageSprite() const { return m_sprImage; }
    bool HasGraphics() const;
    tVector2<float> GetImageSize() const;
    void SetEmotion(str e) { m_emotion = e; }
    void ClearEmotion();
    str GetEmotion() const { return m_emotion; }
    void LastingEmotion() { m_bLastingEmotion = true; }
    void QuickEmotion() { m_bLastingEmotion = false; }

    // Depth and the sprite holder.
    void SetDepthValue(int v);
    int GetDepthValue() const { return m_depthValue; }
    void SetDepthMode(DEPTH m);
    DEPTH GetDepthMode() const { return m_depthMode; }
    std::shared_ptr<TSprite> GetSceneSpriteHolder() const;

    // Look.
    void SetScale(float s) { m_scale = {s, s}; }
    void SetScaleXY(tVector2<float> s) { m_scale = s; }
    void SetScaleX(float s) { m_scale.x = s; }
    void SetScaleY(float s) { m_scale.y = s; }
    float GetScaleX() const { return m_scale.x; }
    float GetScaleY() const { return m_scale.y; }
    void SetAlpha(float a) { m_alpha = a; }
    float GetAlpha() const { return m_alpha; }
    void SetTint(TColor c) { m_tint = c; }
    void SetRadians(float r) { m_radians = r; }
    float GetRadians() const { return m_radians; }
    void SetShearX(float s) { m_shearX = s; }
    float GetShearX() const { return m_shearX; }
    void SetShearY(float s) { m_shearY = s; }
    float GetShearY() const { return m_shearY; }
    void SetPolygon(tVector2<float> a, tVector2<float> b, tVector2<float> c, tVector2<float> d);

    // Drawing, per frame.
    void UpdateImage();
    void DrawPoly(std::shared_ptr<TSprite> const& sprite, TDrawSpec const& parent);

    // Particle effect.
    void LoadPartyDepth(str name, int depth);
    void LoadParty(str name) { LoadPartyDepth(name, 0); }
    void LoadPartyContainer(str name);
    void DumpParty();
    bool IsPartyDone() const;
    void UpdateParty(unsigned ms);
    void DrawParty();
    // The sprite that draws the effect in the sprite tree; null unless it has a depth of its own.
    std::shared_ptr<TSprite> const& GetPartySprite() const { return m_sprParty; }
    void SetPartyOffset(tVector2<float> o) { m_partyOffset = o; }
    tVector2<float> GetPartyOffset() const { return m_partyOffset; }

    // Speech.
    void SayID(str id, int frames);
    void SayRaw(str text, int frames) { SayRawEx(text, frames, false); }
    void SayRawBG(str text, int frames) { SayRawEx(text, frames, true); }
    void SayRawEx(str text, int frames, bool background);
    void StopTalk();
    void StopMouth();
    void UpdateText();
    void SetSaySpec(tTextSpec spec) { m_saySpec = spec; }
    tTextSpec const& GetSaySpec() const { return m_saySpec; }
    void ModifySaySpec(zrLuaTable& table);
    void DumpText();
    void GenerateTextBubble();
    void UpdateTextBubble();
    void DrawTextA();
    void UpdateTextAsChild(std::shared_ptr<TSprite> const& parent);
    std::shared_ptr<TTextSprite> const& GetTextSprite() const { return m_sprText; }
    std::shared_ptr<TSprite> const& GetBubbleSprite() const { return m_sprBubble; }
    int GetBubbleIndex() const { return m_bubbleIndex; }
    int GetTextExpiry() const { return m_textExpiry; }
    tVector2<float> GetTextPos() const { return m_textPos; }
    tVector2<float> GetMouthPos() const { return m_mouthPos; }

    // Speech rendered into images; ReloadTextures renders them again after a display change.
    void TextToImage(int w, int h);
    void AltTextToImage();
    void ReloadTextures();
    bool IsTextImage() const { return m_bTextImage; }
    std::shared_ptr<TSprite> const& GetRenderedTextSprite() const { return m_sprRenderedText; }

    int GetFrame() const { return m_frame; }

    // Lua methods that read the stack themselves.
    int lf_Spawn(zrLua& L);
    int lf_StartProc(zrLua& L);
    int lf_WalkTo(zrLua& L);
    int lf_ModifySaySpec(zrLua& L);

private:
    // Reads the wait codes the coroutine yielded into the mask.
    void ReadYieldedConditions();
    // The behaviour is not resumed: too many coroutines are being resumed inside one another.
    void RefuseNestedResume();
    // After a script error: the coroutine is dropped for good and the actor expires.
    void EndBehaviour();
    bool TestCondition(RESUME code) const;
    void ReportFlagZero(char const* what);
    void SetMotion(MOTION m);
    void HandleArrival();
    void PlayInvalidClickSound();
    // The scene's walk mesh when it has triangles. Without (a mesh never loaded) nothing keeps
    // actors on the ground: they move freely instead of snapping to the origin.
    tMesh* GetWalkableGround() const;
    // The scene's walk mesh could not be read (logged when the scene loaded): no one walks
    // there, but actors that pass over the mesh.
    bool HasNoFloor() const;
    void SafeDumpSprite(std::shared_ptr<TSprite>& sprite);
    void SetFlags(unsigned flags);
    void MoveSpritesToHolder(std::shared_ptr<TSprite> const& from, std::shared_ptr<TSprite> const& to);
    void RenderTextPasses(std::shared_ptr<TTexture> const& texture, bool quad, int tw, int th);
    float BubbleOverhang(int boxWidth) const;

    bool m_bExpired = false;
    bool m_bClicked = false;
    bool m_bNewPoly = false;
    uint32_t m_resumeMask = 0;
    int m_wakeFrame = 0;
    int m_frame = 0;
    int m_textExpiry = 0;
    MODE m_mode = MODE::NONE;
    tVector2<float> m_position;
    tVector2<float> m_velocity;
    tVector2<float> m_waypoint;
    tVector2<float> m_finalTarget;
    bool m_bFinalWasOuter = false;
    str m_targetLabel;
    str m_otherName;
    unsigned m_nextTurnTime = 0;
    DIR m_desiredFacing = DIR::S;
    DIR m_facing = DIR::S;
    bool m_bTextImage = false;
    tVector2<float> m_textImageSize;
    str m_emotion;
    bool m_bLastingEmotion = false;
    float m_desiredAngle = 1.5707964f;
    tGirlScene* m_scene = nullptr;
    tVector2<float> m_hotspot;
    tVector2<float> m_scale{1, 1};
    float m_alpha = 1;
    TColor m_tint{1, 1, 1, 1};
    int m_depthValue = 600;
    std::shared_ptr<TSprite> m_sprImage;
    unsigned m_bXFlip = 0;
    float m_radians = 0;
    float m_shearX = 0;
    float m_shearY = 0;
    tVector2<float> m_polygon[4];
    std::vector<tAnimName> m_anims;
    std::shared_ptr<TAnimatedSprite> m_sprAnim;
    str m_animFile;
    zrLua m_thread;
    int m_bubbleIndex = 0;
    std::shared_ptr<TSprite> m_sprBubble;
    std::shared_ptr<TTextSprite> m_sprText;
    std::shared_ptr<TTexture> m_texText;
    std::shared_ptr<TSprite> m_sprRenderedText;
    tVector2<float> m_mouthPos;
    tVector2<float> m_textPos;
    str m_name;
    int m_polyIndex = -1;
    DEPTH m_depthMode = DEPTH_FIXED;
    tMesh* m_zone = nullptr;
    str m_pointAtCursor;
    unsigned m_flags = 0;
    tTextSpec m_saySpec;
    MOTION m_motion = MOTION::SPECIAL;
    float m_walkSpeed = 1;
    float m_stepDistance = 0;  // walked since the last footstep
    bool m_leftFoot = false;
    std::shared_ptr<TSprite> m_sprParty;
    TLuaParticleSystem* m_party = nullptr;
    std::shared_ptr<TFxSprite> m_fxParty;
    int m_partyDepth = 0;
    tVector2<float> m_partyOffset;
};

// Calls the handler name of other's table with (self's table, other's table), protected, and
// returns its integer result (0 when it is no function or fails).
int CallGirlHandler(tGirl* self, tGirl* other, char const* name);

// Makes an actor from the description table on top of L's stack (taken off it) at pos, in the
// scene: what tScene::Spawn does. Never returns null.
tGirl* SpawnGirl(tGirlScene& scene, zrLua& L, tVector2<float> pos);
