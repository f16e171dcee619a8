// tGirlScene: what an actor needs from the scene that owns it. The scene (tScene) derives from
// it and overrides what it has; the defaults describe an empty scene without mesh, camera,
// atlas, conversation or fade, so an actor can also live in a small stand-in.
#pragma once

#include <memory>
#include <vector>

#include "binding/zrenums.h"
#include "binding/zrlua.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "util/vector2.h"

class tGirl;
class tMesh;
struct tTextSpec;
class zrLuaTable;
class TSprite;
class TAnimatedSprite;

// The in-game window's cursor-update switch: an actor that starts to follow clicks sets it, and
// the in-game window's next step clears it and brings the scene's cursor up to date.
extern bool gNeedMouseUpdate;

class tGirlScene {
public:
    virtual ~tGirlScene() = default;

    // The scene's Lua state; actors' tables and coroutines live in it.
    virtual zrLua& GetLuaState() = 0;
    // The scene's own Lua table (the global "scene"); null before it exists.
    virtual zrLuaTable* GetSceneTable() { return nullptr; }

    // The actor list: Spawn appends to it; the scene owns and deletes its actors.
    virtual void AddActor(tGirl* actor) = 0;
    virtual std::vector<tGirl*> const& GetActors() const = 0;
    // The first actor of that name, or null.
    virtual tGirl* FindActor(str const& name) const;
    // The actors must be sorted by depth again before the next draw.
    virtual void DepthSortNeeded() {}
    // An actor started to follow clicks (it has set the game's cursor-update switch too).
    virtual void NeedMouseUpdate() {}

    // Walk mesh and click zones of the scene (null / none when missing).
    virtual tMesh* GetGroundMesh() const { return nullptr; }
    // The kind of floor the actors walk on, which names their footsteps ("wood", "stone",
    // "grass", "gravel": "audio/sfx/footstep_<kind>_1.ogg" and "_2"); empty for silent steps.
    virtual str GetFootsteps() const { return str(); }
    virtual std::vector<tMesh*> const& GetZones() const;
    // The room scale at a world y (1 when the scene has none).
    virtual float ComputeRoomScale(float /*y*/) const { return 1.0f; }

    // Coordinates: the camera's offset is subtracted from world points to get screen points.
    // The pointer points into the frame on the screen, drawn with the camera where it stood
    // then: the room may have scrolled on since, so a screen point is turned into the world with
    // that camera.
    virtual tVector2<float> GetCameraPosition() const { return {}; }
    virtual tVector2<float> GetShownCameraPosition() const { return GetCameraPosition(); }
    tVector2<float> WorldFromScreen(tVector2<float> screen) const { return screen + GetShownCameraPosition(); }
    tVector2<float> ScreenFromWorld(tVector2<float> world) const { return world - GetCameraPosition(); }
    // The visible screen rectangle, for clamping speech boxes.
    virtual TRect GetScreenRect() const { return TRect{0, 0, 800, 600}; }
    // The actor whose click zone or image lies under a window point, or null.
    virtual tGirl* CheckScreenPoint(TPoint const& /*point*/) { return nullptr; }
    // The scene's control mode (DIALOG keeps the player's actor from walking).
    virtual MODE GetMode() const { return MODE::NONE; }

    // Asset names and strings.
    virtual str ComputeAssetName(str const& name) const { return name; }
    virtual str localisestring(str const& id) const { return id; }
    virtual bool HasAtlasTexture(str const& /*name*/) const { return false; }
    virtual void AssignAtlasTexture(str const& /*name*/, std::shared_ptr<TAnimatedSprite> const& /*sprite*/) {}
    // Installs the game's globals (vtable, enums, game objects) in another Lua state, as the
    // scene's own state has them: animation scripts and particle descriptions call game objects.
    virtual void PrepareLuaEnvironment(zrLua& L);

    // Sprite holders: drawn with the camera, fixed on screen, and above the HUD.
    virtual std::shared_ptr<TSprite> GetWorldSprites() = 0;
    virtual std::shared_ptr<TSprite> GetScreenSprites() = 0;
    virtual std::shared_ptr<TSprite> GetOverHudSprites() = 0;

    // Conversation: the actor whose speech is the choice list, the layout of that list, and
    // whether the choice list is shown (mode) or answered (done).
    virtual tGirl* GetChoiceActor() const { return nullptr; }
    virtual bool IsConversationMode() const { return false; }
    virtual bool IsChoiceDone() const { return true; }
    virtual bool IsBGConversationAborted() const { return false; }
    virtual tTextSpec const* GetChoiceTextSpec() const { return nullptr; }
    virtual void CreateChoiceText(str const& /*text*/) {}
    virtual void DumpChoiceText() {}
    // The fade colour has reached its target.
    virtual bool IsFadeDone() const { return true; }
};
