// TAnimatedSprite: a sprite that shows an animated texture and plays it with the animation's
// Lua script. Each sprite has a Lua state of its own holding the built-in animation library,
// host functions bound to the sprite and the animation's script; Play starts one of the script's
// functions as a coroutine that selects frames and waits between them, resumed by the platform's
// task list. The sprite keeps its own frame number and hands it to the (shared) animation just
// before it draws, tests or measures it.
#pragma once

#include <cstdint>
#include <memory>

#include "lua/luacompat.h"
#include "graphics/sprite.h"
#include "foundation/str.h"

class TAnimatedSpriteData;
class TAnimatedTexture;
class TClock;
class TScript;
class TTaskList;

class TAnimatedSprite : public TSprite {
public:
    static int ClassId();
    char const* GetTypeName() const override { return "TAnimatedSprite"; }
    bool IsKindOf(int id) const override { return id == ClassId() || TSprite::IsKindOf(id); }
    ~TAnimatedSprite() override;
    void Draw(TDrawSpec const& parentSpec, int32_t depth) override;
    TRect GetRect(TDrawSpec const& parentSpec, int32_t depth) override;
    bool HitTest(TPoint const& point, TDrawSpec const& parentSpec, int32_t threshold,
                 int32_t depth) override;
    // The animation follows the texture when it is an animated texture, else there is none.
    void SetTexture(std::shared_ptr<TTexture> texture) override;

    static std::shared_ptr<TAnimatedSprite> Create(int32_t layer);

    // Loads the animation (Lua "Load"); false, leaving no animation and no texture, on failure.
    bool Init(str file, str image, str mask);
    // Values below -1 are ignored; the animation's frame is set too while it is in range.
    void SetCurrentFrame(int32_t frame);
    int32_t GetCurrentFrame() const;
    std::shared_ptr<TAnimatedTexture> GetAnimatedTexture() const;
    // The clock the coroutines wait on; null is the platform timer.
    void SetClock(TClock* clock);
    void SetAlpha(float alpha) { mDrawSpec.mAlpha = alpha; }

    // Starts the script function of that name as the sprite's coroutine; its first step runs
    // before Play returns. An empty name only retires the previous coroutine.
    void Play(str name);
    // The current coroutine, else the script, else a new script.
    TScript* GetScript();
    // A fresh Lua state with the animation library, the host functions and the animation's script.
    void NewScript();
    // Pauses (or lets run again 1 ms later) the coroutines of the sprite and of its animated
    // descendants down to depth generations (all when negative).
    void Pause(bool pause, int32_t depth);
    bool IsPlaying(int32_t depth);
    // Takes the script and the coroutine out of service.
    void Die();
    // Removes the sprite from its parent.
    void RemoveSprite();

    // min + (random mod (max - min)); min when the range is empty.
    static uint32_t Random(uint32_t min, uint32_t max);
    // The Lua "WaitLuaNextFrame": one argument waits that many milliseconds, none pauses until
    // something lets the coroutine run again; then the coroutine yields.
    int WaitLuaNextFrame(lua_State* L);

    // The task list the scripts join; null (the default) is the platform's.
    static void SetTaskList(TTaskList* list);

protected:
    explicit TAnimatedSprite(int32_t layer);

private:
    TAnimatedSpriteData* mData;  // owned
};
