// TSprite: a node of the 2-D scene graph. It places an optional texture relative to its parent
// with a draw spec and owns an ordered list of child sprites; children on negative layers are
// drawn behind the sprite's own image, the others in front. A sprite can tell its bounds and
// whether a point hits it, down to the pixel.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "graphics/drawspec.h"
#include "foundation/vecmath.h"

class TTexture;

// The number of live sprites.
extern uint32_t gSpriteCount;
// The 4 x 4 alpha target of the pixel hit test; made by the first pixel test, released with the
// last sprite.
extern std::shared_ptr<TTexture> gPickTarget;

class TSprite {
public:
    using TSpriteList = std::list<std::shared_ptr<TSprite>>;

    explicit TSprite(int32_t layer);
    TSprite(TSprite const&) = delete;
    TSprite& operator=(TSprite const&) = delete;

    static int ClassId();
    virtual char const* GetTypeName() const { return "TSprite"; }
    virtual bool IsKindOf(int id) const { return id == ClassId(); }
    virtual ~TSprite();
    // Draws the sprite and, down to depth generations (all of them when negative), its children.
    virtual void Draw(TDrawSpec const& parentSpec, int32_t depth);
    virtual bool RemoveChild(std::shared_ptr<TSprite> child);
    virtual TRect GetRect(TDrawSpec const& parentSpec, int32_t depth);
    // A negative threshold tests the bounds only; otherwise the drawn alpha under the point must
    // reach it. Draws into a render target, so it must not be called while a frame is open.
    virtual bool HitTest(TPoint const& point, TDrawSpec const& parentSpec, int32_t threshold,
                         int32_t depth);
    virtual void SetTexture(std::shared_ptr<TTexture> texture);
    virtual void ResortSprites();

    static std::shared_ptr<TSprite> Create(int32_t layer, std::shared_ptr<TTexture> texture = {});

    void AddChild(std::shared_ptr<TSprite> child);
    void RemoveChildren();
    void SetLayer(int32_t layer);
    void SetVisible(bool visible) { mVisible = visible; }

    // This sprite as a T sharing its ownership; empty when it is no T or not owned by a shared
    // pointer made by Create.
    template <class T>
    std::shared_ptr<T> GetCast() {
        if (!IsKindOf(T::ClassId())) return nullptr;
        return std::static_pointer_cast<T>(mSelf.lock());
    }

    std::weak_ptr<TSprite> mSelf;
    TSprite* mParent = nullptr;
    bool mVisible = true;
    int32_t mLayer;
    std::shared_ptr<TTexture> mTexture;
    TDrawSpec mDrawSpec;
    TSpriteList mChildren;

protected:
    // Gives a new sprite to its first shared owner and sets its self reference.
    template <class T>
    static std::shared_ptr<T> Own(T* sprite) {
        std::shared_ptr<T> owner(sprite);
        owner->mSelf = owner;
        return owner;
    }

private:
    bool PixelTest(TPoint const& point, TDrawSpec const& parentSpec, int32_t threshold, int32_t depth);
};
