// Helpers of the sprite tests: the GL fixture, a sprite that records when it is drawn, and a
// texture that records when it draws itself.
#pragma once

#include <string>
#include <vector>

#include "../gl/glfixture.h"
#include "engine/platform.h"
#include "graphics/sprite.h"

// Holds names in the order of drawing. Being inline, it is one vector for all test files that
// include this header, so SpriteTest::SetUp empties it.
inline std::vector<std::string> gDrawLog;

class TLogSprite : public TSprite {
public:
    // The function's own address, cut to an int, serves as the class id.
    static int ClassId() { return static_cast<int>(reinterpret_cast<intptr_t>(&TLogSprite::ClassId)); }
    bool IsKindOf(int id) const override { return id == ClassId() || TSprite::IsKindOf(id); }
    static std::shared_ptr<TLogSprite> Make(int32_t layer, std::string name) {
        auto sprite = Own(new TLogSprite(layer));
        sprite->mName = std::move(name);
        return sprite;
    }
    void Draw(TDrawSpec const& spec, int32_t depth) override {
        // Logged before the base class draws, so the name stands ahead of anything logged from
        // within TSprite::Draw.
        gDrawLog.push_back(mName);
        TSprite::Draw(spec, depth);
    }
    std::string mName;

private:
    using TSprite::TSprite;
};

class TLogTexture : public TTexture {
public:
    explicit TLogTexture(std::string name) : mName(std::move(name)) {}
    // Renders nothing. A texture named a logs "a.image", which tells it apart from a sprite named
    // a.
    void DrawSprite(TDrawSpec const&) override { gDrawLog.push_back(mName + ".image"); }
    std::string mName;
};

class SpriteTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        gDrawLog.clear();
        // Reset here and again in TearDown, so a value set by one test does not reach the next.
        TPlatform::SetConfig(TPlatform::kSpriteAlwaysTestChildren, "");
    }
    void TearDown() override {
        TPlatform::SetConfig(TPlatform::kSpriteAlwaysTestChildren, "");
        GLTest::TearDown();
    }

    static std::vector<int32_t> Layers(TSprite const& sprite) {
        std::vector<int32_t> layers;
        for (auto const& child : sprite.mChildren) layers.push_back(child->mLayer);
        return layers;
    }

    // A texture whose left half is transparent and right half opaque white.
    static std::shared_ptr<TTexture> HalfTexture(unsigned w, unsigned h) {
        // Starts wholly white; if the lock fails, it is returned that way.
        auto texture = SolidTexture(w, h, true, TColor32(255, 255, 255, 255));
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        if (texture && texture->Lock(&pixels, &pitch)) {
            for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w / 2; ++x) pixels[y * pitch + x] = TColor32(0, 0, 0, 0);
            texture->Unlock();
        }
        return texture;
    }
};
